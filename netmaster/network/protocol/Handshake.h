#pragma once
// The "+Connected" handshake that opens every comm link in both directions:
//   +Connected AppName="<name>" Version="<major.minor.revision>" GUID="<guid>"
// and what the peer's AppName makes of it: a split's service
// ("VelmarNet3") or another network master ("VelmarNetMaster3") is a network
// peer; the network director ("VelmarNetDir3") is the director. Names are
// compared without regard to case.

#include <QString>

struct Handshake
{
    QString AppName;
    QString Version;
    QString GUID;

    // This program's name on the wire.
    static QString OwnAppName() { return QStringLiteral("VelmarNetMaster3"); }

    // The handshake line (no line end).
    QString Message() const;

    // Reads the three values of a "+Connected" line; a missing one is empty.
    // AppName and Version are unescaped; the GUID is taken as written.
    static Handshake Parse(const QString& strLine);

    // A split's service or a network master.
    bool IsNetworkPeer() const;
    // The network director.
    bool IsDirector() const;

    // A version text "1.2.3" as the handshake writes it: the numbers without
    // leading zeros ("2.05.0007" gives "2.5.7"); missing parts are 0.
    static QString VersionText(const QString& strVersion);
};

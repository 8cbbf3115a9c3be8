#pragma once
// The check a "CONNECT" request of the monitor port passes before it moves
// the serial link: the same rules as every other link of this network master.
//
// - host and port are both given; the port is a number from 1 to 65535;
// - the target is not this network master itself: a loopback or own address
//   (or this computer's name) on one of the ports it listens on;
// - when the profile lists allowed peer addresses, the host is one of them
//   (a numeric address; a name is not looked up and so is refused).
//
// Plain logic; the network master fills in this machine's facts.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct SerialConnectFacts
{
    QString ComputerName;
    QStringList OwnAddresses;         // numeric addresses of this machine
    std::vector<int32_t> OwnPorts;    // every port this network master listens on
    QStringList AllowedPeerAddresses; // empty: any address
};

// The target "host:port" when the request may be carried out; empty, with
// the reason in *reason, when not.
QString CheckSerialConnectTarget(const QString& host, const QString& port, const SerialConnectFacts& facts,
                                 QString* reason);

#pragma once
// Keeps a network master from taking itself as its own higher network master.
//
// A target names this machine when its host is a loopback name or address
// ("localhost", 127.x.x.x, "::1"), this computer's name, or one of this
// machine's own addresses, compared without regard to case after surrounding
// blanks are removed. Such a target is refused when it gives no port, or the
// port on which this network master listens for splits and slaves: that would
// connect the network master to itself. The same host with another port is
// another network master on this machine and stays allowed.
//
// A higher network master whose "+Connected" handshake carries this network
// master's own GUID is this network master too, whatever address reached it.
//
// Plain logic; the window and the interpreter fill in this machine's facts.

#include <QString>
#include <QStringList>
#include <cstdint>

class SelfConnectCheck
{
public:
    // ComputerName: this computer's name; OwnAddresses: the numeric addresses
    // of this machine's interfaces; ListeningPort: the port for splits and
    // slaves (0 means the default 6931); OwnGUID: this network master's GUID.
    SelfConnectCheck(QString ComputerName, QStringList OwnAddresses, int32_t ListeningPort, QString OwnGUID);

    // The numeric addresses of this machine's network interfaces.
    static QStringList MachineAddresses();

    // True when the master target ("host" or "host:port", "[v6]:port")
    // would connect this network master to itself. An empty target is no
    // target and gives false.
    bool IsOwnTarget(const QString& strTarget) const;

    // True when a peer's GUID is this network master's own (case ignored,
    // surrounding blanks removed). An empty GUID on either side never matches.
    bool IsOwnGUID(const QString& strGUID) const;

    // The default listening port for splits and slaves.
    static constexpr int32_t DefaultListeningPort = 6931;

private:
    bool IsOwnHost(const QString& strHost) const;

    QString m_ComputerName;
    QStringList m_OwnAddresses;
    int32_t m_ListeningPort;
    QString m_OwnGUID;
};

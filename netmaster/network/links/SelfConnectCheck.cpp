/*
 * Decides whether a master target or a peer GUID names this network master. IsOwnTarget splits the
 * target into host and port. IsOwnHost then checks the host against localhost, the computer name,
 * loopback addresses and the stored own addresses. The port must be absent, not a number, or equal
 * to the listening port. All facts are fixed at construction; MachineAddresses supplies the
 * address list for it.
 */
#include "netmaster/network/links/SelfConnectCheck.h"

#include "netmaster/network/protocol/CommandMessage.h"

#include <QHostAddress>
#include <QNetworkInterface>

SelfConnectCheck::SelfConnectCheck(QString ComputerName, QStringList OwnAddresses, int32_t ListeningPort,
                                   QString OwnGUID)
    : m_ComputerName(std::move(ComputerName)), m_OwnAddresses(std::move(OwnAddresses)),
      m_ListeningPort(ListeningPort > 0 ? ListeningPort : DefaultListeningPort),
      m_OwnGUID(CommandMessage::TrimBlanks(OwnGUID))
{ }

QStringList SelfConnectCheck::MachineAddresses()
{
    QStringList addresses;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        QHostAddress plain(address);
        plain.setScopeId(QString());
        addresses << plain.toString();
    }
    return addresses;
}

bool SelfConnectCheck::IsOwnHost(const QString& strHost) const
{
    if (strHost.isEmpty())
        return false;
    if (strHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (!m_ComputerName.isEmpty() && strHost.compare(m_ComputerName, Qt::CaseInsensitive) == 0)
        return true;
    // Names other than localhost and the computer name are not resolved: text that is no numeric
    // address gives false.
    const QHostAddress address(strHost);
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    for (const QString& own : m_OwnAddresses) {
        const QHostAddress ownAddress(own);
        // The tolerant comparison lets an own IPv4 address match its IPv4-mapped IPv6 form.
        if (!ownAddress.isNull() && ownAddress.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

bool SelfConnectCheck::IsOwnTarget(const QString& strTarget) const
{
    const QString target = CommandMessage::TrimBlanks(strTarget);
    if (target.isEmpty())
        return false;

    QString host = target;
    QString port;
    if (target.startsWith(QLatin1Char('['))) {
        // "[v6 address]" or "[v6 address]:port"
        const qsizetype close = target.indexOf(QLatin1Char(']'));
        if (close > 0) {
            host = target.mid(1, close - 1);
            if (target.mid(close + 1).startsWith(QLatin1Char(':')))
                port = target.mid(close + 2);
        }
    } else if (target.count(QLatin1Char(':')) == 1) {
        // Exactly one colon. Examples: "host:7000" gives host "host" and port "7000"; "[::1]:6931"
        // above gives "::1" and "6931"; "fe80::1" keeps the whole text as the host.
        const qsizetype colon = target.indexOf(QLatin1Char(':'));
        host = target.left(colon);
        port = target.mid(colon + 1);
    }
    // Two or more colons without brackets: a bare IPv6 address, no port.

    if (!IsOwnHost(CommandMessage::TrimBlanks(host)))
        return false;
    bool numeric = false;
    // Example: "localhost:abc" gives no number and is treated like a target without a port, so it
    // counts as self.
    const int portNumber = CommandMessage::TrimBlanks(port).toInt(&numeric);
    // No port (or one that is no number) means the listening port.
    if (!numeric)
        return true;
    return portNumber == m_ListeningPort;
}

bool SelfConnectCheck::IsOwnGUID(const QString& strGUID) const
{
    const QString guid = CommandMessage::TrimBlanks(strGUID);
    return !guid.isEmpty() && !m_OwnGUID.isEmpty() && guid.compare(m_OwnGUID, Qt::CaseInsensitive) == 0;
}

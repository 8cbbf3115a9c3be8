/*
 * Checks a monitor port CONNECT request and returns the "host:port" target, or an empty text with
 * a reason. The trimmed host and port are validated first, the built target is then matched
 * against each port this network master listens on, and last the host is matched against the
 * allowed peer list.
 */
#include "netmaster/network/serial/SerialConnectTarget.h"

#include "netmaster/network/links/PeerAddress.h"
#include "netmaster/network/links/SelfConnectCheck.h"

#include <QHostAddress>

QString CheckSerialConnectTarget(const QString& host, const QString& port, const SerialConnectFacts& facts,
                                 QString* reason)
{
    // Every refusal returns the same empty text; the reason is written only when the caller passed
    // a place for it.
    auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QString();
    };
    const QString h = host.trimmed();
    const QString p = port.trimmed();
    if (h.isEmpty() || p.isEmpty())
        return refuse(QStringLiteral("host or port missing"));
    bool ok = false;
    // toInt fails on text with a fraction or other characters, so "80x" or "8.0" is refused.
    const int value = p.toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return refuse(QStringLiteral("port '%1' is not a number from 1 to 65535").arg(p));
    // A host that holds ":" (a bare IPv6 address) is written in brackets so
    // the port stays separable.
    const QString target =
        (h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('[')) ? QLatin1Char('[') + h + QLatin1Char(']')
                                                                         : h) +
        QLatin1Char(':') + QString::number(value);
    // Ports below 1 are passed over; one SelfConnectCheck is built per port because it takes a
    // single port.
    for (const int32_t own : facts.OwnPorts) {
        if (own < 1)
            continue;
        const SelfConnectCheck self(facts.ComputerName, facts.OwnAddresses, own, QString());
        if (self.IsOwnTarget(target))
            return refuse(QStringLiteral("'%1' is this network master itself").arg(target));
    }
    if (!facts.AllowedPeerAddresses.isEmpty()) {
        // The brackets are taken off again so QHostAddress can parse a bracketed IPv6 host; a host
        // name gives a null address and is refused.
        QString bare = h;
        if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
            bare = bare.mid(1, bare.size() - 2);
        const QHostAddress address(bare);
        if (address.isNull() || !IsPeerAllowed(address, facts.AllowedPeerAddresses))
            return refuse(QStringLiteral("'%1' is not among the allowed peer addresses").arg(h));
    }
    return target;
}

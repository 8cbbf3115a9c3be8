/*
 * Normalises addresses before they are printed or compared, so an IPv4-mapped IPv6 peer matches a
 * plain IPv4 entry and a scope id never prevents a match.
 */
#include "netmaster/network/links/PeerAddress.h"

namespace {

QHostAddress Normalised(const QHostAddress& address)
{
    bool isMapped = false;
    const quint32 v4 = address.toIPv4Address(&isMapped);
    if (isMapped && address.protocol() == QAbstractSocket::IPv6Protocol)
        return QHostAddress(v4);
    QHostAddress plain(address);
    plain.setScopeId(QString());
    return plain;
}

} // namespace

QString PeerAddressText(const QHostAddress& address)
{
    if (address.isNull())
        return QString();
    return Normalised(address).toString();
}

bool IsPeerAllowed(const QHostAddress& peer, const QStringList& allowedPeers)
{
    const QHostAddress who = Normalised(peer);
    bool anyEntry = false;
    for (const QString& entry : allowedPeers) {
        const QString text = entry.trimmed();
        if (text.isEmpty())
            continue;
        anyEntry = true;
        QHostAddress allowed;
        if (allowed.setAddress(text) && Normalised(allowed) == who)
            return true;
    }
    // Reached only when no entry matched: true when every entry was blank, false when some entry
    // existed, including entries that did not parse.
    return !anyEntry;
}

bool ParseBindAddress(const QString& text, QHostAddress& bound)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        bound = QHostAddress(QHostAddress::Any);
        return true;
    }
    QHostAddress parsed;
    if (!parsed.setAddress(trimmed))
        return false;
    bound = parsed;
    return true;
}

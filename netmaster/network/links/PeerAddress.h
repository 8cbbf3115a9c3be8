#pragma once
// Numeric peer addresses and the listening-socket rules that use them.
//
// A peer is named by its numeric IP address only (no reverse look-up); an
// IPv4-mapped IPv6 address (::ffff:a.b.c.d) is written as plain IPv4, so a
// peer reads the same whether the socket listens on IPv4 or on both stacks.

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The numeric text of an address: "10.1.2.3", "fe80::1"; IPv4-mapped written
// as IPv4; an IPv6 scope id is left out.
QString PeerAddressText(const QHostAddress& address);

// True when the peer may use a listening socket: an empty list (blank entries
// do not count) lets every peer in; otherwise the peer's address must equal one entry (entries are numeric
// addresses, IPv4-mapped entries equal their IPv4 form). An entry that is not
// a numeric address matches nothing, so a mistyped list keeps strangers out
// rather than letting everyone in.
bool IsPeerAllowed(const QHostAddress& peer, const QStringList& allowedPeers);

// The address a listening socket binds to: an empty text (after trimming)
// means every local address of both stacks. Returns false, leaving bound
// untouched, when the text is not a numeric address.
bool ParseBindAddress(const QString& text, QHostAddress& bound);

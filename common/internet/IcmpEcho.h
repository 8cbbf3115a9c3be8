// One ICMP echo request and its answer, through the C library's sockets: an
// ICMP datagram socket where the system permits it to this user
// (net.ipv4.ping_group_range), else a raw ICMP socket (root or CAP_NET_RAW).
#pragma once

#include <QByteArray>
#include <cstdint>

struct IcmpEchoResult
{
    enum class Outcome
    {
        Reply,    // an echo reply arrived; lMilliseconds holds the round trip
        Error,    // the network answered with an error (unreachable, time exceeded...)
        NoReply,  // nothing arrived within the time-out
        NoSocket, // no ICMP socket may be opened here
    };
    Outcome eOutcome = Outcome::NoReply;
    int32_t lMilliseconds = 0; // whole milliseconds from the request to the reply
};

// Sends baPayload in one echo request to the IPv4 address ulAddress (host
// byte order) with the time-to-live lTtl and waits up to lTimeoutMs for the
// answer. Blocks the calling thread for at most that long.
IcmpEchoResult SendIcmpEcho(uint32_t ulAddress, const QByteArray& baPayload, int32_t lTtl, int32_t lTimeoutMs);

// True when this process may open an ICMP socket of either kind.
bool IcmpSocketsPermitted();

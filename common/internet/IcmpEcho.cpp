/*
 * Sends one ICMP echo request and waits for its answer. It first tries a datagram ICMP socket and
 * falls back to a raw one. SendIcmpEcho builds the 8-byte header plus payload, writes its
 * checksum, sends it, then polls until a deadline fixed at send time. Each packet it reads has its
 * IP header stripped when the socket is raw, then goes to Classify, which decides whether it is
 * our reply, an error quoting our request, or unrelated. A process-wide atomic counter gives each
 * request its own sequence number. IcmpSocketsPermitted opens and closes a socket the same way
 * only to test permission.
 */
#include "common/internet/IcmpEcho.h"

#include <arpa/inet.h>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kEchoRequest = 8;

// Owns one descriptor and closes it on scope exit, so each early return in SendIcmpEcho releases
// the socket. Copying is deleted so a descriptor is never closed twice.
class SocketHandle
{
public:
    explicit SocketHandle(int fd = -1) : m_fd(fd) { }
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Sums the data as 16-bit big-endian words and returns the ones' complement of the sum. An odd
// trailing byte counts as the high half of a word whose low half is zero. Example: words 0x0800
// and 0x0001 sum to 0x0801, and the result is 0xF7FE.
uint16_t InternetChecksum(const unsigned char* pData, size_t lLength)
{
    uint32_t ulSum = 0;
    for (size_t i = 0; i + 1 < lLength; i += 2)
        ulSum += static_cast<uint32_t>(pData[i] << 8 | pData[i + 1]);
    if (lLength & 1)
        ulSum += static_cast<uint32_t>(pData[lLength - 1] << 8);
    // Folds carries back in until 16 bits remain, e.g. 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (ulSum >> 16)
        ulSum = (ulSum & 0xFFFF) + (ulSum >> 16);
    return static_cast<uint16_t>(~ulSum);
}

// Opens a datagram ICMP socket, else a raw one; bRaw tells which.
int OpenIcmpSocket(bool& bRaw)
{
    // The datagram kind is tried first; the raw kind is only the fallback when it cannot be
    // opened.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        bRaw = false;
        return fd;
    }
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    bRaw = fd >= 0;
    return fd;
}

struct Echo
{
    uint16_t usIdentifier = 0;
    uint16_t usSequence = 0;
};

// What one received packet means for our request.
enum class Match
{
    Other,
    Reply,
    Error
};

// bRaw decides how strict the match is. A raw socket sees ICMP traffic that is not ours, so
// identifier and source address must also match.
Match Classify(const unsigned char* pIcmp, size_t lLength, bool bRaw, const Echo& echo, uint32_t ulTarget,
               uint32_t ulFrom)
{
    // Fewer than 8 bytes cannot hold type, code, checksum, identifier and sequence.
    if (lLength < 8)
        return Match::Other;
    const uint8_t bType = pIcmp[0];
    const uint16_t usId = static_cast<uint16_t>(pIcmp[4] << 8 | pIcmp[5]);
    const uint16_t usSeq = static_cast<uint16_t>(pIcmp[6] << 8 | pIcmp[7]);
    if (bType == kEchoReply) {
        // A datagram socket receives only its own replies, with the
        // identifier the system chose.
        if (usSeq != echo.usSequence || (bRaw && (usId != echo.usIdentifier || ulFrom != ulTarget)))
            return Match::Other;
        return Match::Reply;
    }
    // An incoming echo request is never an answer to ours.
    if (bType == kEchoRequest)
        return Match::Other;
    // An error message quotes the IP header and the first 8 bytes of our request.
    if (lLength < 8 + 20 + 8)
        return Match::Other;
    const unsigned char* pInner = pIcmp + 8;
    // The quoted IP header length is the low nibble in 32-bit words, so 5 gives 20 bytes. The
    // packet must then still hold our 8 quoted bytes, and protocol byte 9 must say ICMP.
    const size_t lInnerHeader = static_cast<size_t>(pInner[0] & 0x0F) * 4;
    if (lInnerHeader < 20 || lLength < 8 + lInnerHeader + 8 || pInner[9] != IPPROTO_ICMP)
        return Match::Other;
    const unsigned char* pQuoted = pInner + lInnerHeader;
    const uint16_t usQuotedSeq = static_cast<uint16_t>(pQuoted[6] << 8 | pQuoted[7]);
    const uint16_t usQuotedId = static_cast<uint16_t>(pQuoted[4] << 8 | pQuoted[5]);
    // Only the sequence is compared on a datagram socket, because the identifier there was not the
    // one written into the packet.
    if (pQuoted[0] != kEchoRequest || usQuotedSeq != echo.usSequence || (bRaw && usQuotedId != echo.usIdentifier))
        return Match::Other;
    return Match::Error;
}

} // namespace

// Opening a socket is the whole test; the handle closes it again on return.
bool IcmpSocketsPermitted()
{
    bool bRaw = false;
    SocketHandle sock(OpenIcmpSocket(bRaw));
    return sock.Get() >= 0;
}

IcmpEchoResult SendIcmpEcho(uint32_t ulAddress, const QByteArray& baPayload, int32_t lTtl, int32_t lTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    IcmpEchoResult result;
    bool bRaw = false;
    SocketHandle sock(OpenIcmpSocket(bRaw));
    if (sock.Get() < 0) {
        result.eOutcome = IcmpEchoResult::Outcome::NoSocket;
        return result;
    }
    const int lTtlValue = lTtl;
    ::setsockopt(sock.Get(), IPPROTO_IP, IP_TTL, &lTtlValue, sizeof lTtlValue);

    // Shared by every call and thread; the atomic increment gives concurrent calls different
    // sequence numbers. It wraps from 65535 to 0.
    static std::atomic<uint16_t> s_usSequence{0};
    Echo echo;
    echo.usIdentifier = static_cast<uint16_t>(::getpid() & 0xFFFF);
    echo.usSequence = ++s_usSequence;

    QByteArray baPacket(8, '\0');
    baPacket[0] = static_cast<char>(kEchoRequest);
    baPacket[4] = static_cast<char>(echo.usIdentifier >> 8);
    baPacket[5] = static_cast<char>(echo.usIdentifier & 0xFF);
    baPacket[6] = static_cast<char>(echo.usSequence >> 8);
    baPacket[7] = static_cast<char>(echo.usSequence & 0xFF);
    baPacket += baPayload;
    // Computed while bytes 2 and 3 are still zero, as the checksum rule requires, then written
    // into them.
    const uint16_t usSum = InternetChecksum(reinterpret_cast<const unsigned char*>(baPacket.constData()),
                                            static_cast<size_t>(baPacket.size()));
    baPacket[2] = static_cast<char>(usSum >> 8);
    baPacket[3] = static_cast<char>(usSum & 0xFF);

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(ulAddress);
    const Clock::time_point tSent = Clock::now();
    if (::sendto(sock.Get(), baPacket.constData(), static_cast<size_t>(baPacket.size()), 0,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
        result.eOutcome = IcmpEchoResult::Outcome::Error;
        return result;
    }

    // The deadline is taken from the send time, so lTimeoutMs bounds the whole wait, not each
    // poll.
    const Clock::time_point tDeadline = tSent + std::chrono::milliseconds(lTimeoutMs);
    unsigned char aBuffer[1500];
    for (;;) {
        // Recomputed on each pass, so unrelated packets shorten the remaining wait instead of
        // restarting it.
        const auto lLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tDeadline - Clock::now()).count();
        if (lLeft <= 0)
            break;
        pollfd pfd{sock.Get(), POLLIN, 0};
        const int lReady = ::poll(&pfd, 1, static_cast<int>(lLeft));
        // An interrupted poll retries with the time left. A poll failure or a poll time-out (0)
        // ends the wait as NoReply.
        if (lReady < 0 && errno == EINTR)
            continue;
        if (lReady <= 0)
            break;
        sockaddr_in from{};
        socklen_t lFromLength = sizeof from;
        const ssize_t lGot =
            ::recvfrom(sock.Get(), aBuffer, sizeof aBuffer, 0, reinterpret_cast<sockaddr*>(&from), &lFromLength);
        if (lGot < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            // A datagram socket reports an ICMP error of the network this way.
            result.eOutcome = IcmpEchoResult::Outcome::Error;
            return result;
        }
        const unsigned char* pIcmp = aBuffer;
        size_t lIcmpLength = static_cast<size_t>(lGot);
        if (bRaw) {
            // A raw socket hands over the IP header as well.
            if (lIcmpLength < 20)
                continue;
            // Same header-length rule as for the quoted header; a length shorter than 20 or past
            // the data read drops the packet.
            const size_t lHeader = static_cast<size_t>(aBuffer[0] & 0x0F) * 4;
            if (lHeader < 20 || lHeader > lIcmpLength)
                continue;
            pIcmp += lHeader;
            lIcmpLength -= lHeader;
        }
        switch (Classify(pIcmp, lIcmpLength, bRaw, echo, ulAddress, ntohl(from.sin_addr.s_addr))) {
        case Match::Reply:
            result.eOutcome = IcmpEchoResult::Outcome::Reply;
            // Measured once the matching packet is classified, truncated to whole milliseconds.
            result.lMilliseconds = static_cast<int32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tSent).count());
            return result;
        case Match::Error: result.eOutcome = IcmpEchoResult::Outcome::Error; return result;
        case Match::Other: break;
        }
    }
    result.eOutcome = IcmpEchoResult::Outcome::NoReply;
    return result;
}

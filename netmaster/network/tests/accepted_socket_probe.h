#pragma once
// Finds this process's own ends of the connections accepted on a listening
// port, so a test can read the options the program set on them.

#include <QDir>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <vector>

struct AcceptedSocketOptions
{
    bool NoDelay = false;
    bool KeepAlive = false;
};

// The options of every connected socket of this process whose local port is
// port (the listening socket itself left out).
inline std::vector<AcceptedSocketOptions> AcceptedSocketsOn(quint16 port)
{
    std::vector<AcceptedSocketOptions> found;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        int listening = 0;
        socklen_t optionLength = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            (local.ss_family != AF_INET && local.ss_family != AF_INET6) ||
            ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optionLength) != 0 || listening)
            continue;
        const quint16 localPort =
            ntohs(local.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&local)->sin_port
                                             : reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (localPort != port || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        int noDelay = 0;
        int keepAlive = 0;
        socklen_t size = sizeof noDelay;
        ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size);
        size = sizeof keepAlive;
        ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size);
        found.push_back({noDelay != 0, keepAlive != 0});
    }
    return found;
}

// Every peer connection of the comm control and the control server carries the
// TCP keep-alive option, so a peer that vanishes without closing is found out.
#include "netmaster/network/tests/comm_test_wait.h"
#include "netmaster/network/links/uComm3.h"
#include "netmaster/network/links/uNetControlServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Finds this process's socket whose far end is 127.0.0.1:peerPort (the other
// end of a test's own socket) and reads its keep-alive option: 1 on, 0 off,
// -1 when no such socket exists.
int KeepAliveOfSocketFacing(quint16 peerPort)
{
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;
        quint16 port = 0;
        if (peer.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
        if (port != peerPort)
            continue;
        int value = 0;
        socklen_t size = sizeof value;
        if (getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &value, &size) != 0)
            return -1;
        return value ? 1 : 0;
    }
    return -1;
}

bool Connect(QTcpSocket& socket, int32_t port)
{
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return WaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; });
}

TEST(CommKeepAlive, IncomingConnectionOfTheCommControl)
{
    uComm3 comm;
    int accepted = 0;
    QObject::connect(&comm, &uComm3::ConnectionAccepted, [&](int32_t, const QString&) { ++accepted; });
    comm.SetBindAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(comm.Listen());
    QTcpSocket peer;
    ASSERT_TRUE(Connect(peer, comm.ListeningPort()));
    ASSERT_TRUE(WaitFor([&] { return accepted == 1; }));
    // The test's own socket has no keep-alive: the one found is the control's.
    EXPECT_EQ(KeepAliveOfSocketFacing(peer.localPort()), 1);
}

TEST(CommKeepAlive, ClientLinkOfTheCommControl)
{
    QTcpServer far;
    ASSERT_TRUE(far.listen(QHostAddress::LocalHost, 0));
    uComm3 comm;
    int connected = 0;
    QObject::connect(&comm, &uComm3::LinkConnected, [&] { ++connected; });
    comm.SetRemoteTarget(QStringLiteral("127.0.0.1:%1").arg(far.serverPort()));
    ASSERT_TRUE(comm.Connect());
    ASSERT_TRUE(WaitFor([&] { return connected == 1 && far.hasPendingConnections(); }));
    QTcpSocket* farEnd = far.nextPendingConnection();
    ASSERT_NE(farEnd, nullptr);
    EXPECT_EQ(KeepAliveOfSocketFacing(farEnd->localPort()), 1);
}

TEST(CommKeepAlive, ClientOfTheControlServer)
{
    uNetControlServer server;
    server.SetBindAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(server.Listen(0));
    QTcpSocket client;
    ASSERT_TRUE(Connect(client, server.ListeningPort()));
    ASSERT_TRUE(WaitFor([&] { return server.CurrentClient() != nullptr; }));
    EXPECT_EQ(KeepAliveOfSocketFacing(client.localPort()), 1);
}

} // namespace

// The comm control over real loopback sockets: numbering of incoming
// connections, sends to one, to all and to all but one, sends after a close,
// the client link, and the listening socket's bind address and peer list.
#include "netmaster/contracts/EventBatch.h"
#include "netmaster/network/links/LinkErrors.h"
#include "netmaster/network/tests/accepted_socket_probe.h"
#include "netmaster/network/tests/comm_test_wait.h"
#include "netmaster/network/links/uComm3.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Everything a control raised, in order.
struct Recorder
{
    // One DataReceived or DataSent event: the text and the reference it came on or went to.
    struct Received
    {
        QString data;
        int32_t reference;
    };
    std::vector<std::pair<int32_t, QString>> accepted; // Index, RemoteName
    std::vector<int32_t> closed;                       // Index
    std::vector<Received> received;
    std::vector<Received> sent;
    std::vector<int32_t> errors;
    int linkConnected = 0;
    int linkClosed = 0;

    // The signals are connected in the constructor, so a Recorder must exist before the control
    // raises anything. CommServerTest declares events directly after comm for this reason.
    explicit Recorder(uComm3& comm)
    {
        QObject::connect(&comm, &uComm3::ConnectionAccepted,
                         [this](int32_t index, const QString& name) { accepted.emplace_back(index, name); });
        QObject::connect(&comm, &uComm3::ConnectionClosed, [this](int32_t index) { closed.push_back(index); });
        QObject::connect(&comm, &uComm3::DataReceived, [this](const QString& data, int32_t reference) {
            received.push_back({data, reference});
        });
        QObject::connect(&comm, &uComm3::DataSent, [this](const QString& data, int32_t reference) {
            sent.push_back({data, reference});
        });
        QObject::connect(&comm, &uComm3::ErrorOccurred,
                         [this](int32_t number, const QString&, int32_t) { errors.push_back(number); });
        QObject::connect(&comm, &uComm3::LinkConnected, [this] { ++linkConnected; });
        QObject::connect(&comm, &uComm3::LinkClosed, [this] { ++linkClosed; });
    }

    // All data received on one reference, joined.
    QString ReceivedOn(int32_t reference) const
    {
        QString all;
        for (const Received& r : received) {
            if (r.reference == reference)
                all += r.data;
        }
        return all;
    }

    // True if a ConnectionClosed was seen for the index, whatever else closed before or after it.
    bool WasClosed(int32_t index) const { return std::find(closed.begin(), closed.end(), index) != closed.end(); }
};

// A plain TCP peer of the control under test.
struct Peer
{
    // Held through unique_ptr; the readyRead lambda captures this, so a Peer must stay where it
    // was made.
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;

    // readyRead is connected before connecting, so no data is missed. The result is false both for
    // a refused peer and when WaitFor runs out of time.
    bool ConnectTo(quint16 port, const QString& host = QStringLiteral("127.0.0.1"))
    {
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
        socket->connectToHost(host, port);
        // A peer the control refuses is closed as soon as it is connected.
        WaitFor([this] {
            return socket->state() == QAbstractSocket::ConnectedState ||
                socket->state() == QAbstractSocket::UnconnectedState;
        });
        return socket->state() == QAbstractSocket::ConnectedState;
    }
    bool IsClosed() const { return socket->state() == QAbstractSocket::UnconnectedState; }
};

// SetUp listens on loopback port 0 so the system picks a free port, which ListeningPort reports.
// Peers are kept in unique_ptr, so the references AddPeer returns stay valid as the vector grows.
class CommServerTest : public ::testing::Test
{
protected:
    uComm3 comm;
    Recorder events{comm};
    std::vector<std::unique_ptr<Peer>> peers;

    void SetUp() override
    {
        comm.SetBindAddress(QStringLiteral("127.0.0.1"));
        comm.SetLocalPort(0);
        ASSERT_TRUE(comm.Listen()) << comm.LastErrorText().toStdString();
        ASSERT_GT(comm.ListeningPort(), 0);
    }

    // Connects a new peer and waits until the control accepted it.
    Peer& AddPeer()
    {
        // Counts the accept events before connecting and waits for one more, so each AddPeer
        // returns only after the control has accepted that peer.
        const size_t before = events.accepted.size();
        peers.push_back(std::make_unique<Peer>());
        EXPECT_TRUE(peers.back()->ConnectTo(static_cast<quint16>(comm.ListeningPort())));
        EXPECT_TRUE(WaitFor([&] { return events.accepted.size() > before; }));
        return *peers.back();
    }
};

// Indices start at 1, and the remote name is the numeric address, not a host name.
TEST_F(CommServerTest, IncomingConnectionsAreNumberedFromOneAndNamedByNumericAddress)
{
    AddPeer();
    AddPeer();
    AddPeer();
    ASSERT_EQ(events.accepted.size(), 3u);
    EXPECT_EQ(events.accepted[0], std::make_pair(1, QStringLiteral("127.0.0.1")));
    EXPECT_EQ(events.accepted[1].first, 2);
    EXPECT_EQ(events.accepted[2].first, 3);
    EXPECT_EQ(comm.ConnectionCount(), 3);
}

// As these tests use them, an incoming connection's reference is its index plus 2, so 1 + 2 = 3
// names index 1. A connection closed from this side is still counted, and its index stays taken,
// until the close event. After that, the lowest free index is given out again.
TEST_F(CommServerTest, NumberOfAClosedConnectionIsReusedOnlyAfterItsCloseEvent)
{
    AddPeer();
    Peer& second = AddPeer();
    AddPeer();

    second.socket->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return events.WasClosed(2); }));
    EXPECT_EQ(comm.ConnectionCount(), 2);

    AddPeer();
    EXPECT_EQ(events.accepted.back().first, 2) << "lowest free number is taken again";

    // A close from this side: the event follows later, never inside the call.
    comm.CloseConnection(1 + 2);
    EXPECT_FALSE(events.WasClosed(1)) << "ConnectionClosed raised inside CloseConnection";
    EXPECT_EQ(comm.ConnectionCount(), 2) << "a closed connection still counted";
    ASSERT_TRUE(WaitFor([&] { return events.WasClosed(1); }));
    EXPECT_TRUE(WaitFor([&] { return peers[0]->IsClosed(); })) << "the peer's connection was not closed";

    AddPeer();
    EXPECT_EQ(events.accepted.back().first, 1);
}

// Reference 0 means every connection, and a third argument leaves that reference out. Sizes: a and
// c get "ALL\r\n" and "RELAY\r\n", 5 + 7 = 12 bytes, and b gets "ONE\r\n" and "ALL\r\n", 10 bytes.
// DataSent is raised once per connection sent to: 1 + 3 + 2 = 6.
TEST_F(CommServerTest, SendGoesToOneToAllOrToAllButOne)
{
    Peer& a = AddPeer(); // reference 3
    Peer& b = AddPeer(); // reference 4
    Peer& c = AddPeer(); // reference 5

    comm.Send(QStringLiteral("ONE\r\n"), 4);
    comm.Send(QStringLiteral("ALL\r\n"), 0);
    comm.Send(QStringLiteral("RELAY\r\n"), 0, 4);

    ASSERT_TRUE(WaitFor([&] { return a.received.size() == 12 && c.received.size() == 12 && b.received.size() == 10; }))
        << a.received.constData() << "|" << b.received.constData() << "|" << c.received.constData();
    Settle(100);
    EXPECT_EQ(a.received, QByteArray("ALL\r\nRELAY\r\n"));
    EXPECT_EQ(b.received, QByteArray("ONE\r\nALL\r\n")) << "data unchanged, nothing added; the excepted peer left out";
    EXPECT_EQ(c.received, QByteArray("ALL\r\nRELAY\r\n"));

    ASSERT_TRUE(WaitFor([&] { return events.sent.size() == 6; }));
    EXPECT_EQ(events.sent[0].reference, 4);
    EXPECT_EQ(events.sent[0].data, QStringLiteral("ONE\r\n"));
}

// Polling the raw descriptor with no event loop running shows that Send wrote inside the call.
// MSG_PEEK leaves the 8 bytes of "LOG GO\r\n" for the QTcpSocket to read. The 8 MiB string is
// ASCII, so its UTF-8 form has the same length.
TEST_F(CommServerTest, ASendLeavesInsideTheCallAndKeepsItsOrderBehindAFullSendBuffer)
{
    Peer& a = AddPeer(); // reference 3
    comm.Send(QStringLiteral("LOG GO\r\n"), 3);
    // No event loop runs here: the line must already be on the wire.
    pollfd waiting{int(a.socket->socketDescriptor()), POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 2000), 1) << "the line waits for the event loop";
    char peeked[16] = {};
    EXPECT_EQ(::recv(waiting.fd, peeked, sizeof peeked, MSG_PEEK | MSG_DONTWAIT), 8);

    // More than the socket takes at once: the rest and every later send
    // follow in order.
    const QString big(8 * 1024 * 1024, QLatin1Char('x'));
    comm.Send(big, 3);
    comm.Send(QStringLiteral("END\r\n"), 3);
    const QByteArray expected = QByteArray("LOG GO\r\n") + big.toUtf8() + QByteArray("END\r\n");
    ASSERT_TRUE(WaitFor([&] { return a.received.size() >= expected.size(); }, 20000)) << a.received.size();
    EXPECT_TRUE(a.received == expected) << "data lost, doubled or out of order";
}

// Every event waits for the event loop, in the order of the calls. CloseConnection(4) closes index
// 2, so "sent 4 B" comes before "closed 2". "C" then goes only to reference 3, which gives five
// entries in all.
TEST_F(CommServerTest, DataSentFollowsFromTheEventLoopInTheOrderOfEverythingRaised)
{
    AddPeer(); // reference 3
    AddPeer(); // reference 4
    std::vector<QString> order;
    QObject::connect(&comm, &uComm3::DataSent, [&order](const QString& data, int32_t reference) {
        order.push_back(QStringLiteral("sent %1 ").arg(reference) + data.trimmed());
    });
    QObject::connect(&comm, &uComm3::ConnectionClosed,
                     [&order](int32_t index) { order.push_back(QStringLiteral("closed %1").arg(index)); });

    comm.Send(QStringLiteral("A\r\n"), 3);
    comm.Send(QStringLiteral("B\r\n"), 0);
    comm.CloseConnection(4);
    comm.Send(QStringLiteral("C\r\n"), 0);
    EXPECT_TRUE(order.empty()) << "raised inside a call";

    ASSERT_TRUE(WaitFor([&] { return order.size() >= 5; }));
    Settle(50);
    EXPECT_EQ(order,
              (std::vector<QString>{QStringLiteral("sent 3 A"), QStringLiteral("sent 3 B"), QStringLiteral("sent 4 B"),
                                    QStringLiteral("closed 2"), QStringLiteral("sent 3 C")}));
}

// Inside an EventBatch::Scope the calls only queue. When the scope ends, the sends leave in order,
// ahead of the close they asked for. The 9 bytes "A\r\nB\r\nC\r\n" are peeked without the event
// loop, sleeping up to 200 times 1 ms. b must get "B" before its connection is closed.
TEST_F(CommServerTest, SendsOfAnEventLeaveWhenItEndsInOrderAndAheadOfACloseItAsksFor)
{
    Peer& a = AddPeer(); // reference 3
    Peer& b = AddPeer(); // reference 4
    std::vector<QString> order;
    QObject::connect(&comm, &uComm3::DataSent, [&order](const QString& data, int32_t reference) {
        order.push_back(QStringLiteral("sent %1 ").arg(reference) + data.trimmed());
    });
    QObject::connect(&comm, &uComm3::ConnectionClosed,
                     [&order](int32_t index) { order.push_back(QStringLiteral("closed %1").arg(index)); });
    {
        EventBatch::Scope event;
        comm.Send(QStringLiteral("A\r\n"), 3);
        comm.Send(QStringLiteral("B\r\n"), 0);
        comm.CloseConnection(4);
        comm.Send(QStringLiteral("C\r\n"), 3);
    }
    // No event loop has run: every line of the event is already on the wire.
    const int fd = int(a.socket->socketDescriptor());
    char peeked[16] = {};
    for (int i = 0; i < 200 && ::recv(fd, peeked, sizeof peeked, MSG_PEEK | MSG_DONTWAIT) < 9; ++i)
        ::usleep(1000);
    EXPECT_EQ(QByteArray(peeked, 9), QByteArray("A\r\nB\r\nC\r\n"));

    ASSERT_TRUE(WaitFor([&] { return b.IsClosed() && order.size() >= 5; }));
    EXPECT_EQ(b.received, QByteArray("B\r\n")) << "the line sent before the close was lost";
    EXPECT_EQ(order,
              (std::vector<QString>{QStringLiteral("sent 3 A"), QStringLiteral("sent 3 B"), QStringLiteral("sent 4 B"),
                                    QStringLiteral("closed 2"), QStringLiteral("sent 3 C")}));
}

// The probe lists the sockets accepted on the listening port and reads their options. Two peers
// give two entries, each expected to have no-delay and keep-alive set.
TEST_F(CommServerTest, EveryConnectionSendsWithoutDelayAndKeepsAlive)
{
    AddPeer();
    AddPeer();
    const std::vector<AcceptedSocketOptions> accepted = AcceptedSocketsOn(quint16(comm.ListeningPort()));
    ASSERT_EQ(accepted.size(), 2u);
    for (const AcceptedSocketOptions& options : accepted) {
        EXPECT_TRUE(options.NoDelay);
        EXPECT_TRUE(options.KeepAlive);
    }
}

// Closing reference 3 inside the loop makes the send to 3 in the same pass do nothing. References
// 99, -1 and 2 (with no client link), and a send with no reference (with no COM port), send
// nothing. Repeated or unknown closes do nothing. Only index 1 closes, and every DataSent names
// reference 4.
TEST_F(CommServerTest, SendIsASilentNoOpAfterCloseAndForUnknownReferences)
{
    Peer& a = AddPeer(); // reference 3
    Peer& b = AddPeer(); // reference 4

    // Close and send inside one loop over the references, as callers do.
    for (int32_t reference = 3; reference <= 4; ++reference) {
        if (reference == 3)
            comm.CloseConnection(reference);
        comm.Send(QStringLiteral("X\r\n"), reference);
    }
    comm.Send(QStringLiteral("Y\r\n"), 0);
    comm.Send(QStringLiteral("Z\r\n"), 99);
    comm.Send(QStringLiteral("Z\r\n"), -1);
    comm.Send(QStringLiteral("Z\r\n"), 2); // no client link
    comm.Send(QStringLiteral("Z\r\n"));    // nor COM port
    comm.CloseConnection(3);               // again: nothing
    comm.CloseConnection(42);

    ASSERT_TRUE(WaitFor([&] { return b.received == "X\r\nY\r\n"; })) << b.received.constData();
    ASSERT_TRUE(WaitFor([&] { return a.IsClosed(); }));
    EXPECT_TRUE(a.received.isEmpty()) << a.received.constData();
    Settle(100);
    EXPECT_EQ(events.closed, std::vector<int32_t>{1});
    for (const auto& sent : events.sent)
        EXPECT_EQ(sent.reference, 4) << "sent to a closed or unknown reference";
}

// A lone lead byte of a two-byte UTF-8 sequence is held back: the text received after the second
// write lacks it. When the second byte arrives, both bytes come through as a single character
// instead of two replacement characters.
TEST_F(CommServerTest, ReceivedPiecesKeepTheStreamAndAUtf8CharacterSplitBetweenPieces)
{
    Peer& a = AddPeer();
    a.socket->write("LOG G");
    a.socket->flush();
    ASSERT_TRUE(WaitFor([&] { return events.ReceivedOn(3) == QStringLiteral("LOG G"); }));
    a.socket->write("O\r\n\xC3");
    a.socket->flush();
    ASSERT_TRUE(WaitFor([&] { return events.ReceivedOn(3) == QStringLiteral("LOG GO\r\n"); }));
    a.socket->write("\xA9");
    a.socket->flush();
    ASSERT_TRUE(WaitFor([&] { return events.ReceivedOn(3) == QStringLiteral("LOG GO\r\n\u00e9"); }))
        << events.ReceivedOn(3).toStdString();
}

TEST_F(CommServerTest, LastDataOfAPeerArrivesBeforeItsClose)
{
    Peer& a = AddPeer();
    // Set inside the close handler: 1 if the peer's whole line was already recorded when the close
    // was raised, 0 if not, -1 if no close came.
    int32_t closedAfterData = -1;
    QObject::connect(&comm, &uComm3::ConnectionClosed, [&](int32_t) {
        closedAfterData = events.ReceivedOn(3) == QStringLiteral("LOG PLAYCOMPLETE x\r\n") ? 1 : 0;
    });
    a.socket->write("LOG PLAYCOMPLETE x\r\n");
    a.socket->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return events.WasClosed(1); }));
    EXPECT_EQ(closedAfterData, 1) << "the close came before the peer's last data";
}

// StopListening closes only the listening socket, so reference 3 still sends.
TEST_F(CommServerTest, StopListeningKeepsConnectionsAlreadyMade)
{
    Peer& a = AddPeer();
    comm.StopListening();
    EXPECT_FALSE(comm.Listening());
    comm.Send(QStringLiteral("STILL\r\n"), 3);
    EXPECT_TRUE(WaitFor([&] { return a.received == "STILL\r\n"; }));
}

TEST(CommListen, AllowedPeerListKeepsStrangersOutWithoutAnEvent)
{
    uComm3 comm;
    Recorder events(comm);
    comm.SetBindAddress(QStringLiteral("127.0.0.1"));
    comm.SetAllowedPeers({QStringLiteral("10.9.8.7")});
    ASSERT_TRUE(comm.Listen());
    Peer stranger;
    stranger.ConnectTo(static_cast<quint16>(comm.ListeningPort()));
    EXPECT_TRUE(WaitFor([&] { return stranger.IsClosed(); })) << "a peer not in the list stayed connected";
    Settle(100);
    EXPECT_TRUE(events.accepted.empty());
    EXPECT_EQ(comm.ConnectionCount(), 0);

    comm.SetAllowedPeers({QStringLiteral("10.9.8.7"), QStringLiteral("127.0.0.1")});
    Peer friendPeer;
    friendPeer.ConnectTo(static_cast<quint16>(comm.ListeningPort()));
    EXPECT_TRUE(WaitFor([&] { return events.accepted.size() == 1; }));
}

// With no bind address the control listens on every address. A dual-stack socket can see an IPv4
// client in mapped form, yet the plain IPv4 list entry must match it and the name must be plain
// IPv4.
TEST(CommListen, DualStackListeningNamesAnIpv4PeerByItsIpv4Address)
{
    uComm3 comm;
    Recorder events(comm);
    comm.SetAllowedPeers({QStringLiteral("127.0.0.1")});              // the mapped form must match this
    ASSERT_TRUE(comm.Listen()) << comm.LastErrorText().toStdString(); // every local address
    Peer peer;
    ASSERT_TRUE(peer.ConnectTo(static_cast<quint16>(comm.ListeningPort())));
    ASSERT_TRUE(WaitFor([&] { return events.accepted.size() == 1; }));
    EXPECT_EQ(events.accepted[0].second, QStringLiteral("127.0.0.1"));
}

// A second Listen on the same port still returns true. ListenStateChanged comes only from the
// event loop, once per real change, even with repeated calls, giving exactly true then false.
TEST(CommListen, StateChangesArriveFromTheEventLoop)
{
    uComm3 comm;
    std::vector<bool> changes;
    QObject::connect(&comm, &uComm3::ListenStateChanged, [&](bool listening) { changes.push_back(listening); });
    comm.SetBindAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(comm.Listen());
    ASSERT_TRUE(comm.Listen()) << "listening again on the same port";
    EXPECT_TRUE(changes.empty()) << "raised inside Listen";
    ASSERT_TRUE(WaitFor([&] { return changes.size() == 1; }));
    comm.StopListening();
    comm.StopListening();
    EXPECT_EQ(changes.size(), 1u) << "raised inside StopListening";
    ASSERT_TRUE(WaitFor([&] { return changes.size() == 2; }));
    Settle(50);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

// holder keeps the port busy, so Listen fails and its number is derived from AddressInUseError.
// Bind text that is not an address fails earlier, with BadSettings.
TEST(CommListen, FailuresAreReportedWithANumberAndText)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));

    uComm3 comm;
    comm.SetBindAddress(QStringLiteral("127.0.0.1"));
    comm.SetLocalPort(holder.serverPort());
    EXPECT_FALSE(comm.Listen()) << "port in use";
    EXPECT_EQ(comm.LastErrorNumber(), LinkErrors::FromSocketError(QAbstractSocket::AddressInUseError));
    EXPECT_FALSE(comm.LastErrorText().isEmpty());
    EXPECT_FALSE(comm.Listening());

    comm.SetBindAddress(QStringLiteral("not an address"));
    comm.SetLocalPort(0);
    EXPECT_FALSE(comm.Listen());
    EXPECT_EQ(comm.LastErrorNumber(), LinkErrors::BadSettings);
}

// --- the client link ---------------------------------------------------------

class CommLinkTest : public ::testing::Test
{
protected:
    // Two controls in one process: the server listens and the client links to it. The client's
    // connection is the server's index 1, reference 3. On the client side, the link is reference
    // 2.
    uComm3 server;
    Recorder serverEvents{server};
    uComm3 client;
    Recorder clientEvents{client};

    void SetUp() override
    {
        server.SetBindAddress(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(server.Listen());
        client.SetRemoteTarget(QStringLiteral("127.0.0.1:%1").arg(server.ListeningPort()));
    }
};

// Connect returns before the link is up, so LinkConnected comes later. Send with no reference goes
// to the client link, and reference 0 includes it. When the server closes reference 3, the client
// raises LinkClosed and clears RemoteAddress, and a later Send does nothing.
TEST_F(CommLinkTest, ClientLinkConnectsCarriesDataBothWaysAndReportsItsClose)
{
    ASSERT_TRUE(client.Connect()) << client.LastErrorText().toStdString();
    EXPECT_TRUE(client.Active());
    EXPECT_EQ(clientEvents.linkConnected, 0) << "LinkConnected raised inside Connect";
    ASSERT_TRUE(WaitFor([&] { return clientEvents.linkConnected == 1 && serverEvents.accepted.size() == 1; }));
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.RemoteAddress(), QStringLiteral("127.0.0.1"));

    client.Send(QStringLiteral("+Connected AppName=\"x\"\r\n")); // data alone: the client link
    ASSERT_TRUE(WaitFor([&] { return serverEvents.ReceivedOn(3) == QStringLiteral("+Connected AppName=\"x\"\r\n"); }));
    server.Send(QStringLiteral("GET LOG STATUS\r\n"), 3);
    ASSERT_TRUE(WaitFor([&] { return clientEvents.ReceivedOn(2) == QStringLiteral("GET LOG STATUS\r\n"); }));
    client.Send(QStringLiteral("TO ALL\r\n"), 0); // the client link is one of "all"
    ASSERT_TRUE(WaitFor([&] { return serverEvents.ReceivedOn(3).endsWith(QStringLiteral("TO ALL\r\n")); }));

    server.CloseConnection(3);
    ASSERT_TRUE(WaitFor([&] { return clientEvents.linkClosed == 1; }));
    EXPECT_FALSE(client.Active());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.RemoteAddress(), QString());
    client.Send(QStringLiteral("AFTER\r\n")); // silent
}

TEST_F(CommLinkTest, ClientLinkSendsWithoutDelayAndKeepsAlive)
{
    ASSERT_TRUE(client.Connect()) << client.LastErrorText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return clientEvents.linkConnected == 1; }));
    // While connected, the link socket is expected to be the control's only direct QTcpSocket
    // child.
    const QList<QTcpSocket*> sockets = client.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(sockets.size(), 1);
    EXPECT_EQ(sockets[0]->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    EXPECT_EQ(sockets[0]->socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
}

// Disconnect clears Active at once, but LinkClosed comes from the event loop. The server sees
// index 1 close, so reconnecting takes index 1 again.
TEST_F(CommLinkTest, DisconnectRaisesLinkClosedFromTheEventLoop)
{
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(WaitFor([&] { return clientEvents.linkConnected == 1 && serverEvents.accepted.size() == 1; }));
    client.Disconnect();
    EXPECT_EQ(clientEvents.linkClosed, 0) << "LinkClosed raised inside Disconnect";
    EXPECT_FALSE(client.Active());
    ASSERT_TRUE(WaitFor([&] { return clientEvents.linkClosed == 1; }));
    ASSERT_TRUE(WaitFor([&] { return serverEvents.WasClosed(1); }));

    // Reconnecting gives a new link and a new LinkConnected.
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(WaitFor([&] { return clientEvents.linkConnected == 2; }));
    EXPECT_EQ(serverEvents.accepted.back().first, 1);
}

// The probe is closed, so its port most likely has no listener. Connect still returns true because
// connecting is asynchronous. The refusal arrives as an error derived from ConnectionRefusedError,
// with no link events and Active false.
TEST_F(CommLinkTest, RefusedConnectionRaisesAnErrorAndNoLinkEvents)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    client.SetRemoteTarget(QStringLiteral("127.0.0.1:%1").arg(closedPort));
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(WaitFor([&] { return !clientEvents.errors.empty(); }));
    EXPECT_EQ(clientEvents.errors[0], LinkErrors::FromSocketError(QAbstractSocket::ConnectionRefusedError));
    Settle(100);
    EXPECT_EQ(clientEvents.linkConnected, 0);
    EXPECT_EQ(clientEvents.linkClosed, 0);
    EXPECT_FALSE(client.Active());
}

// Each target lacks a usable port: missing, empty, 0, above 65535, or bracketed IPv6 with no port.
// Connect fails at once with BadSettings.
TEST_F(CommLinkTest, TargetWithoutPortIsRefusedAtConnect)
{
    for (const char* target : {"", "masterpc", "masterpc:", "masterpc:0", "masterpc:70000", "[::1]"}) {
        client.SetRemoteTarget(QString::fromLatin1(target));
        EXPECT_FALSE(client.Connect()) << target;
        EXPECT_EQ(client.LastErrorNumber(), LinkErrors::BadSettings) << target;
        EXPECT_FALSE(client.Active()) << target;
    }
}

// Shutdown on both sides releases the listener and every connection without ConnectionClosed or
// LinkClosed, even though each side's close reaches the other.
TEST_F(CommLinkTest, ShutdownReleasesEverythingWithoutFurtherEvents)
{
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(WaitFor([&] { return clientEvents.linkConnected == 1 && serverEvents.accepted.size() == 1; }));
    server.Shutdown();
    client.Shutdown();
    EXPECT_FALSE(server.Listening());
    EXPECT_EQ(server.ConnectionCount(), 0);
    Settle(200);
    EXPECT_TRUE(serverEvents.closed.empty());
    EXPECT_EQ(clientEvents.linkClosed, 0);
}

} // namespace

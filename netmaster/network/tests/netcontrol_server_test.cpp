// The control server over real loopback sockets: one controlling client, the
// denial of a second, client naming, the status question, and which lines
// reach the message event.
#include "netmaster/network/tests/comm_test_wait.h"
#include "netmaster/network/links/qdNetControlClient.h"
#include "netmaster/network/links/uNetControlServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One event of the server, with the client's texts as they were when raised.
struct ServerEvent
{
    // One of the four strings set by the slots in SetUp.
    QString kind; // "Granted", "Denied", "Ended", "Message"
    QString name;
    QString detail;
    QString address;
    QString text; // "Message" only
};

// Test-side TCP peer; received accumulates every byte the server writes to it.
struct Client
{
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;

    // Returns true only if the socket is still connected once the wait ends.
    bool ConnectTo(int32_t port)
    {
        // The read handler is hooked up before connecting, so a denial sent at once is not lost.
        // It captures this, so the Client must stay in place while its socket lives.
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
        socket->connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        // A denied or refused client is closed as soon as it is connected.
        WaitFor([this] {
            return socket->state() == QAbstractSocket::ConnectedState ||
                socket->state() == QAbstractSocket::UnconnectedState;
        });
        return socket->state() == QAbstractSocket::ConnectedState;
    }
    // The flush pushes the bytes out now; separate Write calls let a test split one line across
    // several reads on the server.
    void Write(const QByteArray& data)
    {
        socket->write(data);
        socket->flush();
    }
    bool IsClosed() const { return socket->state() == QAbstractSocket::UnconnectedState; }
};

class NetControlTest : public ::testing::Test
{
protected:
    uNetControlServer server;
    std::vector<ServerEvent> events;
    QString statusText;

    void SetUp() override
    {
        // Factory of slots, one per signal kind. Each slot copies the client's name, detail and
        // address when the signal fires, so later checks do not depend on the client object still
        // existing. A null client leaves all three texts empty.
        auto record = [this](const char* kind) {
            return [this, kind](qdNetControlClient* client) {
                ServerEvent e{QString::fromLatin1(kind), {}, {}, {}, {}};
                if (client) {
                    e.name = client->ClientName();
                    e.detail = client->ClientDetail();
                    e.address = client->ClientAddress();
                }
                events.push_back(e);
            };
        };
        QObject::connect(&server, &uNetControlServer::NetControlGranted, record("Granted"));
        QObject::connect(&server, &uNetControlServer::NetControlDenied, record("Denied"));
        QObject::connect(&server, &uNetControlServer::NetControlEnded, record("Ended"));
        QObject::connect(&server, &uNetControlServer::MessageReceived, [this](const QString& text) {
            events.push_back({QStringLiteral("Message"), {}, {}, {}, text});
        });
        // The slot fills the text the server passes by reference from statusText, which a test
        // sets before asking the status question.
        QObject::connect(&server, &uNetControlServer::StatusTextRequested,
                         [this](QString& text) { text = statusText; });
        server.SetBindAddress(QStringLiteral("127.0.0.1"));
        // Port 0 lets the OS choose; ListeningPort then reports the chosen port. A failed Listen
        // stops the test and prints the server's error text.
        ASSERT_TRUE(server.Listen(0)) << server.LastErrorText().toStdString();
    }

    std::vector<QString> Kinds() const
    {
        std::vector<QString> kinds;
        for (const ServerEvent& e : events)
            kinds.push_back(e.kind);
        return kinds;
    }
    std::vector<QString> Messages() const
    {
        std::vector<QString> texts;
        for (const ServerEvent& e : events) {
            if (e.kind == QLatin1String("Message"))
                texts.push_back(e.text);
        }
        return texts;
    }
    size_t Count(const char* kind) const
    {
        size_t n = 0;
        // The bool adds as 0 or 1.
        for (const ServerEvent& e : events)
            n += e.kind == QLatin1String(kind);
        return n;
    }
};

// On connect the server reaches state 3, but Granted is raised only once the first line, here a
// client line, names the holder.
TEST_F(NetControlTest, FirstClientHoldsControlAndIsNamedByItsClientLine)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    ASSERT_TRUE(WaitFor([&] { return server.ServerState() == 3; })) << "serving and controlled";
    EXPECT_EQ(Count("Granted"), 0u) << "the grant waits for the first line";

    holder.Write("+CLIENT Name=\"ONAIR-PC\" Detail=\"Studio A playout\"\r\n");
    ASSERT_TRUE(WaitFor([&] { return Count("Granted") == 1; }));
    EXPECT_EQ(events[0].name, QStringLiteral("ONAIR-PC"));
    EXPECT_EQ(events[0].detail, QStringLiteral("Studio A playout"));
    EXPECT_EQ(events[0].address, QStringLiteral("127.0.0.1"));
    ASSERT_NE(server.CurrentClient(), nullptr);
    EXPECT_EQ(server.CurrentClient()->ClientName(), QStringLiteral("ONAIR-PC"));
}

// Without a client line, the holder's name and detail both become its address. Granted comes
// before the Message for that first line.
TEST_F(NetControlTest, ClientWithoutClientLineIsNamedByItsAddressAndGrantedBeforeItsFirstMessage)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    holder.Write("LOG GO\r\n");
    ASSERT_TRUE(WaitFor([&] { return events.size() == 2; }));
    EXPECT_EQ(Kinds(), (std::vector<QString>{"Granted", "Message"}));
    EXPECT_EQ(events[0].name, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(events[0].detail, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(events[1].text, QStringLiteral("LOG GO"));

    // A client line that is not the first one names nobody.
    holder.Write("+CLIENT Name=\"LATE\"\r\n");
    // A fixed pause, because the check is that nothing changes and there is no event to wait for.
    Settle(150);
    EXPECT_EQ(server.CurrentClient()->ClientName(), QStringLiteral("127.0.0.1"));
}

// A client that sends nothing is granted after GrantWaitMs; the extra 3000 ms only bounds the
// wait.
TEST_F(NetControlTest, SilentClientIsGrantedAfterTheWait)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    ASSERT_TRUE(WaitFor([&] { return Count("Granted") == 1; }, uNetControlServer::GrantWaitMs + 3000));
    EXPECT_EQ(events[0].address, QStringLiteral("127.0.0.1"));
}

TEST_F(NetControlTest, SecondClientIsDeniedWithTheHoldersAddressAndClosed)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    holder.Write("+CLIENT Name=\"ONAIR-PC\" Detail=\"A\"\r\n");
    ASSERT_TRUE(WaitFor([&] { return Count("Granted") == 1; }));

    // The second client names itself at once, as a client does; its line is
    // still unread when it is closed, and the denial must reach it all the same.
    Client second;
    // Writing in the connected slot means the server holds unread input when it denies. The client
    // must still receive exactly the denial, naming the holder's address, and none of its own
    // lines come back.
    QObject::connect(second.socket.get(), &QTcpSocket::connected,
                     [&] { second.Write("+CLIENT Name=\"OTHER\" Detail=\"B\"\r\nLOG GO\r\n"); });
    second.ConnectTo(server.ListeningPort());
    ASSERT_TRUE(WaitFor([&] { return second.IsClosed(); })) << "the denied client was not closed";
    EXPECT_EQ(second.received, QByteArray("+DENIED 127.0.0.1\r\n"));
    ASSERT_EQ(Count("Denied"), 1u);
    EXPECT_EQ(events.back().address, QStringLiteral("127.0.0.1"));

    // The holder keeps control and is still served.
    EXPECT_EQ(server.CurrentClient()->ClientName(), QStringLiteral("ONAIR-PC"));
    // The server's Send adds CR LF to the text, as the expected bytes show.
    server.Send(QStringLiteral("SET LOG STATUS,5"));
    EXPECT_TRUE(WaitFor([&] { return holder.received == "SET LOG STATUS,5\r\n"; })) << holder.received.constData();
}

// The status reply is "+STATUS " plus the escaped text on one line, ended by a real CR LF. The
// test waits for that line end before comparing.
TEST_F(NetControlTest, StatusQuestionIsAnsweredOnOneLineWithLineEndsEscaped)
{
    statusText = QStringLiteral("-Number Splits : 1\r\n-Split 1 - \r\n-Service Name       : A\r\n");
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    holder.Write("+STATUS?\r\n");
    ASSERT_TRUE(WaitFor([&] { return holder.received.endsWith("\r\n"); }));
    EXPECT_EQ(holder.received,
              QByteArray("+STATUS -Number Splits : 1{0D}{0A}-Split 1 - {0D}{0A}-Service Name       : A{0D}{0A}\r\n"));
}

// The client line, "+OK", "+STATUS?", the empty line, the blank line and "+FAIL LOG GO" are all
// held back. "LOG GO" is rebuilt from three writes, and a bare LF also ends a line. The pause
// after two messages gives any third message time to show up.
TEST_F(NetControlTest, PlusLinesAndBlankLinesNeverReachTheMessageEvent)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    holder.Write("+CLIENT Name=\"P\"\r\n+OK\r\n+STATUS?\r\n\r\n  \r\n+FAIL LOG GO\r\nLOG G");
    holder.Write("O\r");
    holder.Write("\nGET SPLITS COUNT\n");
    ASSERT_TRUE(WaitFor([&] { return Messages().size() == 2; }));
    Settle(100);
    EXPECT_EQ(Messages(), (std::vector<QString>{"LOG GO", "GET SPLITS COUNT"}));
}

// The 70000 x's and "LOG CUE" form one line, because the first CR LF after the x's ends it. That
// whole line is dropped, so only "LOG GO" and "GET SPLITS COUNT" arrive, and the holder keeps
// control.
TEST_F(NetControlTest, OverlongLineIsDroppedAndTheHolderStaysConnected)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    holder.Write("LOG GO\r\n");
    holder.Write(QByteArray(70000, 'x'));
    holder.Write("LOG CUE\r\nGET SPLITS COUNT\r\n");
    ASSERT_TRUE(WaitFor([&] { return Messages().size() == 2; }, 10000));
    EXPECT_EQ(Messages(), (std::vector<QString>{"LOG GO", "GET SPLITS COUNT"}))
        << "the overlong line and its tail never reach the interpreter";
    EXPECT_FALSE(holder.IsClosed());
    EXPECT_EQ(server.ServerState(), 3);
}

// Once the holder leaves, Ended carries its name and the server drops back to StateServing with no
// holder. Send then writes to nobody. The next client is granted and never receives a denial.
TEST_F(NetControlTest, ControlEndsWhenTheHolderLeavesAndTheNextClientIsGranted)
{
    {
        Client holder;
        ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
        holder.Write("+CLIENT Name=\"FIRST\"\r\n");
        ASSERT_TRUE(WaitFor([&] { return Count("Granted") == 1; }));
        holder.socket->disconnectFromHost();
        ASSERT_TRUE(WaitFor([&] { return Count("Ended") == 1; }));
    }
    EXPECT_EQ(events.back().name, QStringLiteral("FIRST"));
    EXPECT_EQ(server.ServerState(), uNetControlServer::StateServing);
    EXPECT_EQ(server.CurrentClient(), nullptr);
    server.Send(QStringLiteral("NOBODY")); // silent

    Client next;
    ASSERT_TRUE(next.ConnectTo(server.ListeningPort()));
    next.Write("+CLIENT Name=\"SECOND\"\r\n");
    ASSERT_TRUE(WaitFor([&] { return Count("Granted") == 2; }));
    EXPECT_EQ(events.back().name, QStringLiteral("SECOND"));
    EXPECT_TRUE(next.received.isEmpty()) << "the next client was denied";
}

// Even with a disconnect right after the write, the message is delivered before Ended.
TEST_F(NetControlTest, LastMessageOfALeavingHolderArrivesBeforeTheEnd)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    holder.Write("+CLIENT Name=\"H\"\r\nLOG GO\r\n");
    holder.socket->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return Count("Ended") == 1; }));
    EXPECT_EQ(Kinds(), (std::vector<QString>{"Granted", "Message", "Ended"}));
}

// Close tears the holder down but defers Ended to the event loop; state 0 and a null holder are
// visible at once. Afterwards the old port takes no connections.
TEST_F(NetControlTest, StopThenCloseEndsControlFromTheEventLoopAndServesNothing)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    holder.Write("+CLIENT Name=\"H\"\r\n");
    ASSERT_TRUE(WaitFor([&] { return Count("Granted") == 1; }));
    const int32_t port = server.ListeningPort();

    server.Stop();
    server.Close();
    EXPECT_EQ(Count("Ended"), 0u) << "NetControlEnded raised inside Close";
    EXPECT_EQ(server.ServerState(), 0);
    EXPECT_EQ(server.CurrentClient(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Count("Ended") == 1; }));
    EXPECT_TRUE(WaitFor([&] { return holder.IsClosed(); }));

    Client late;
    late.socket->connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    EXPECT_FALSE(late.socket->waitForConnected(1000)) << "a stopped server still took a client";
}

// A holder that aborts before sending a line is still granted first, and then ended, in that
// order.
TEST_F(NetControlTest, HolderThatLeavesBeforeItsFirstLineIsStillGrantedThenEnded)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    ASSERT_TRUE(WaitFor([&] { return server.CurrentClient() != nullptr; }));
    holder.socket->abort();
    ASSERT_TRUE(WaitFor([&] { return Count("Ended") == 1; }));
    EXPECT_EQ(Kinds(), (std::vector<QString>{"Granted", "Ended"}));
}

// Listening again on the current port, or on 0 after 0 was used first, keeps the holder and the
// state. Listening on another port moves the listener, and a second client there is still denied
// with the holder's address, which shows control survived the move.
TEST_F(NetControlTest, ListenAgainOnTheSamePortKeepsTheHolder)
{
    Client holder;
    ASSERT_TRUE(holder.ConnectTo(server.ListeningPort()));
    holder.Write("LOG GO\r\n");
    ASSERT_TRUE(WaitFor([&] { return Count("Granted") == 1; }));
    const int32_t port = server.ListeningPort();
    // Port 0 the first time: the port it chose counts as the same port.
    ASSERT_TRUE(server.Listen(port));
    ASSERT_TRUE(server.Listen(0));
    EXPECT_EQ(server.ListeningPort(), port);
    EXPECT_EQ(server.ServerState(), 3);
    Settle(100);
    EXPECT_EQ(Count("Ended"), 0u);

    // Another port moves the listening socket; the holder keeps control.
    QTcpServer probe;
    // Borrows a free port from the OS and releases it for the server to bind.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int32_t otherPort = probe.serverPort();
    probe.close();
    ASSERT_TRUE(server.Listen(otherPort)) << server.LastErrorText().toStdString();
    EXPECT_EQ(server.ListeningPort(), otherPort);
    Client second;
    second.ConnectTo(otherPort);
    ASSERT_TRUE(WaitFor([&] { return second.IsClosed(); }));
    EXPECT_EQ(second.received, QByteArray("+DENIED 127.0.0.1\r\n"));
}

TEST(NetControlPeers, PeerOutsideTheAllowedListIsClosedWithoutAnyEvent)
{
    uNetControlServer server;
    int events = 0;
    QObject::connect(&server, &uNetControlServer::NetControlGranted, [&](qdNetControlClient*) { ++events; });
    QObject::connect(&server, &uNetControlServer::NetControlDenied, [&](qdNetControlClient*) { ++events; });
    server.SetBindAddress(QStringLiteral("127.0.0.1"));
    server.SetAllowedPeers({QStringLiteral("192.0.2.10")});
    ASSERT_TRUE(server.Listen(0));
    Client stranger;
    stranger.ConnectTo(server.ListeningPort());
    EXPECT_TRUE(WaitFor([&] { return stranger.IsClosed(); }));
    Settle(100);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(server.ServerState(), uNetControlServer::StateServing);
}

// A second SetHostApp does not replace the first object.
TEST(NetControlHostApp, IsTakenOnceWhileUnset)
{
    uNetControlServer server;
    QObject first;
    QObject second;
    server.SetHostApp(&first);
    server.SetHostApp(&second);
    EXPECT_EQ(server.HostApp(), &first);
}

} // namespace

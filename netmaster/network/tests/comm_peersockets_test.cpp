// The accepted connections read through one descriptor: delivery order,
// closes, output behind a full socket, letting go without a reset, and
// callbacks that change the set while it delivers.

#include "netmaster/network/links/PeerSocketSet.h"
#include "netmaster/network/tests/comm_test_wait.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A loopback connection: the test's end (blocking) and the accepted end.
struct Pair
{
    // The test's own end, left blocking; the test closes it.
    int Far = -1;
    // The accepted end, which the tests hand to the set.
    int Near = -1;
};

// Binds a loopback listener to port 0 and reads back the chosen port with getsockname. It then
// connects and accepts one connection, so the listener can be closed at once. The checks use
// EXPECT because ASSERT cannot be used in a function that returns a value.
Pair Connect()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener, 4), 0);
    EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    Pair pair;
    pair.Far = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(pair.Far, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    pair.Near = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    return pair;
}

// send may take fewer bytes than asked, so this loops until all are written. MSG_NOSIGNAL turns a
// closed peer into an error return instead of SIGPIPE. A failing ASSERT leaves only this helper,
// not the test.
void SendAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        ASSERT_GT(sent, 0) << errno;
        done += sent;
    }
}

// Reads until the peer closes (or an error); false on a reset.
bool ReadToEnd(int fd, QByteArray* into, int timeoutMs = 10000)
{
    // Each read takes up to 64 KiB.
    char buffer[65536];
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        // A poll that times out also returns false, so a peer that never closes fails after
        // timeoutMs instead of hanging the test.
        if (::poll(&waiting, 1, timeoutMs) != 1)
            return false;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read of zero bytes is the orderly close (FIN) that this helper waits for.
        if (got == 0)
            return true;
        if (got < 0)
            return false;
        into->append(buffer, got);
    }
}

// Records the set's callbacks in the order they came. How the bytes are split into deliveries is
// not fixed, so ReceivedBy joins all pieces of one key before comparing.
struct Events
{
    std::vector<std::pair<int32_t, QByteArray>> Received;
    std::vector<int32_t> Lost;
    QByteArray ReceivedBy(int32_t key) const
    {
        QByteArray all;
        for (const auto& [from, bytes] : Received)
            if (from == key)
                all += bytes;
        return all;
    }
};

class PeerSocketSetTest : public ::testing::Test
{
protected:
    Events events;
    // An optional hook that a test sets to act from inside the Received callback, after the event
    // has been recorded.
    std::function<void(int32_t, const QByteArray&)> onReceived;
    std::unique_ptr<PeerSocketSet> set;
    std::vector<int> farEnds;

    // Builds a fresh set whose callbacks record first and then call the hook. The callbacks test
    // calls this again to replace the set between its cases.
    void SetUp() override
    {
        PeerSocketSet::Callbacks callbacks;
        callbacks.Received = [this](int32_t key, const QByteArray& bytes) {
            events.Received.emplace_back(key, bytes);
            if (onReceived)
                onReceived(key, bytes);
        };
        callbacks.Lost = [this](int32_t key) { events.Lost.push_back(key); };
        set = std::make_unique<PeerSocketSet>(std::move(callbacks));
    }
    // The set is destroyed before the far ends are closed, so those closes happen with the set
    // already gone.
    void TearDown() override
    {
        set.reset();
        for (int fd : farEnds)
            ::close(fd);
    }
    // The far end is kept for TearDown. The near descriptor goes to the set, and a refused Add is
    // expected to close it, as the first test shows.
    int Add(int32_t key)
    {
        const Pair pair = Connect();
        farEnds.push_back(pair.Far);
        EXPECT_TRUE(set->Add(key, pair.Near));
        return pair.Far;
    }
};

// Add is expected to set TCP_NODELAY, SO_KEEPALIVE and O_NONBLOCK on the accepted descriptor. A
// second Add under a key already in use is refused. F_GETFD returning -1 shows that the refused
// descriptor was closed instead of leaked.
TEST_F(PeerSocketSetTest, AcceptedSocketSendsWithoutDelayKeepsAliveAndDoesNotBlock)
{
    const Pair pair = Connect();
    farEnds.push_back(pair.Far);
    ASSERT_TRUE(set->Add(7, pair.Near));
    int value = 0;
    socklen_t size = sizeof value;
    ASSERT_EQ(::getsockopt(pair.Near, IPPROTO_TCP, TCP_NODELAY, &value, &size), 0);
    EXPECT_NE(value, 0);
    ASSERT_EQ(::getsockopt(pair.Near, SOL_SOCKET, SO_KEEPALIVE, &value, &size), 0);
    EXPECT_NE(value, 0);
    EXPECT_NE(::fcntl(pair.Near, F_GETFL) & O_NONBLOCK, 0);

    // A key names one connection at a time.
    const Pair second = Connect();
    farEnds.push_back(second.Far);
    EXPECT_FALSE(set->Add(7, second.Near));
    EXPECT_EQ(::fcntl(second.Near, F_GETFD), -1) << "the refused descriptor is closed";
}

// shutdown(SHUT_WR) sends the close behind the data. "LAST" has no line end but must still be
// delivered before Lost. Afterwards the key is unknown, so Write returns -1. Settle shows the loss
// is not raised a second time.
TEST_F(PeerSocketSetTest, BytesSentBeforeACloseArriveBeforeTheLossAndTheKeyIsFreeAfter)
{
    const int far = Add(3);
    SendAll(far, "LOG PLAYCOMPLETE 1\r\nLAST");
    ::shutdown(far, SHUT_WR);
    ASSERT_TRUE(WaitFor([&] { return !events.Lost.empty(); }));
    EXPECT_EQ(events.ReceivedBy(3), QByteArray("LOG PLAYCOMPLETE 1\r\nLAST"));
    EXPECT_EQ(events.Lost, std::vector<int32_t>{3});
    EXPECT_FALSE(set->Contains(3));
    EXPECT_EQ(set->Write(3, QByteArray("x")), -1);
    Settle(50);
    EXPECT_EQ(events.Lost.size(), 1u) << "a loss is raised once";
}

// The far end does not read, so 4 MiB cannot fit the socket buffers. Write still returns the full
// length of each piece and queues what is left, so Unsent is above zero. WaitFor runs the event
// loop while the test drains without blocking, letting the set send its queue.
TEST_F(PeerSocketSetTest, OutputBehindAFullSocketLeavesInOrderOnceThePeerReads)
{
    const int far = Add(4);
    const QByteArray big(4 * 1024 * 1024, 'x');
    EXPECT_EQ(set->Write(4, QByteArray("FIRST\r\n")), 7);
    EXPECT_EQ(set->Write(4, big), big.size());
    EXPECT_EQ(set->Write(4, QByteArray("END\r\n")), 5);
    EXPECT_GT(set->Unsent(4), 0) << "the peer has not read: part of it waits";

    QByteArray received;
    const QByteArray expected = QByteArray("FIRST\r\n") + big + QByteArray("END\r\n");
    char buffer[65536];
    ASSERT_TRUE(WaitFor(
        [&] {
            ssize_t got = 0;
            while ((got = ::recv(far, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
                received.append(buffer, got);
            return received.size() >= expected.size();
        },
        20000));
    EXPECT_TRUE(received == expected) << "lost, doubled or out of order";
    EXPECT_TRUE(WaitFor([&] { return set->Unsent(4) == 0; }));
}

// When a socket closes with unread input, TCP answers with a reset. Retire must therefore send the
// queued output and wait for the peer's close. The key becomes free at once, and the connection is
// counted in RetiringCount until it is let go. ReadToEnd blocks, so it runs on a thread while the
// main thread runs the event loop that sends.
TEST_F(PeerSocketSetTest, RetiringSendsWhatWaitsThenClosesWithoutAResetDespiteUnreadInput)
{
    const int far = Add(5);
    // Input this side never reads: closing at once would answer with a reset.
    SendAll(far, QByteArray(1000, 'i'));
    ASSERT_TRUE(WaitFor([&] { return !events.Received.empty(); }));
    SendAll(far, QByteArray(1000, 'j'));
    const QByteArray big(2 * 1024 * 1024, 'o');
    set->Write(5, big);
    set->Write(5, QByteArray("+DENIED last line\r\n"));
    set->Retire(5);
    EXPECT_FALSE(set->Contains(5)) << "the key is free at once";
    EXPECT_EQ(set->RetiringCount(), 1);

    QByteArray received;
    bool clean = false;
    std::thread reader([&] { clean = ReadToEnd(far, &received); });
    ASSERT_TRUE(WaitFor([&] { return set->RetiringCount() == 0 || clean; }, 15000));
    // The peer closes once it has read everything; then the set lets go.
    reader.join();
    EXPECT_TRUE(clean) << "the connection ended with a reset or timed out";
    EXPECT_TRUE(received == big + QByteArray("+DENIED last line\r\n")) << received.size();
    ::shutdown(far, SHUT_WR);
    EXPECT_TRUE(WaitFor([&] { return set->RetiringCount() == 0; }));
    EXPECT_TRUE(events.Lost.empty()) << "a retired connection raises nothing";
}

// Retire frees key 3 at once, so Add can reuse it. The old connection then ending must neither
// remove the new connection nor raise Lost for key 3, and the new connection must still carry data
// both ways.
TEST_F(PeerSocketSetTest, AKeyTakenAgainWhileItsOldConnectionIsLetGoKeepsTheNewOne)
{
    const int oldFar = Add(3);
    set->Retire(3);
    const int newFar = Add(3);
    ASSERT_EQ(set->RetiringCount(), 1);

    // The old connection ends while the new one holds the key.
    ::shutdown(oldFar, SHUT_WR);
    ASSERT_TRUE(WaitFor([&] { return set->RetiringCount() == 0; }));
    EXPECT_TRUE(set->Contains(3));

    ASSERT_EQ(set->Write(3, QByteArray("LOG GO\r\n")), 8);
    char line[8] = {};
    pollfd waiting{newFar, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 5000), 1);
    EXPECT_EQ(::read(newFar, line, sizeof line), 8);
    EXPECT_EQ(QByteArray(line, 8), QByteArray("LOG GO\r\n"));
    SendAll(newFar, QByteArray("LOG PLAYED\r\n"));
    ASSERT_TRUE(WaitFor([&] { return !events.ReceivedBy(3).isEmpty(); }));
    EXPECT_EQ(events.ReceivedBy(3), QByteArray("LOG PLAYED\r\n"));
    EXPECT_TRUE(events.Lost.empty());
}

// SO_LINGER {1, 0} makes close send a reset. farEnds is cleared so TearDown does not close the
// descriptor again. The loop writes at most 50 times, 5 ms apart, and checks after each Write that
// Lost is still empty, so a loss seen later came from the event loop.
TEST_F(PeerSocketSetTest, AWriteToAResetPeerIsLostFromTheEventLoopNotInsideTheWrite)
{
    const int far = Add(6);
    linger cut{1, 0};
    ::setsockopt(far, SOL_SOCKET, SO_LINGER, &cut, sizeof cut);
    ::close(far);
    farEnds.clear();
    // The reset may need a moment to arrive; writes never raise the loss.
    for (int i = 0; i < 50 && events.Lost.empty(); ++i) {
        set->Write(6, QByteArray("LOG GO\r\n"));
        EXPECT_TRUE(events.Lost.empty()) << "raised inside Write";
        Settle(5);
    }
    ASSERT_TRUE(WaitFor([&] { return !events.Lost.empty(); }));
    EXPECT_EQ(events.Lost, std::vector<int32_t>{6});
}

// The flooder sends without blocking until the buffers refuse more, and the assert requires over
// 256 KiB queued. The hook records how much flood data was delivered when the quiet line first
// arrives. At most 64 KiB shows the set reads one bounded piece per peer per wake-up. The final
// loop checks that no delivery exceeds 64 KiB.
TEST_F(PeerSocketSetTest, ABusyPeerDoesNotHoldUpTheOthers)
{
    const int flooder = Add(1);
    const int quiet = Add(2);
    // Fill everything between the flooder and the set while the event loop
    // does not run.
    ::fcntl(flooder, F_SETFL, ::fcntl(flooder, F_GETFL) | O_NONBLOCK);
    const QByteArray piece(64 * 1024, 'f');
    qsizetype flooded = 0;
    for (;;) {
        const ssize_t sent = ::send(flooder, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        flooded += sent;
    }
    ASSERT_GT(flooded, 4 * 64 * 1024);
    qsizetype floodDeliveredBeforeQuiet = -1;
    onReceived = [&](int32_t key, const QByteArray&) {
        if (key == 2 && floodDeliveredBeforeQuiet < 0)
            floodDeliveredBeforeQuiet = events.ReceivedBy(1).size();
    };
    SendAll(quiet, "LOG PLAYED 1\r\n");
    ASSERT_TRUE(WaitFor([&] { return floodDeliveredBeforeQuiet >= 0; }));
    EXPECT_LE(floodDeliveredBeforeQuiet, 64 * 1024) << "the quiet line waited for the flood";
    ASSERT_TRUE(WaitFor([&] { return events.ReceivedBy(1).size() == flooded; }, 20000));
    for (const auto& [key, bytes] : events.Received)
        EXPECT_LE(bytes.size(), 64 * 1024);
}

// Both cases run in one test. SetUp is called again to replace the set, and events is cleared. The
// four peers become readable in the same wake-up, and the first delivery either aborts the other
// three or destroys the set. Exactly one Received and no Lost must follow.
TEST_F(PeerSocketSetTest, CallbacksMayAbortOthersOrDestroyTheSetWhileItDelivers)
{
    struct Case
    {
        const char* Name;
        bool Destroy;
    };
    for (const Case& c : {Case{"abort the others", false}, Case{"destroy the set", true}}) {
        SCOPED_TRACE(c.Name);
        SetUp();
        events = Events{};
        std::vector<int> fars;
        for (int32_t key = 1; key <= 4; ++key)
            fars.push_back(Add(key));
        onReceived = [&](int32_t key, const QByteArray&) {
            if (c.Destroy) {
                set.reset();
                return;
            }
            for (int32_t other = 1; other <= 4; ++other)
                if (other != key)
                    set->Abort(other);
        };
        // All four are readable in the same wake-up.
        for (int fd : fars)
            SendAll(fd, "X\r\n");
        Settle(10);
        // The result of WaitFor is not asserted: a missing delivery is caught by the size check
        // below.
        WaitFor([&] { return !events.Received.empty(); });
        Settle(50);
        EXPECT_EQ(events.Received.size(), 1u) << "delivered for a connection that was gone";
        EXPECT_TRUE(events.Lost.empty());
        // The hook captures the loop's case by reference, so it is cleared before that case ends.
        onReceived = nullptr;
    }
}

} // namespace

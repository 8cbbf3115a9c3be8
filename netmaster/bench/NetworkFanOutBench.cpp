// How long a break command takes to cross the network master, measured on
// loopback with 10, 50 and 200 splits connected:
//   fan-out: from the higher master's "LOG GO" until the last split has it;
//   report:  from the last split's "LOG PLAYCOMPLETE" until the higher
//            master has the network's "LOG PLAYCOMPLETE".
// Prints the median and the 99th percentile of each, in microseconds.
//
// The network master runs as in the program: its network layer and split
// collection on the main thread's event loop. The higher master and the
// splits are plain sockets driven from a second thread; the times are the
// kernel's receive time stamps of their sockets, so their own reading is not
// counted in the network master's time (see Peer and AllLines).
//
// Usage: netmaster_fanout_bench [rounds [splits...]]
//   (default: 200 rounds with 10, 50 and 200 splits)

#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/splits/cSplits.h"
#include "netmaster/app/cSplitsMembershipAdapter.h"
#include "netmaster/app/cSplitsNetworkAdapter.h"
#include "netmaster/network/settings/cSplitsSettingsAdapter.h"
#include "common/helpers/cqdDateFunctions.h"
#include "netmaster/network/links/uComm3.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The kernel's receive time stamps of the peers' sockets are on this clock.
using Clock = std::chrono::system_clock;
const char* const kBreak = "2026-12-14T10:00:00";

// One plain socket with the lines read from it. Its data carries the time
// the kernel received it (SO_TIMESTAMPNS), so when a line arrived does not
// depend on when a reader thread came round to read it.
struct Peer
{
    int Fd = -1;
    std::string Buffer;
    Clock::time_point Arrived; // of the data read last

    void Send(const std::string& line) const
    {
        const std::string data = line + "\r\n";
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(Fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }
    // Reads what is there; true when a line starting with prefix arrived
    // (the lines up to and including it are consumed).
    bool ReadUntil(const char* prefix, bool read = true)
    {
        char chunk[65536];
        ssize_t n = 0;
        if (read) {
            iovec part{chunk, sizeof chunk};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            n = ::recvmsg(Fd, &message, MSG_DONTWAIT);
            Arrived = Clock::now();
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); n > 0 && c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec stamp{};
                    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                    Arrived = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
                        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
                }
            }
        }
        if (n > 0)
            Buffer.append(chunk, size_t(n));
        size_t start = 0;
        for (;;) {
            const size_t end = Buffer.find("\r\n", start);
            if (end == std::string::npos)
                break;
            const bool found = Buffer.compare(start, std::strlen(prefix), prefix) == 0;
            start = end + 2;
            if (found) {
                Buffer.erase(0, start);
                return true;
            }
        }
        Buffer.erase(0, start);
        return false;
    }
};

int ConnectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
    return fd;
}

// Waiting until every peer in a list has a line starting with a prefix.
// Only the sockets that have data are read (epoll), so waiting on many peers
// costs the reading of those that answered, not a sweep over all of them.
//
// A timed wait is set up before the line that starts the clock is sent, and
// neither sleeps on the sockets nor reads them while the lines come in: it
// looks every 100 us whether every socket has data, and only then reads.
// A reader asleep on them would have to be woken by every send, and reading
// makes the peer's side acknowledge at once; both would add work to the
// sender's writes that the splits, being other computers, do not cause. The
// kernel's time stamps give the arrival times anyway.
class AllLines
{
public:
    AllLines(const std::vector<Peer*>& peers, const char* prefix)
        : mPeers(peers), mPrefix(prefix), mDone(peers.size(), 0), mEpoll(::epoll_create1(0))
    {
        for (size_t i = 0; i < peers.size(); ++i) {
            // Lines may already wait in a buffer.
            if (!peers[i]->Buffer.empty() && peers[i]->ReadUntil(prefix, false)) {
                mDone[i] = 1;
                continue;
            }
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = i;
            ::epoll_ctl(mEpoll, EPOLL_CTL_ADD, peers[i]->Fd, &event);
            ++mWaiting;
        }
    }
    ~AllLines() { ::close(mEpoll); }
    AllLines(const AllLines&) = delete;
    AllLines& operator=(const AllLines&) = delete;

    // False after timeoutMs. Sets *last to the time the last one received
    // its line (timed: set up before the clock started).
    bool Wait(int timeoutMs, Clock::time_point* last, bool timed = false)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        if (last)
            *last = mWaiting == 0 ? Clock::now() : Clock::time_point{};
        std::vector<epoll_event> events(mPeers.size() + 1);
        while (timed && mWaiting > 0) {
            if (::epoll_wait(mEpoll, events.data(), int(events.size()), 0) >= int(mWaiting) || Clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        while (mWaiting > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            const int n = ::epoll_wait(mEpoll, events.data(), int(events.size()),
                                       timed ? 0 : int(std::min<long long>(left, 100)));
            if (timed && n == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            for (int k = 0; k < n; ++k) {
                const size_t i = size_t(events[size_t(k)].data.u64);
                if (mDone[i] || !mPeers[i]->ReadUntil(mPrefix, true))
                    continue;
                if (last)
                    *last = std::max(*last, mPeers[i]->Arrived);
                mDone[i] = 1;
                --mWaiting;
                ::epoll_ctl(mEpoll, EPOLL_CTL_DEL, mPeers[i]->Fd, nullptr);
            }
        }
        return mWaiting == 0;
    }

private:
    std::vector<Peer*> mPeers;
    const char* mPrefix;
    std::vector<char> mDone;
    int mEpoll;
    size_t mWaiting = 0;
};

bool WaitAll(const std::vector<Peer*>& peers, const char* prefix, int timeoutMs)
{
    return AllLines(peers, prefix).Wait(timeoutMs, nullptr);
}

struct Figures
{
    std::vector<double> FanOutUs;
    std::vector<double> ReportUs;
    bool Ok = true;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t index = size_t(std::ceil(p * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// The higher master's and the splits' side of one run.
void DriveRun(int listenFd, uint16_t splitPort, int splits, int rounds, Figures* figures)
{
    Peer master;
    master.Fd = ::accept(listenFd, nullptr, nullptr);
    const int one = 1;
    ::setsockopt(master.Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(master.Fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);

    std::vector<Peer> peers(static_cast<size_t>(splits));
    std::vector<Peer*> all;
    for (int i = 0; i < splits; ++i) {
        peers[size_t(i)].Fd = ConnectTo(splitPort);
        char handshake[160];
        std::snprintf(handshake, sizeof handshake,
                      "+Connected AppName=\"VelmarNet3\" Version=\"3.1.0\" GUID=\"{%08X-0000-0000-0000-000000000000}\"",
                      unsigned(i + 1));
        peers[size_t(i)].Send(handshake);
        all.push_back(&peers[size_t(i)]);
    }
    if (!WaitAll(all, "GET LOG BLSR,", 20000)) {
        figures->Ok = false;
        return;
    }
    for (Peer& peer : peers)
        peer.Send(std::string("SET LOG BLS,") + kBreak + "|30|32|-1");

    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    pause(200 + splits);
    const int warmUp = 5;
    for (int round = 0; round < warmUp + rounds; ++round) {
        master.Send(std::string("LOG CUE ") + kBreak);
        pause(20 + splits / 5);
        // The splits' cue traffic and the master's status report are not timed.
        for (Peer& peer : peers)
            peer.ReadUntil("\x01");
        master.ReadUntil("\x01");

        Clock::time_point lastGo;
        AllLines goLines(all, "LOG GO");
        const Clock::time_point go = Clock::now();
        master.Send("LOG GO");
        if (!goLines.Wait(10000, &lastGo, true)) {
            std::fprintf(stderr, "round %d: not every split got LOG GO\n", round);
            figures->Ok = false;
            return;
        }

        for (int i = 0; i + 1 < splits; ++i) {
            peers[size_t(i)].Send(std::string("LOG PLAYENDING ") + kBreak + ",5");
            peers[size_t(i)].Send(std::string("LOG PLAYED ") + kBreak);
            peers[size_t(i)].Send(std::string("LOG PLAYCOMPLETE ") + kBreak);
        }
        Peer& lastSplit = peers.back();
        lastSplit.Send(std::string("LOG PLAYENDING ") + kBreak + ",5");
        lastSplit.Send(std::string("LOG PLAYED ") + kBreak);
        std::vector<Peer*> upper{&master};
        if (!WaitAll(upper, "LOG PLAYED ", 10000)) {
            std::fprintf(stderr, "round %d: the master got no LOG PLAYED\n", round);
            figures->Ok = false;
            return;
        }
        pause(5);
        Clock::time_point complete;
        AllLines completeLine(upper, "LOG PLAYCOMPLETE ");
        const Clock::time_point sent = Clock::now();
        lastSplit.Send(std::string("LOG PLAYCOMPLETE ") + kBreak);
        if (!completeLine.Wait(10000, &complete, true)) {
            std::fprintf(stderr, "round %d: the master got no LOG PLAYCOMPLETE\n", round);
            figures->Ok = false;
            return;
        }
        if (round >= warmUp) {
            figures->FanOutUs.push_back(std::chrono::duration<double, std::micro>(lastGo - go).count());
            figures->ReportUs.push_back(std::chrono::duration<double, std::micro>(complete - sent).count());
        }
    }
    for (Peer& peer : peers)
        ::close(peer.Fd);
    ::close(master.Fd);
}

// The floor for comparison: the same line written once to each of the
// splits' sockets by a bare loop, until the last split has it (measured the
// same way).
void Baseline(int splits, int rounds)
{
    int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd, splits + 1);
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);

    std::vector<Peer> clients(static_cast<size_t>(splits));
    std::vector<int> servers;
    std::vector<Peer*> all;
    const int one = 1;
    for (Peer& client : clients) {
        client.Fd = ConnectTo(ntohs(address.sin_port));
        const int server = ::accept(listenFd, nullptr, nullptr);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        servers.push_back(server);
        all.push_back(&client);
    }
    std::vector<double> times;
    for (int round = 0; round < rounds + 5; ++round) {
        Clock::time_point last;
        AllLines lines(all, "LOG GO");
        const Clock::time_point start = Clock::now();
        for (int server : servers)
            ::send(server, "LOG GO\r\n", 8, MSG_NOSIGNAL);
        lines.Wait(10000, &last, true);
        if (round >= 5)
            times.push_back(std::chrono::duration<double, std::micro>(last - start).count());
    }
    for (Peer& client : clients)
        ::close(client.Fd);
    for (int server : servers)
        ::close(server);
    ::close(listenFd);
    std::printf("%4d sockets, bare writes:      median %8.1f us  p99 %8.1f us\n", splits, Percentile(times, 0.5),
                Percentile(times, 0.99));
}

bool RunWith(int splits, int rounds)
{
    int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd, 4);
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t masterPort = ntohs(address.sin_port);

    cSettings settings;
    settings.GUID = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    cNetworkControl& control = *settings.NetworkControl;
    control.MasterMode = mmNetworkMaster;
    control.MasterAddress = QStringLiteral("127.0.0.1:%1").arg(masterPort);
    control.AllowSlaveConnections = true;
    control.SlaveConnectionPort = 0;
    control.RespondLogPlayCommands = true;
    control.RespondLogOtherCommands = true;

    cNetworkMaster network;
    network.SetSettings(&settings);
    cSplitsSettingsAdapter splitsSettings(settings);
    SplitsServices services;
    services.Sender = &network.Messenger();
    services.Settings = &splitsSettings;
    cSplits collection(services);
    cSplitsNetworkAdapter view(collection);
    view.SetComLogFileWriter([](const QString&) {});
    cSplitsMembershipAdapter membership(collection);
    network.SetSplits(&view, &membership);
    const SerialDate day = qdDateFunctions.TextToSerialDate(QString::fromLatin1(kBreak));
    collection.RequestBreaksRange(SerialDate{day.Date, 0.0f}, SerialDate{day.Date, 86399.0f});
    network.LoadSettings();

    Figures figures;
    std::atomic<bool> done{false};
    std::thread driver([&] {
        DriveRun(listenFd, uint16_t(network.CommRemote().ListeningPort()), splits, rounds, &figures);
        done = true;
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done)
            QCoreApplication::quit();
    });
    watch.start(20);
    QCoreApplication::exec();
    driver.join();
    ::close(listenFd);
    network.Unload();

    if (!figures.Ok) {
        std::printf("%4d splits: FAILED\n", splits);
        return false;
    }
    std::printf(
        "%4d splits, %zu rounds: fan-out median %8.1f us  p99 %8.1f us | report median %8.1f us  p99 %8.1f us\n",
        splits, figures.FanOutUs.size(), Percentile(figures.FanOutUs, 0.5), Percentile(figures.FanOutUs, 0.99),
        Percentile(figures.ReportUs, 0.5), Percentile(figures.ReportUs, 0.99));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The debug log and the profile files go to a folder of this run only.
    QTemporaryDir home;
    qputenv("QUENDRA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {10, 50, 200};
    bool ok = true;
    for (int splits : counts) {
        ok = RunWith(splits, rounds) && ok;
        Baseline(splits, rounds);
    }
    return ok ? 0 : 1;
}

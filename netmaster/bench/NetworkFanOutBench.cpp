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
// Several network masters are measured in one run, for each number of
// splits:
//   relay:   a bare relay thread that writes each line it reads from the
//            master to every split and each split's line to the master (the
//            floor), driven with the same rounds, reports and pauses;
//   program: the whole program as shipped (VelmarNetMaster3 as a child
//            process, main window shown on an offscreen 1600 x 1200 screen,
//            communication log written), with its CPU time per round and its
//            resident memory per connected split;
//   before:  optionally a second build of the program (--program-before),
//            measured the same way beside it;
//   core:    the network layer and split collection in this process, no
//            window.
// Each back to back, then with an idle gap before each round.
//
// The relay and the program(s) are set up together, each with a higher
// master socket and split sockets of its own, and take turns round by round:
// round r of the relay, of the program, of "before", then round r + 1. On
// this machine the relay's own median moves by 2x from minute to minute, so
// figures from phases run one after the other do not compare; in turns, every
// one of them meets the same conditions. A line per program then gives its
// figures against the relay's of the same rounds, with the median of the
// ratio round by round (its round r against the relay's round r), the
// steadiest of them. The core runs on this process's own event loop and is
// measured in a phase of its own after them, not in turns with the relay.
//
// Usage: netmaster_fanout_bench [--rounds R] [--gap-rounds G] [--gap-ms MS]
//                               [--program path] [--program-before path]
//                               [--core-only] [splits...]
//   (default: 200 rounds back to back, 40 with 300 ms gaps; 10, 50 and 200
//   splits; the program next to this benchmark in the build tree;
//   --core-only: the relay and the core, not the program)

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
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <csignal>
#include <sys/wait.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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

// Rounds every network master plays first and that are not counted.
const int kWarmUpRounds = 5;

// What the counted rounds of one network master measured.
struct Figures
{
    std::vector<double> FanOutUs;
    std::vector<double> ReportUs;
    bool Ok = true;
    // Whole program only (a child process): its CPU time per counted round
    // and its resident memory added per connected split.
    double CpuUsPerRound = -1;
    double RssKbPerSplit = -1;
    qint64 CommLogBytes = -1;
};

// utime + stime of a process, in microseconds; -1 when unknown.
double CpuTimeUs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        else if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) * 1e6 / double(::sysconf(_SC_CLK_TCK));
}

// VmRSS of a process in kB; -1 when unknown.
double RssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6);
    return -1;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t index = size_t(std::ceil(p * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

void PauseMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int ListenOnLoopback(int backlog, uint16_t* port)
{
    int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd, backlog);
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return listenFd;
}

// The benchmark's ends of one network master: the higher master's socket and
// one socket per split. Closes them.
struct Sides
{
    Sides() = default;
    ~Sides()
    {
        for (const Peer& split : Splits)
            if (split.Fd >= 0)
                ::close(split.Fd);
        if (Master.Fd >= 0)
            ::close(Master.Fd);
    }
    Sides(const Sides&) = delete;
    Sides& operator=(const Sides&) = delete;

    std::vector<Peer*> AllSplits()
    {
        std::vector<Peer*> all;
        for (Peer& split : Splits)
            all.push_back(&split);
        return all;
    }

    Peer Master;
    std::vector<Peer> Splits;
};

// One network master as the benchmark drives it: its ends, the rounds played
// through them and what the counted ones measured. After a failed round (said
// on stderr) its later rounds are not played.
class MeasuredMaster
{
public:
    // playedLinesAtMaster: the "LOG PLAYED" lines the higher master gets in a
    // round: every split's through a relay, the network's own one through a
    // network master. gapMs: idle time added to the pause before "LOG GO".
    MeasuredMaster(const char* name, int gapMs, int playedLinesAtMaster)
        : Name(name), m_gapMs(gapMs), m_playedLinesAtMaster(playedLinesAtMaster)
    { }

    // Plays round `round` (counted from kWarmUpRounds on).
    void PlayRound(int round)
    {
        if (!Results.Ok)
            return;
        if (round == kWarmUpRounds && Process > 0)
            m_cpuAtFirstCountedRound = CpuTimeUs(Process);
        double fanOutUs = 0;
        double reportUs = 0;
        if (!PlayTimedRound(round, &fanOutUs, &reportUs)) {
            Results.Ok = false;
            return;
        }
        if (round < kWarmUpRounds)
            return;
        Results.FanOutUs.push_back(fanOutUs);
        Results.ReportUs.push_back(reportUs);
    }

    // After the last turn: the child's CPU time per counted round, from the
    // start of its first counted round on. While the other network masters
    // play their rounds it finishes the work its own round gave it after the
    // round's last line: at 200 splits about as much again as within the
    // round, so read within its own rounds only, half would be missed. It
    // also idles then, which adds little back to back; with gaps the others'
    // idle gaps count as well as its own.
    void EndRounds()
    {
        if (Process > 0 && Results.Ok && m_cpuAtFirstCountedRound >= 0 && !Results.FanOutUs.empty())
            Results.CpuUsPerRound = (CpuTimeUs(Process) - m_cpuAtFirstCountedRound) / double(Results.FanOutUs.size());
    }

    const char* Name;
    Sides Ends;
    Figures Results;
    pid_t Process = 0; // a child process whose CPU time is read, or 0

private:
    // The same round for every network master: the master's "LOG CUE", a
    // pause, its "LOG GO" (timed: until the last split has it), every split's
    // "LOG PLAYENDING", "LOG PLAYED" and "LOG PLAYCOMPLETE", the last split's
    // "LOG PLAYCOMPLETE" held back until the master has its "LOG PLAYED"
    // lines and 5 ms more, then sent (timed: until the master has its
    // "LOG PLAYCOMPLETE").
    bool PlayTimedRound(int round, double* fanOutUs, double* reportUs)
    {
        Peer& master = Ends.Master;
        const int splits = int(Ends.Splits.size());
        master.Send(std::string("LOG CUE ") + kBreak);
        PauseMs(20 + splits / 5 + m_gapMs);
        // The splits' cue traffic and the master's status report are not timed.
        for (Peer& split : Ends.Splits)
            split.ReadUntil("\x01");
        master.ReadUntil("\x01");

        Clock::time_point lastGo;
        AllLines goLines(Ends.AllSplits(), "LOG GO");
        const Clock::time_point go = Clock::now();
        master.Send("LOG GO");
        if (!goLines.Wait(10000, &lastGo, true)) {
            std::fprintf(stderr, "%s round %d: not every split got LOG GO\n", Name, round);
            return false;
        }

        for (int i = 0; i + 1 < splits; ++i) {
            Ends.Splits[size_t(i)].Send(std::string("LOG PLAYENDING ") + kBreak + ",5");
            Ends.Splits[size_t(i)].Send(std::string("LOG PLAYED ") + kBreak);
            Ends.Splits[size_t(i)].Send(std::string("LOG PLAYCOMPLETE ") + kBreak);
        }
        Peer& lastSplit = Ends.Splits.back();
        lastSplit.Send(std::string("LOG PLAYENDING ") + kBreak + ",5");
        lastSplit.Send(std::string("LOG PLAYED ") + kBreak);
        const std::vector<Peer*> upper{&master};
        for (int i = 0; i < m_playedLinesAtMaster; ++i) {
            if (!WaitAll(upper, "LOG PLAYED ", 10000)) {
                std::fprintf(stderr, "%s round %d: the master got no LOG PLAYED\n", Name, round);
                return false;
            }
        }
        PauseMs(5);
        // A relay has passed the other splits' "LOG PLAYCOMPLETE" on: not the
        // timed one.
        master.ReadUntil("\x01");
        Clock::time_point complete;
        AllLines completeLine(upper, "LOG PLAYCOMPLETE ");
        const Clock::time_point sent = Clock::now();
        lastSplit.Send(std::string("LOG PLAYCOMPLETE ") + kBreak);
        if (!completeLine.Wait(10000, &complete, true)) {
            std::fprintf(stderr, "%s round %d: the master got no LOG PLAYCOMPLETE\n", Name, round);
            return false;
        }
        *fanOutUs = std::chrono::duration<double, std::micro>(lastGo - go).count();
        *reportUs = std::chrono::duration<double, std::micro>(complete - sent).count();
        return true;
    }

    int m_gapMs;
    int m_playedLinesAtMaster;
    double m_cpuAtFirstCountedRound = -1;
};

// Round r of each network master in the order given, then round r + 1: each
// meets the machine as the others do.
void PlayInTurns(const std::vector<MeasuredMaster*>& masters, int rounds)
{
    for (int round = 0; round < kWarmUpRounds + rounds; ++round)
        for (MeasuredMaster* master : masters)
            master->PlayRound(round);
    for (MeasuredMaster* master : masters)
        master->EndRounds();
}

// A network master's higher master and splits connected, as in the field:
// the network master connects to the higher master listening on listenFd,
// each split connects to splitPort with its "+Connected" handshake and
// answers the break-list question; then the connections settle. With a
// child process, its resident memory added per split is read.
bool ConnectToNetworkMaster(int listenFd, uint16_t splitPort, int splits, MeasuredMaster* measured)
{
    Sides& ends = measured->Ends;
    pollfd waiting{listenFd, POLLIN, 0};
    if (::poll(&waiting, 1, 30000) != 1) {
        std::fprintf(stderr, "%s: the network master did not connect to its master\n", measured->Name);
        measured->Results.Ok = false;
        return false;
    }
    ends.Master.Fd = ::accept(listenFd, nullptr, nullptr);
    const pid_t program = measured->Process;
    const double rssBefore = program > 0 ? RssKb(program) : -1;
    const int one = 1;
    ::setsockopt(ends.Master.Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(ends.Master.Fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);

    ends.Splits.resize(size_t(splits));
    for (int i = 0; i < splits; ++i) {
        Peer& split = ends.Splits[size_t(i)];
        for (int attempt = 0; attempt < 200 && split.Fd < 0; ++attempt) {
            split.Fd = ConnectTo(splitPort);
            if (split.Fd < 0)
                PauseMs(50);
        }
        char handshake[160];
        std::snprintf(handshake, sizeof handshake,
                      "+Connected AppName=\"VelmarNet3\" Version=\"3.1.0\" GUID=\"{%08X-0000-0000-0000-000000000000}\"",
                      unsigned(i + 1));
        split.Send(handshake);
    }
    if (!WaitAll(ends.AllSplits(), "GET LOG BLSR,", 20000)) {
        std::fprintf(stderr, "%s: not every split was asked for its breaks\n", measured->Name);
        measured->Results.Ok = false;
        return false;
    }
    for (Peer& split : ends.Splits)
        split.Send(std::string("SET LOG BLS,") + kBreak + "|30|32|-1");

    PauseMs(200 + splits);
    if (program > 0 && rssBefore > 0)
        measured->Results.RssKbPerSplit = (RssKb(program) - rssBefore) / splits;
    return true;
}

void Print(const char* what, int splits, int gapMs, const std::vector<double>& fanOut, const std::vector<double>& back,
           double cpuUs = -1, double rssKb = -1)
{
    std::printf("%-8s N=%3d gap %3d ms | fan-out median %8.1f p99 %8.1f us | completion median %8.1f p99 %8.1f us",
                what, splits, gapMs, Percentile(fanOut, 0.5), Percentile(fanOut, 0.99), Percentile(back, 0.5),
                Percentile(back, 0.99));
    if (cpuUs >= 0)
        std::printf(" | CPU %7.1f us/round", cpuUs);
    if (rssKb >= 0)
        std::printf(" | RSS %6.1f kB/split", rssKb);
    std::printf("\n");
    std::fflush(stdout);
}

// The floor for comparison: the same line written once to each of the
// splits' sockets by a bare loop, until the last split has it (measured the
// same way).
void Baseline(int splits, int rounds)
{
    uint16_t port = 0;
    const int listenFd = ListenOnLoopback(splits + 1, &port);

    std::vector<Peer> clients(static_cast<size_t>(splits));
    std::vector<int> servers;
    std::vector<Peer*> all;
    const int one = 1;
    for (Peer& client : clients) {
        client.Fd = ConnectTo(port);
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
    Print("writes", splits, 0, times, {});
}

bool Report(const MeasuredMaster& measured, int splits, int gapMs)
{
    const Figures& figures = measured.Results;
    if (!figures.Ok) {
        std::printf("%-8s N=%3d gap %3d ms | FAILED\n", measured.Name, splits, gapMs);
        std::fflush(stdout);
        return false;
    }
    Print(measured.Name, splits, gapMs, figures.FanOutUs, figures.ReportUs, figures.CpuUsPerRound,
          figures.RssKbPerSplit);
    if (figures.CommLogBytes >= 0)
        std::printf("         (communication log: %lld bytes written)\n", static_cast<long long>(figures.CommLogBytes));
    return true;
}

// A network master's figures against the relay's of the same rounds: fan-out
// median against median and 99th percentile against 99th percentile, the
// median of the fan-out ratios round by round (its round r against the
// relay's round r: the two met the same moment of the machine), and its
// completion median against the relay's, one hop.
void PrintAgainstRelay(const MeasuredMaster& measured, const MeasuredMaster& relay, int splits, int gapMs)
{
    const Figures& own = measured.Results;
    const Figures& floor = relay.Results;
    if (!own.Ok || !floor.Ok || own.FanOutUs.empty() || own.FanOutUs.size() != floor.FanOutUs.size())
        return;
    std::vector<double> paired;
    for (size_t round = 0; round < own.FanOutUs.size(); ++round)
        paired.push_back(own.FanOutUs[round] / floor.FanOutUs[round]);
    const auto ratio = [](const std::vector<double>& values, const std::vector<double>& floorValues, double p) {
        return Percentile(values, p) / Percentile(floorValues, p);
    };
    const std::string label = std::string(measured.Name) + "/relay";
    std::printf("%-14s N=%3d gap %3d ms | fan-out median %5.2fx p99 %5.2fx paired median %5.2fx | "
                "completion median %5.2fx\n",
                label.c_str(), splits, gapMs, ratio(own.FanOutUs, floor.FanOutUs, 0.5),
                ratio(own.FanOutUs, floor.FanOutUs, 0.99), Percentile(paired, 0.5),
                ratio(own.ReportUs, floor.ReportUs, 0.5));
    std::fflush(stdout);
}

// A bare relay on a thread of its own: every line read from the master is
// written to each split's socket, every line read from a split to the
// master's. Nothing else: the floor a network master could reach.
class Relay
{
public:
    // Connects the higher master's and the splits' ends to it.
    Relay(int splits, Sides* ends)
    {
        uint16_t port = 0;
        const int listenFd = ListenOnLoopback(splits + 1, &port);
        const int one = 1;
        ends->Master.Fd = ConnectTo(port);
        mMasterSide = ::accept(listenFd, nullptr, nullptr);
        ends->Splits.resize(size_t(splits));
        for (Peer& split : ends->Splits) {
            split.Fd = ConnectTo(port);
            const int server = ::accept(listenFd, nullptr, nullptr);
            ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            mSplitSides.push_back(server);
        }
        ::setsockopt(mMasterSide, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::close(listenFd);
        ::pipe(mStop);
        mThread = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        ::write(mStop[1], "x", 1);
        mThread.join();
        for (int fd : mSplitSides)
            ::close(fd);
        ::close(mMasterSide);
        ::close(mStop[0]);
        ::close(mStop[1]);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

private:
    void Run()
    {
        const int epoll = ::epoll_create1(0);
        const auto watch = [&](int fd, uint64_t tag) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = tag;
            ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
        };
        watch(mStop[0], ~0ull);
        watch(mMasterSide, ~1ull);
        for (size_t i = 0; i < mSplitSides.size(); ++i)
            watch(mSplitSides[i], i);
        std::vector<std::string> buffers(mSplitSides.size() + 1);
        std::vector<epoll_event> events(mSplitSides.size() + 2);
        char chunk[65536];
        for (;;) {
            const int n = ::epoll_wait(epoll, events.data(), int(events.size()), -1);
            for (int k = 0; k < n; ++k) {
                const uint64_t tag = events[size_t(k)].data.u64;
                if (tag == ~0ull) {
                    ::close(epoll);
                    return;
                }
                const bool fromMaster = tag == ~1ull;
                const int fd = fromMaster ? mMasterSide : mSplitSides[tag];
                std::string& buffer = buffers[fromMaster ? mSplitSides.size() : tag];
                const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (got <= 0)
                    continue;
                buffer.append(chunk, size_t(got));
                size_t end;
                while ((end = buffer.find("\r\n")) != std::string::npos) {
                    if (fromMaster) {
                        for (int side : mSplitSides)
                            ::send(side, buffer.data(), end + 2, MSG_NOSIGNAL);
                    } else {
                        ::send(mMasterSide, buffer.data(), end + 2, MSG_NOSIGNAL);
                    }
                    buffer.erase(0, end + 2);
                }
            }
        }
    }

    int mMasterSide = -1;
    std::vector<int> mSplitSides;
    int mStop[2] = {-1, -1};
    std::thread mThread;
};

// Where the program and the offscreen screen description are.
struct ProgramFiles
{
    QString Binary;
    QString Before; // empty: no second build
    QString ScreenJson;
};

// The whole program as shipped, a child process: a throw-away profile under
// its own QUENDRA_HOME that takes its commands from a higher network master
// (this benchmark) and lets splits connect; the main window shown on an
// offscreen 1600 x 1200 screen, the communication log written to its file.
// Ends it when destroyed.
class ShippedProgram
{
public:
    ShippedProgram(const char* name, const QString& binary, int gapMs) : Measured(name, gapMs, 1), m_binary(binary) { }
    ~ShippedProgram()
    {
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ShippedProgram(const ShippedProgram&) = delete;
    ShippedProgram& operator=(const ShippedProgram&) = delete;

    // Starts it and connects its higher master and its splits; when that
    // fails, Measured is marked failed.
    void Start(const QString& screenJson, int splits)
    {
        uint16_t masterPort = 0;
        m_listenFd = ListenOnLoopback(4, &masterPort);
        uint16_t splitPort = 0;
        {
            // A free port for the splits (taken back at once).
            const int probe = ListenOnLoopback(1, &splitPort);
            ::close(probe);
        }
        const QString profile = QStringLiteral("Bench");
        const QString net = m_home.path() + QStringLiteral("/common/Quendra/Velmar Network v3/Profiles/") + profile;
        QDir().mkpath(net);
        QFile settings(net + QStringLiteral("/Settings.ini"));
        settings.open(QIODevice::WriteOnly);
        settings.write(
            QStringLiteral("[Network]\r\nMasterMode=2\r\nMasterAddress=127.0.0.1:%1\r\n"
                           "AllowSlaveConnections=1\r\nSlaveConnectionPort=%2\r\nListenBindAddress=127.0.0.1\r\n")
                .arg(masterPort)
                .arg(splitPort)
                .toUtf8());
        settings.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUENDRA_HOME"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenJson);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(m_binary, {QStringLiteral("/Profile=") + profile});
        if (!m_process.waitForStarted(10000)) {
            std::printf("%-8s N=%3d | could not start %s\n", Measured.Name, splits, qPrintable(m_binary));
            Measured.Results.Ok = false;
            return;
        }
        Measured.Process = pid_t(m_process.processId());
        ConnectToNetworkMaster(m_listenFd, splitPort, splits, &Measured);
    }

    // The communication log was on: its file grew with the rounds.
    void CountLogBytes()
    {
        qint64 logBytes = 0;
        for (QDirIterator it(m_home.path(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString file = it.next();
            if (file.contains(QLatin1String("/Velmar Network Master/")))
                logBytes += QFileInfo(file).size();
        }
        Measured.Results.CommLogBytes = logBytes;
    }

    MeasuredMaster Measured;

private:
    QString m_binary;
    QTemporaryDir m_home;
    QProcess m_process;
    int m_listenFd = -1;
};

// The relay and, with files, the program (and the build before it, when
// given) set up together and played in turns, round by round (see the top of
// this file); then each one's figures, and the programs' against the relay's.
bool RunInTurns(int splits, int rounds, int gapMs, const ProgramFiles* files)
{
    MeasuredMaster relayed("relay", gapMs, splits);
    Relay relay(splits, &relayed.Ends);
    std::vector<std::unique_ptr<ShippedProgram>> programs;
    if (files) {
        programs.push_back(std::make_unique<ShippedProgram>("program", files->Binary, gapMs));
        if (!files->Before.isEmpty())
            programs.push_back(std::make_unique<ShippedProgram>("before", files->Before, gapMs));
    }
    std::vector<MeasuredMaster*> turns{&relayed};
    for (const auto& program : programs) {
        program->Start(files->ScreenJson, splits);
        turns.push_back(&program->Measured);
    }

    PlayInTurns(turns, rounds);

    bool ok = Report(relayed, splits, gapMs);
    for (const auto& program : programs) {
        program->CountLogBytes();
        ok = Report(program->Measured, splits, gapMs) && ok;
    }
    for (const auto& program : programs)
        PrintAgainstRelay(program->Measured, relayed, splits, gapMs);
    return ok;
}

bool RunCore(int splits, int rounds, int gapMs)
{
    uint16_t masterPort = 0;
    const int listenFd = ListenOnLoopback(4, &masterPort);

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
    view.SetMessenger(&network.Messenger());
    cSplitsMembershipAdapter membership(collection);
    network.SetSplits(&view, &membership);
    const SerialDate day = qdDateFunctions.TextToSerialDate(QString::fromLatin1(kBreak));
    collection.RequestBreaksRange(SerialDate{day.Date, 0.0f}, SerialDate{day.Date, 86399.0f});
    network.LoadSettings();

    MeasuredMaster core("core", gapMs, 1);
    const uint16_t splitPort = uint16_t(network.CommRemote().ListeningPort());
    std::atomic<bool> done{false};
    std::thread driver([&] {
        if (ConnectToNetworkMaster(listenFd, splitPort, splits, &core))
            PlayInTurns({&core}, rounds);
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

    return Report(core, splits, gapMs);
}

} // namespace

int main(int argc, char** argv)
{
    // The debug log and the profile files go to a folder of this run only.
    QTemporaryDir home;
    qputenv("QUENDRA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    int rounds = 200;
    int gapRounds = 40;
    int gapMs = 300;
    bool whole = true;
    ProgramFiles files{QCoreApplication::applicationDirPath() + QStringLiteral("/../app/VelmarNetMaster3"), QString(),
                       QStringLiteral(QUENDRA_SOURCE_DIR "/tests/offscreen-1600x1200.json")};
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--rounds" && more)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--gap-rounds" && more)
            gapRounds = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--gap-ms" && more)
            gapMs = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--program" && more)
            files.Binary = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--program-before" && more)
            files.Before = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--core-only")
            whole = false;
        else
            counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (counts.empty())
        counts = {10, 50, 200};
    std::signal(SIGPIPE, SIG_IGN);
    const ProgramFiles* programs = whole ? &files : nullptr;
    bool ok = true;
    for (int splits : counts) {
        Baseline(splits, rounds);
        ok = RunInTurns(splits, rounds, 0, programs) && ok;
        ok = RunCore(splits, rounds, 0) && ok;
        if (gapRounds > 0) {
            ok = RunInTurns(splits, gapRounds, gapMs, programs) && ok;
            ok = RunCore(splits, gapRounds, gapMs) && ok;
        }
    }
    return ok ? 0 : 1;
}

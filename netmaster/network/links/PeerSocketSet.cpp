/*
 * Keeps accepted TCP connections behind one epoll descriptor, watched by a single read notifier.
 * m_Connections owns each connection by serial, whether live or retiring, while m_ConnectionOfKey
 * maps caller keys to live connections only; Release removes a connection from both and closes its
 * descriptor. OnReadable drains the ready events, and HandleEvent flushes waiting output and reads
 * one piece. Lost is raised only through RaiseLost, called directly from event handling or queued
 * by PostLost from Write. m_Alive stops event handling once a callback has destroyed the set.
 */
#include "netmaster/network/links/PeerSocketSet.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One read per wake-up and connection, so this is also the largest piece passed to Received.
constexpr qsizetype kReadPiece = 64 * 1024;
// Events taken per epoll_wait; further ready connections keep the epoll descriptor readable and
// are served at the next activation.
constexpr int kEventsPerWake = 256;

} // namespace

// Epoll reports the serial, not the key, so a key reused after Retire never receives events meant
// for the retired connection.
struct PeerSocketSet::Connection
{
    int Fd = -1;
    uint64_t Serial = 0;
    Key OwnerKey = 0;
    QByteArray Output;  // written, not yet taken by the socket
    // Output is cleared only once Sent reaches its size, so a partial send just moves Sent on.
    qsizetype Sent = 0; // of Output, already taken
    bool WatchingOutput = false;
    bool Retiring = false;
    bool WriteSideClosed = false;
    bool Failed = false; // a send failed: Lost is posted
};

PeerSocketSet::PeerSocketSet(Callbacks callbacks, QObject* parent) : QObject(parent), m_Callbacks(std::move(callbacks))
{
    m_EpollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_EpollFd >= 0) {
        m_Notifier = new QSocketNotifier(m_EpollFd, QSocketNotifier::Read, this);
        connect(m_Notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    }
}

PeerSocketSet::~PeerSocketSet()
{
    *m_Alive = false;
    // The notifier goes before the descriptor it watches.
    delete m_Notifier;
    m_Notifier = nullptr;
    // Retiring connections are closed here too; their grace timers use the set as context and do
    // not fire after it is gone.
    for (auto& entry : m_Connections)
        ::close(entry.second->Fd);
    m_Connections.clear();
    if (m_EpollFd >= 0)
        ::close(m_EpollFd);
}

bool PeerSocketSet::Add(Key key, int fd)
{
    if (fd < 0)
        return false;
    // The descriptor is closed even when it is refused, because Add takes ownership either way.
    if (m_EpollFd < 0 || m_ConnectionOfKey.count(key) != 0) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const int one = 1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) < 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) < 0) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Serials only increase and are never reused, so a stale event or grace timer finds no
    // connection.
    const uint64_t serial = m_NextSerial++;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = serial;
    if (::epoll_ctl(m_EpollFd, EPOLL_CTL_ADD, fd, &event) < 0) {
        ::close(fd);
        return false;
    }
    auto connection = std::make_unique<Connection>();
    connection->Fd = fd;
    connection->Serial = serial;
    connection->OwnerKey = key;
    m_ConnectionOfKey.emplace(key, connection.get());
    m_Connections.emplace(serial, std::move(connection));
    return true;
}

PeerSocketSet::Connection* PeerSocketSet::Find(Key key)
{
    const auto it = m_ConnectionOfKey.find(key);
    return it == m_ConnectionOfKey.end() ? nullptr : it->second;
}

const PeerSocketSet::Connection* PeerSocketSet::Find(Key key) const
{
    return const_cast<PeerSocketSet*>(this)->Find(key);
}

bool PeerSocketSet::Contains(Key key) const
{
    return Find(key) != nullptr;
}

qint64 PeerSocketSet::Write(Key key, const char* data, qsizetype size)
{
    Connection* connection = Find(key);
    if (!connection)
        return -1;
    // A failed connection only awaits its queued Lost, so its writes are dropped but reported as
    // taken.
    if (size <= 0 || connection->Failed)
        return size > 0 ? size : 0;
    qsizetype done = 0;
    if (connection->Output.size() == connection->Sent) {
        // Nothing waits: straight to the socket, so the line leaves inside
        // this call.
        ssize_t sent = -1;
        do {
            sent = ::send(connection->Fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        if (sent == size)
            return size;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The peer is gone; reading finds out too, but a connection that
            // is only written to learns it here.
            connection->Failed = true;
            PostLost(connection->Serial);
            return size;
        }
        // Example: size 100 with 40 bytes taken gives done 40 and queues 60; EAGAIN gives done 0
        // and queues all 100.
        done = sent > 0 ? qsizetype(sent) : 0;
        connection->Output.clear();
        connection->Sent = 0;
    }
    // Appended behind whatever already waits, which keeps the order; EPOLLOUT then wakes
    // FlushOutput.
    connection->Output.append(data + done, size - done);
    WatchOutput(*connection, true);
    return size;
}

qint64 PeerSocketSet::Unsent(Key key) const
{
    const Connection* connection = Find(key);
    return connection ? qint64(connection->Output.size() - connection->Sent) : 0;
}

void PeerSocketSet::Abort(Key key)
{
    const auto it = m_ConnectionOfKey.find(key);
    if (it == m_ConnectionOfKey.end())
        return;
    Release(it->second->Serial);
}

void PeerSocketSet::Retire(Key key, int graceMs)
{
    const auto it = m_ConnectionOfKey.find(key);
    if (it == m_ConnectionOfKey.end())
        return;
    Connection& connection = *it->second;
    const uint64_t serial = connection.Serial;
    // The key is freed first, so the caller can Add a new connection under it at once.
    m_ConnectionOfKey.erase(it);
    if (connection.Failed) {
        Release(serial);
        return;
    }
    connection.Retiring = true;
    // With nothing waiting, the FIN goes now; otherwise FlushOutput sends it once the output has
    // drained.
    if (connection.Output.size() == connection.Sent) {
        ::shutdown(connection.Fd, SHUT_WR);
        connection.WriteSideClosed = true;
    }
    // The grace timer closes the connection in any case; if the peer's close already released it,
    // Release finds no serial and does nothing.
    QTimer::singleShot(graceMs, this, [this, serial] { Release(serial); });
}

void PeerSocketSet::AbortAll()
{
    // Serials are collected first, because Release erases from the map being walked.
    std::vector<uint64_t> live;
    for (const auto& entry : m_Connections) {
        if (!entry.second->Retiring)
            live.push_back(entry.first);
    }
    for (uint64_t serial : live)
        Release(serial);
}

int PeerSocketSet::RetiringCount() const
{
    int count = 0;
    for (const auto& entry : m_Connections)
        count += entry.second->Retiring ? 1 : 0;
    return count;
}

// The one place where a descriptor leaves epoll and is closed; an unknown serial, as from a late
// grace timer, is ignored.
void PeerSocketSet::Release(uint64_t serial)
{
    const auto it = m_Connections.find(serial);
    if (it == m_Connections.end())
        return;
    Connection& connection = *it->second;
    // A connection being let go gave up its key when it was retired.
    if (!connection.Retiring)
        m_ConnectionOfKey.erase(connection.OwnerKey);
    ::epoll_ctl(m_EpollFd, EPOLL_CTL_DEL, connection.Fd, nullptr);
    ::close(connection.Fd);
    m_Connections.erase(it);
}

void PeerSocketSet::WatchOutput(Connection& connection, bool watch)
{
    // Skips epoll_ctl when nothing changes; if the call fails the flag stays as it was, so the
    // next call tries again.
    if (connection.WatchingOutput == watch)
        return;
    epoll_event event{};
    event.events = EPOLLIN | (watch ? EPOLLOUT : 0u);
    event.data.u64 = connection.Serial;
    if (::epoll_ctl(m_EpollFd, EPOLL_CTL_MOD, connection.Fd, &event) == 0)
        connection.WatchingOutput = watch;
}

void PeerSocketSet::FlushOutput(Connection& connection)
{
    // Sends until the socket is full, everything is sent, or a real error sets Failed for
    // HandleEvent to act on.
    while (connection.Sent < connection.Output.size()) {
        const ssize_t sent = ::send(connection.Fd, connection.Output.constData() + connection.Sent,
                                    size_t(connection.Output.size() - connection.Sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            connection.Failed = true;
            return;
        }
        connection.Sent += sent;
    }
    // Everything has left: the buffer is reset and EPOLLOUT dropped, so writability no longer
    // wakes the loop.
    connection.Output.clear();
    connection.Sent = 0;
    WatchOutput(connection, false);
    if (connection.Retiring && !connection.WriteSideClosed) {
        ::shutdown(connection.Fd, SHUT_WR);
        connection.WriteSideClosed = true;
    }
}

void PeerSocketSet::OnReadable()
{
    epoll_event events[kEventsPerWake];
    int count = -1;
    do {
        count = ::epoll_wait(m_EpollFd, events, kEventsPerWake, 0);
    } while (count < 0 && errno == EINTR);
    // The local copy keeps the flag readable after a callback has deleted the set; the loop then
    // stops before touching any member.
    const std::shared_ptr<bool> alive = m_Alive;
    for (int i = 0; i < count && *alive; ++i)
        HandleEvent(events[i].data.u64, events[i].events);
}

void PeerSocketSet::HandleEvent(uint64_t serial, uint32_t events)
{
    auto it = m_Connections.find(serial);
    if (it == m_Connections.end())
        return;
    // Output is flushed first, so queued lines leave before a read that may end in Lost and
    // Release.
    if (events & EPOLLOUT) {
        FlushOutput(*it->second);
        if (it->second->Failed) {
            if (it->second->Retiring)
                Release(serial);
            else
                RaiseLost(serial);
            return;
        }
    }
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR))
        ReadFrom(serial);
}

void PeerSocketSet::ReadFrom(uint64_t serial)
{
    // One piece per wake-up and connection, so one busy peer cannot hold the
    // others up; what is left wakes the loop again.
    auto it = m_Connections.find(serial);
    if (it == m_Connections.end())
        return;
    Connection& connection = *it->second;
    if (!m_ReadBuffer)
        m_ReadBuffer = std::make_unique<char[]>(size_t(kReadPiece));
    ssize_t got = -1;
    do {
        got = ::read(connection.Fd, m_ReadBuffer.get(), size_t(kReadPiece));
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (connection.Retiring) {
        // Input of a connection being let go is dropped; its close ends it.
        if (got <= 0)
            Release(serial);
        return;
    }
    if (got > 0) {
        // The callback may destroy the set or end this connection, so nothing is touched after it.
        if (m_Callbacks.Received)
            m_Callbacks.Received(connection.OwnerKey, QByteArray(m_ReadBuffer.get(), qsizetype(got)));
        return;
    }
    // A return of 0 means the peer closed and below 0 a read error; both end in Lost.
    RaiseLost(serial);
}

void PeerSocketSet::RaiseLost(uint64_t serial)
{
    const auto it = m_Connections.find(serial);
    if (it == m_Connections.end() || it->second->Retiring)
        return;
    // The key is read before Release frees the connection, and Lost comes after it, so the
    // callback finds the key already free.
    const Key key = it->second->OwnerKey;
    Release(serial);
    if (m_Callbacks.Lost)
        m_Callbacks.Lost(key);
}

// Queued so that Lost never runs inside Write; RaiseLost checks the serial again, because Abort or
// Retire may come first.
void PeerSocketSet::PostLost(uint64_t serial)
{
    QMetaObject::invokeMethod(
        this, [this, serial] { RaiseLost(serial); }, Qt::QueuedConnection);
}

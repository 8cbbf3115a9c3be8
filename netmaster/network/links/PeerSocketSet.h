#pragma once
// The accepted TCP connections of a listening port, read through one epoll
// descriptor.
//
// Qt's event dispatcher polls every socket notifier it has on each pass of
// the event loop: with one QTcpSocket per split, every wake-up (a line from
// the master, a report from one split) walks hundreds of descriptors before
// anything is read. This set puts all its connections behind one descriptor,
// so the event loop watches one notifier however many splits are connected,
// and a wake-up reads only the connections that have data.
//
// Each connection is named by the caller's key. Single thread: the thread the
// set was made on; events are delivered from its event loop.
//
// Reading: Received gets the bytes as they arrive (pieces of the stream, at
// most 64 KiB each), then Lost once the peer closed or the connection failed;
// bytes that came before a close are always delivered before Lost. After Lost
// the key names nothing any more.
//
// Writing: Write sends inside the call as much as the socket takes and keeps
// the rest, which leaves in order as soon as the socket has room; data the
// set holds for a connection is not bounded here (the caller reads Unsent and
// decides). A connection that failed while writing raises Lost from the event
// loop, never from inside Write.
//
// Callbacks may call anything of the set, for any key, also destroy it.

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

class PeerSocketSet : public QObject
{
public:
    using Key = int32_t;
    struct Callbacks
    {
        std::function<void(Key, const QByteArray&)> Received;
        std::function<void(Key)> Lost;
    };

    explicit PeerSocketSet(Callbacks callbacks, QObject* parent = nullptr);
    // Closes every connection, those being retired too.
    ~PeerSocketSet() override;

    // Takes the connected socket descriptor: sets it non-blocking, sends
    // without Nagle's delay and with TCP keep-alive, and reads it from now on.
    // False (the descriptor closed) when the key is taken or it cannot be
    // watched.
    bool Add(Key key, int fd);
    bool Contains(Key key) const;
    // Bytes taken (all of them), or -1 when the key names no connection.
    qint64 Write(Key key, const char* data, qsizetype size);
    qint64 Write(Key key, const QByteArray& bytes) { return Write(key, bytes.constData(), bytes.size()); }
    // Bytes written that the socket has not taken yet.
    qint64 Unsent(Key key) const;
    // Closes at once; what waits unsent is dropped. Raises nothing.
    void Abort(Key key);
    // Lets go of the connection without losing what was written: what waits
    // is sent, then this side's half is closed while the peer's input is read
    // and dropped, until the peer closes too or graceMs pass. (Closing with
    // unread input would make the system answer with a reset, which can
    // destroy the last lines before the peer has read them.) Raises nothing;
    // the key is free at once.
    void Retire(Key key, int graceMs = 5000);
    // Aborts every connection that is not being retired.
    void AbortAll();

    // The number of connections being retired (tests).
    int RetiringCount() const;

private:
    struct Connection;

    void OnReadable();
    void HandleEvent(uint64_t serial, uint32_t events);
    void ReadFrom(uint64_t serial);
    void FlushOutput(Connection& connection);
    void WatchOutput(Connection& connection, bool watch);
    void Release(uint64_t serial);
    void RaiseLost(uint64_t serial);
    void PostLost(uint64_t serial);
    Connection* Find(Key key);
    const Connection* Find(Key key) const;

    Callbacks m_Callbacks;
    int m_EpollFd = -1;
    QSocketNotifier* m_Notifier = nullptr;
    uint64_t m_NextSerial = 1;
    // By serial: live connections and those being retired.
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> m_Connections;
    // The live connection of each key: a write looks it up once.
    std::unordered_map<Key, Connection*> m_ConnectionOfKey;
    std::unique_ptr<char[]> m_ReadBuffer;
    // Tells a callback's caller whether the set still exists.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

#pragma once
// The comm control: one object that is at once a TCP server with numbered
// incoming connections, a TCP client link and a COM port.
//
// Connection references of one control: 1 its COM port, 2 its client link,
// 3 and above its incoming connections (incoming connection Index n, counted
// from 1, has reference n + 2). In a send, 0 means every open link.
//
// Numbering: a new incoming connection takes the lowest free Index. An Index is
// free again only once its ConnectionClosed has been raised, so a caller's
// table slot for it is reset before the number is handed out again.
//
// Events are Qt signals raised on the thread that owns the control (the one
// user-interface thread). No call of the control raises an event before it
// returns: what a call causes (a COM port opened by Connect, a close caused by
// CloseConnection or Disconnect, DataSent, a state change) arrives later from
// the event loop. ConnectionClosed and LinkClosed always arrive that way,
// whatever closed the link, so a caller may loop over its connections and send
// from inside the loop. DataReceived, ConnectionAccepted and LinkConnected of a
// TCP link are raised straight from the socket's own event.
//
// Sends never fail and never close anything: a send to a reference that names
// no open link, or after that link was closed, is a silent no-op.
//
// Text: sent data is written as UTF-8; received bytes are read as UTF-8 per
// link (a character split between two pieces arrives whole in the second;
// bytes that are not UTF-8 arrive as U+FFFD).
//
// Listening: the port is bound to BindAddress (empty: every local address) and
// only peers in AllowedPeers are kept (empty: any peer); a refused peer is
// closed at once and raises no event. Every peer connection and the client
// link carry the TCP keep-alive option and send without Nagle's delay; a send
// on a TCP link writes inside the call (see SocketWriteNow.h), except that
// inside an event (EventBatch) the sends to the peer connections are written
// together, in order, when the event's work is done and before its logging
// (EventBatch::DeferAhead); any other call of the control writes them first,
// so nothing it raises or closes overtakes them. The peer
// connections are read through one descriptor (PeerSocketSet.h), so the event
// loop watches one notifier however many peers are connected.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class PeerSocketSet;
class QSerialPort;
class QTcpServer;
class QTcpSocket;

class uComm3 : public QObject
{
    Q_OBJECT
public:
    // References that name links of one control.
    static constexpr int32_t RefAll = 0;
    static constexpr int32_t RefComPort = 1;
    static constexpr int32_t RefClientLink = 2;
    static constexpr int32_t FirstIncomingRef = 3;

    explicit uComm3(QObject* parent = nullptr);
    ~uComm3() override;

    // The process debug level: above 0 the control writes its connection
    // events to the debug log (level 5), at 10 also every piece of data.
    int32_t DebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }

    // --- listening port -------------------------------------------------
    int32_t LocalPort() const { return m_LocalPort; }
    void SetLocalPort(int32_t port) { m_LocalPort = port; }
    // Numeric address to listen on; empty means every local address.
    QString BindAddress() const { return m_BindAddress; }
    void SetBindAddress(const QString& address) { m_BindAddress = address; }
    // Numeric peer addresses let in; empty means any peer.
    QStringList AllowedPeers() const { return m_AllowedPeers; }
    void SetAllowedPeers(const QStringList& peers) { m_AllowedPeers = peers; }
    // The most output that may wait unsent for one peer; a peer that lets
    // more pile up (it does not read) is closed, with one debug-log line.
    static constexpr qint64 DefaultMaxUnsentBytes = 8LL * 1024 * 1024;
    qint64 MaxUnsentBytes() const { return m_MaxUnsentBytes; }
    void SetMaxUnsentBytes(qint64 bytes) { m_MaxUnsentBytes = bytes; }

    // Listens on LocalPort (0: a free port the system picks). While already
    // listening with the same port and address nothing changes; otherwise the
    // old listening socket is closed first (connections made stay). False when
    // the port cannot be opened: LastErrorNumber and LastErrorText say why.
    bool Listen();
    // Stops taking new connections; connections already made stay open.
    void StopListening();
    bool Listening() const;
    // The port actually listened on (LocalPort, or the one picked for 0); 0
    // while not listening.
    int32_t ListeningPort() const;

    // --- client link or COM port ----------------------------------------
    // "host:port" (an IPv6 host in brackets) for a TCP client link; a number
    // alone for a COM port (see ComPortDevicePath).
    QString RemoteTarget() const { return m_RemoteTarget; }
    void SetRemoteTarget(const QString& target) { m_RemoteTarget = target; }
    // COM handshaking (enComHandshaking) and line settings such as "9600,n,8,1".
    int32_t Handshaking() const { return m_Handshaking; }
    void SetHandshaking(int32_t handshaking) { m_Handshaking = handshaking; }
    QString CommSettings() const { return m_CommSettings; }
    void SetCommSettings(const QString& settings) { m_CommSettings = settings; }

    // Opens the client link or the COM port as RemoteTarget says, closing one
    // that is open first. True when the opening started (a TCP link connects
    // in the background: LinkConnected, or ErrorOccurred when it fails); false
    // when it cannot start (bad target or settings, COM port that does not
    // open): LastErrorNumber and LastErrorText say why.
    bool Connect();
    // Closes the client link or COM port. LinkClosed follows when it was open.
    void Disconnect();
    // The client link or COM port is open or being opened.
    bool Active() const;
    // The client link or COM port is open.
    bool Connected() const;
    // Numeric address of the far end of the client link ("COM<n>" for a COM
    // port); empty while none is open.
    QString RemoteAddress() const;

    // Incoming connections that are open (closed ones not counted, even before
    // their ConnectionClosed arrives).
    int16_t ConnectionCount() const;

    // Sends data unchanged, no line end added. Data alone: to the client link
    // or the COM port, whichever is open. With a destination: to that
    // reference, or with 0 to every open link except exceptReference (0, or a
    // reference that names nothing, leaves nobody out). DataSent follows for
    // each link the data went to.
    void Send(const QString& data);
    void Send(const QString& data, int32_t destination, int32_t exceptReference = 0);

    // Closes the connection with that reference (3 or more: incoming; 2 the
    // client link; 1 the COM port); its ConnectionClosed (LinkClosed) follows.
    // A reference that names no open connection does nothing.
    void CloseConnection(int32_t reference);

    // Releases every link at once (listening socket, client link, COM port,
    // incoming connections) without raising further events.
    void Shutdown();

    // The failure of the last Listen or Connect: a number (a socket or serial
    // port error code; 0 none) and a description.
    int32_t LastErrorNumber() const { return m_LastErrorNumber; }
    QString LastErrorText() const { return m_LastErrorText; }

signals:
    // Text arrived on a link: any piece of the stream, not whole lines.
    void DataReceived(const QString& Data, int32_t Reference);
    // Text was handed to a link for sending.
    void DataSent(const QString& Data, int32_t Reference);
    // The client link or the COM port opened.
    void LinkConnected();
    // The client link or the COM port closed (either end closed it).
    void LinkClosed();
    // An incoming connection was accepted: reference Index + 2; RemoteName is
    // the peer's numeric address.
    void ConnectionAccepted(int32_t Index, const QString& RemoteName);
    // An incoming connection closed: reference Index + 2.
    void ConnectionClosed(int32_t Index);
    // A link failed after it was opened or while it was being opened (the
    // socket or serial port error code and its description; reference 0 for
    // the listening socket).
    void ErrorOccurred(int32_t Number, const QString& Description, int32_t Reference);
    // Listening started or stopped.
    void ListenStateChanged(bool Listening);
    // The client link or COM port changed between closed, opening and open.
    void LinkStateChanged();

private:
    struct Incoming;

    void OnNewConnection(int fd);
    void OnIncomingReadyRead(int32_t index, const QByteArray& bytes);
    void OnIncomingDisconnected(int32_t index);
    void CloseIncoming(int32_t index, bool graceful);
    int32_t FreeIndex() const;

    bool ConnectTcp();
    bool ConnectComPort(int32_t portNumber);
    void OnLinkConnected();
    void OnLinkReadyRead();
    void OnLinkLost();
    void CloseLink(bool raiseClosed);

    void SendTo(const QString& data, int32_t reference);
    void SendToIncoming(const QString& data, int32_t index);
    struct BurstSend
    {
        int32_t Index;
        QByteArray Bytes;
        QString Text;
    };
    void FlushBurst();
    void WriteIncoming(const BurstSend& send);
    void AfterIncomingWrite(const BurstSend& send);
    // Queues the DataSent of a send.
    void NoteSent(const QString& data, int32_t reference);
    // Raises an event later from the event loop, after every event posted
    // before it (DataSent of earlier sends included).
    void Post(std::function<void()> fn);
    void PostInOrder(std::function<void()> fn);
    void SetError(int32_t number, const QString& text);
    void Log(const QString& message, int32_t minLevel = 1) const;

    int32_t m_DebugLevel = 0;
    int32_t m_LocalPort = 0;
    QString m_BindAddress;
    QStringList m_AllowedPeers;
    qint64 m_MaxUnsentBytes = DefaultMaxUnsentBytes;
    QString m_RemoteTarget;
    int32_t m_Handshaking = 0;
    QString m_CommSettings = QStringLiteral("9600,n,8,1");
    int32_t m_LastErrorNumber = 0;
    QString m_LastErrorText;

    QTcpServer* m_Server = nullptr;
    QHostAddress m_ListenAddress;
    int32_t m_ListenPort = -1;

    std::map<int32_t, std::unique_ptr<Incoming>> m_Incoming; // by Index (1 and up)
    std::unique_ptr<PeerSocketSet> m_Peers;                  // their sockets, by Index
    QString m_LastSentText;                                  // the last text sent to a peer
    QByteArray m_LastSentBytes;                              // and its UTF-8
    std::vector<BurstSend> m_Burst;                          // sends of this event to the peers, not written yet
    bool m_BurstDeferred = false;

    // The one client link: a TCP socket or a COM port, never both.
    QTcpSocket* m_LinkSocket = nullptr;
    QSerialPort* m_LinkPort = nullptr;
    int32_t m_LinkComNumber = 0;
    bool m_LinkOpen = false;  // the current link has opened (LinkConnected is due or raised)
    bool m_InConnect = false; // inside Connect: a link that opens at once is announced later
    uint64_t m_Epoch = 0;     // queued events of an earlier epoch are dropped (Shutdown)
    struct LinkDecoder;
    std::unique_ptr<LinkDecoder> m_LinkDecoder;
    // DataSent of the sends since the last other queued event, raised
    // together in send order by one queued event.
    using SentBatch = std::vector<std::pair<QString, int32_t>>;
    std::shared_ptr<SentBatch> m_OpenSentBatch;
};

/*
 * Implements one control that accepts numbered incoming TCP connections, keeps one client link
 * that is either a TCP socket or a COM port, and sends text to any of them by reference. Accepted
 * descriptors pass from DescriptorServer to OnNewConnection, which registers them with
 * PeerSocketSet under the lowest free Index; its Received and Lost callbacks lead back here. Sends
 * to peers are either written at once or gathered in m_Burst until FlushBurst runs, and each
 * written send is recorded by NoteSent. Events a call causes are queued through Post or
 * PostInOrder and tagged with m_Epoch, so Shutdown can drop those still waiting.
 */
#include "netmaster/network/links/uComm3.h"

#include "netmaster/contracts/EventBatch.h"
#include "netmaster/network/links/ComPortDevice.h"
#include "netmaster/network/links/ComPortFlowControl.h"
#include "netmaster/network/protocol/CommLogLine.h"
#include "common/DebugLog.h"
#include "netmaster/network/links/LinkErrors.h"
#include "netmaster/network/links/PeerAddress.h"
#include "netmaster/network/links/PeerSocketSet.h"
#include "netmaster/network/links/RetireSocket.h"
#include "netmaster/network/settings/SerialLineSettings.h"
#include "netmaster/network/links/SocketWriteNow.h"

#include <QSerialPort>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A listening socket that hands each accepted descriptor to its owner
// instead of wrapping it in a QTcpSocket.
class DescriptorServer : public QTcpServer
{
public:
    DescriptorServer(std::function<void(qintptr)> onAccepted, QObject* parent)
        : QTcpServer(parent), m_OnAccepted(std::move(onAccepted))
    { }

protected:
    // Called by QTcpServer for each accepted connection; since no QTcpSocket is made, the
    // descriptor belongs to the callback, which must keep it or close it.
    void incomingConnection(qintptr descriptor) override { m_OnAccepted(descriptor); }

private:
    std::function<void(qintptr)> m_OnAccepted;
};

// Reads the connected peer's address from the descriptor; a failed getpeername gives a null
// QHostAddress, which OnNewConnection treats as a refusal.
QHostAddress PeerOf(int fd)
{
    // sockaddr_storage is large enough for both IPv4 and IPv6 addresses, so either family fits.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return QHostAddress();
    return QHostAddress(reinterpret_cast<const sockaddr*>(&address));
}

// True only for a non-empty text made of digit characters; Connect uses it to tell a COM port
// number such as "3" from a host and port.
bool IsAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// "host:port", "[v6]:port"; false when there is no usable port.
bool SplitTarget(const QString& target, QString& host, quint16& port)
{
    QString portText;
    // A bracketed host is split at its closing bracket, which must be followed directly by the
    // colon: "[::1]:23" gives host "::1" and port text "23", while "[::1]" or "[::1]x23" is
    // rejected.
    if (target.startsWith(QLatin1Char('['))) {
        const int close = target.indexOf(QLatin1Char(']'));
        if (close < 0 || close + 1 >= target.size() || target.at(close + 1) != QLatin1Char(':'))
            return false;
        host = target.mid(1, close - 1);
        portText = target.mid(close + 2);
    } else {
        // Without brackets the last colon splits, so "host:23" gives host "host" and port 23, and
        // an unbracketed "::1:23" gives host "::1" and port 23.
        const int colon = target.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
        host = target.left(colon).trimmed();
        portText = target.mid(colon + 1);
    }
    bool ok = false;
    const int value = portText.trimmed().toInt(&ok);
    // Port 0 is refused here, unlike LocalPort, because a client must name the port it dials; a
    // text such as "70000" parses but fails the range test.
    if (!ok || value < 1 || value > 65535 || host.isEmpty())
        return false;
    port = static_cast<quint16>(value);
    return true;
}

} // namespace

// State of one incoming connection, keyed by Index in m_Incoming; its socket lives in
// PeerSocketSet under the same Index.
struct uComm3::Incoming
{
    // Kept per connection, so a UTF-8 sequence split across two reads is decoded whole on the
    // second read.
    QStringDecoder decoder{QStringDecoder::Utf8};
    QString peer;
    // Cleared by CloseIncoming before the entry is erased; while false the entry still holds its
    // Index, but receives, sends and counts ignore it.
    bool open = true;
};

struct uComm3::LinkDecoder
{
    QStringDecoder decoder{QStringDecoder::Utf8};
};

uComm3::uComm3(QObject* parent) : QObject(parent)
{
    PeerSocketSet::Callbacks callbacks;
    // Callbacks for an Index whose entry is gone or already closed are dropped, so bytes or a loss
    // reported after CloseIncoming raise nothing.
    callbacks.Received = [this](int32_t index, const QByteArray& bytes) {
        auto it = m_Incoming.find(index);
        if (it != m_Incoming.end() && it->second->open)
            OnIncomingReadyRead(index, bytes);
    };
    callbacks.Lost = [this](int32_t index) {
        auto it = m_Incoming.find(index);
        if (it != m_Incoming.end() && it->second->open)
            OnIncomingDisconnected(index);
    };
    m_Peers = std::make_unique<PeerSocketSet>(std::move(callbacks));
}

uComm3::~uComm3()
{
    // Shutdown releases every link and bumps m_Epoch, so posted events still queued for this
    // object do nothing; Cancel is then given the same object that SendToIncoming passes to
    // EventBatch::DeferAhead.
    Shutdown();
    EventBatch::Cancel(this);
}

void uComm3::Post(std::function<void()> fn)
{
    // Pending peer sends are written first, so any event raised from here follows the data already
    // handed to the sockets.
    FlushBurst();
    // A later send must not overtake this event with its DataSent.
    m_OpenSentBatch.reset();
    PostInOrder(std::move(fn));
}

void uComm3::PostInOrder(std::function<void()> fn)
{
    // Each queued lambda carries the epoch it was posted in; Shutdown increments m_Epoch, so a
    // lambda posted before it compares unequal and is skipped. Because invokeMethod is given this
    // as context, Qt also drops the call if the control is destroyed first.
    const uint64_t epoch = m_Epoch;
    QMetaObject::invokeMethod(
        this,
        [this, epoch, fn = std::move(fn)] {
            if (epoch == m_Epoch)
                fn();
        },
        Qt::QueuedConnection);
}

void uComm3::SetError(int32_t number, const QString& text)
{
    m_LastErrorNumber = number;
    m_LastErrorText = text;
}

void uComm3::Log(const QString& message, int32_t minLevel) const
{
    // Messages below minLevel are dropped; the default minLevel of 1 means any positive debug
    // level logs connection events.
    if (m_DebugLevel >= minLevel)
        WriteDebug(QStringLiteral("uComm3: ") + message, dbmStandard);
}

// --- listening port -----------------------------------------------------

bool uComm3::Listen()
{
    // Cleared first so a successful Listen reports no error left over from an earlier call.
    SetError(0, QString());
    QHostAddress address;
    if (!ParseBindAddress(m_BindAddress, address)) {
        SetError(LinkErrors::BadSettings,
                 QStringLiteral("The bind address '%1' is not a numeric address").arg(m_BindAddress));
        return false;
    }
    if (m_LocalPort < 0 || m_LocalPort > 65535) {
        SetError(LinkErrors::BadSettings, QStringLiteral("The port %1 is not 0 to 65535").arg(m_LocalPort));
        return false;
    }
    // Rebinding is skipped when the address matches and the port is either the one asked for
    // before or the one obtained: after LocalPort 0 was given port 50123, a later Listen with
    // LocalPort 0 or 50123 keeps the same socket.
    if (m_Server && m_Server->isListening() && m_ListenAddress == address &&
        (m_LocalPort == m_ListenPort || m_LocalPort == m_Server->serverPort()))
        return true;

    // Taken before the old socket is closed, so ListenStateChanged is raised only on a real
    // change: false after a failed rebind, true only when nothing was listening before.
    const bool wasListening = Listening();
    if (m_Server) {
        // Disconnected before closing so the old server's acceptError no longer reaches the
        // control; deleteLater lets this run even from inside one of that server's own signals.
        m_Server->disconnect(this);
        m_Server->close();
        m_Server->deleteLater();
        m_Server = nullptr;
    }
    auto* server = new DescriptorServer([this](qintptr descriptor) { OnNewConnection(int(descriptor)); }, this);
    if (!server->listen(address, static_cast<quint16>(m_LocalPort))) {
        SetError(LinkErrors::FromSocketError(server->serverError()), server->errorString());
        Log(QStringLiteral("Listen on port %1 failed: %2").arg(m_LocalPort).arg(server->errorString()), 0);
        // The failed server never became m_Server, so it can be deleted at once.
        delete server;
        if (wasListening)
            Post([this] { emit ListenStateChanged(false); });
        return false;
    }
    m_Server = server;
    m_ListenAddress = address;
    // Stores the requested port, 0 included, which is what the shortcut test above compares
    // against.
    m_ListenPort = m_LocalPort;
    connect(server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        // Raised directly with reference 0, which stands for the listening socket.
        if (m_Server)
            emit ErrorOccurred(LinkErrors::FromSocketError(error), m_Server->errorString(), 0);
    });
    Log(QStringLiteral("Listening on port %1").arg(server->serverPort()));
    if (!wasListening)
        Post([this] { emit ListenStateChanged(true); });
    return true;
}

void uComm3::StopListening()
{
    if (!m_Server)
        return;
    // Only a socket that was actually listening announces the stop.
    const bool wasListening = m_Server->isListening();
    m_Server->disconnect(this);
    m_Server->close();
    m_Server->deleteLater();
    m_Server = nullptr;
    m_ListenPort = -1;
    if (wasListening) {
        Log(QStringLiteral("Stopped listening"));
        Post([this] { emit ListenStateChanged(false); });
    }
}

bool uComm3::Listening() const
{
    return m_Server && m_Server->isListening();
}

int32_t uComm3::ListeningPort() const
{
    // serverPort gives the port actually bound, which differs from LocalPort when LocalPort is 0.
    return Listening() ? m_Server->serverPort() : 0;
}

int32_t uComm3::FreeIndex() const
{
    // Walks the ordered map from 1 and stops at the first gap: with Indexes 1, 2 and 4 taken it
    // returns 3; with 1 to 3 taken it returns 4. Closed entries not yet erased still count as
    // taken.
    int32_t index = 1;
    for (const auto& entry : m_Incoming) {
        if (entry.first != index)
            break;
        ++index;
    }
    return index;
}

void uComm3::OnNewConnection(int fd)
{
    const QHostAddress peerAddress = PeerOf(fd);
    const QString peer = PeerAddressText(peerAddress);
    // A peer whose address cannot be read is closed before any Index is taken, so it raises no
    // event.
    if (peerAddress.isNull()) {
        WriteDebug(QStringLiteral("uComm3: Connection refused: the peer's address cannot be read"), dbmStandard);
        ::close(fd);
        return;
    }
    // A peer that IsPeerAllowed rejects against m_AllowedPeers is closed at once and never reaches
    // m_Incoming.
    if (!IsPeerAllowed(peerAddress, m_AllowedPeers)) {
        WriteDebug(QStringLiteral("uComm3: Connection from %1 refused: not in the allowed peer list").arg(peer),
                   dbmStandard);
        ::close(fd);
        return;
    }
    const int32_t index = FreeIndex();
    // If PeerSocketSet cannot take the descriptor, no entry is made and no event is raised.
    if (!m_Peers->Add(index, fd)) {
        WriteDebug(QStringLiteral("uComm3: Connection from %1 refused: it cannot be watched").arg(peer), dbmStandard);
        return;
    }
    auto entry = std::make_unique<Incoming>();
    entry->peer = peer;
    m_Incoming[index] = std::move(entry);

    Log(QStringLiteral("Connection %1 accepted from %2").arg(index).arg(peer));
    emit ConnectionAccepted(index, peer);
}

void uComm3::OnIncomingReadyRead(int32_t index, const QByteArray& bytes)
{
    // at() would throw for a missing Index; the Received callback has already checked that the
    // entry exists and is open.
    Incoming& entry = *m_Incoming.at(index);
    const QString text = entry.decoder(bytes);
    // An empty result means the bytes ended inside a multi-byte character, which the decoder holds
    // until the rest arrives; nothing is raised for it.
    if (text.isEmpty())
        return;
    // The text is only put together when the data is logged.
    if (m_DebugLevel >= 10)
        Log(QStringLiteral("Data from connection %1: ").arg(index) + CommLogLine::FileText(text), 10);
    // Index 1 becomes reference 3 and so on, because references 1 and 2 belong to the COM port and
    // the client link.
    emit DataReceived(text, index + 2);
}

void uComm3::OnIncomingDisconnected(int32_t index)
{
    Log(QStringLiteral("Connection %1 closed by the peer").arg(index));
    // false because the peer already closed, so the socket is aborted rather than given a graceful
    // close.
    CloseIncoming(index, false);
}

void uComm3::CloseIncoming(int32_t index, bool graceful)
{
    // Pending burst writes, possibly to this very connection, go out before it is closed.
    FlushBurst();
    auto it = m_Incoming.find(index);
    // A second close of the same Index does nothing, so only one ConnectionClosed is posted for
    // it.
    if (it == m_Incoming.end() || !it->second->open)
        return;
    // Marked closed at once so sends, counts and callbacks ignore it while the entry keeps its
    // Index.
    it->second->open = false;
    if (graceful)
        m_Peers->Retire(index);
    else
        m_Peers->Abort(index);
    // The number stays taken until the close is announced, so the caller's
    // slot is reset before a new connection can be given the same number.
    Post([this, index] {
        // The lambda does nothing if the entry was already erased or now belongs to an open
        // connection.
        auto found = m_Incoming.find(index);
        if (found == m_Incoming.end() || found->second->open)
            return;
        m_Incoming.erase(found);
        emit ConnectionClosed(index);
    });
}

int16_t uComm3::ConnectionCount() const
{
    int count = 0;
    for (const auto& entry : m_Incoming) {
        if (entry.second->open)
            ++count;
    }
    // Clamped to 32767 to fit the int16_t return.
    return static_cast<int16_t>(std::min(count, 32767));
}

// --- client link and COM port ---------------------------------------------

bool uComm3::Connect()
{
    SetError(0, QString());
    // An existing link is closed first; LinkClosed follows only if it had opened.
    if (m_LinkSocket || m_LinkPort)
        CloseLink(m_LinkOpen);

    const QString target = m_RemoteTarget.trimmed();
    if (target.isEmpty()) {
        SetError(LinkErrors::BadSettings, QStringLiteral("No remote target is set"));
        return false;
    }
    // A target of digits only names a COM port: "3" opens port 3, while "0" or a number too large
    // for an int is refused.
    if (IsAllDigits(target)) {
        bool ok = false;
        const int32_t number = target.toInt(&ok);
        if (!ok || number < 1) {
            SetError(LinkErrors::BadSettings, QStringLiteral("'%1' is not a COM port number").arg(target));
            return false;
        }
        return ConnectComPort(number);
    }
    return ConnectTcp();
}

bool uComm3::ConnectTcp()
{
    QString host;
    quint16 port = 0;
    // Split again here from the trimmed target, since Connect only checked that it was not digits.
    if (!SplitTarget(m_RemoteTarget.trimmed(), host, port)) {
        SetError(LinkErrors::BadSettings,
                 QStringLiteral("The remote target '%1' is not a host, a colon and a port").arg(m_RemoteTarget));
        return false;
    }
    auto* socket = new QTcpSocket(this);
    // The socket becomes current before its signals are connected; every lambda below compares
    // against m_LinkSocket, so signals from a socket later replaced or retired are ignored.
    m_LinkSocket = socket;
    m_LinkDecoder = std::make_unique<LinkDecoder>();
    // A TCP link counts as open only once its connected signal fires.
    m_LinkOpen = false;

    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (socket == m_LinkSocket)
            OnLinkConnected();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket == m_LinkSocket)
            OnLinkReadyRead();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket == m_LinkSocket)
            OnLinkLost();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (socket != m_LinkSocket)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            // The far end closed: not an error; LinkClosed follows.
            return;
        }
        // A connect that fails leaves the socket unconnected, so OnLinkLost runs; as m_LinkOpen is
        // still false, only the posted ErrorOccurred follows, no LinkClosed.
        const int32_t number = LinkErrors::FromSocketError(error);
        const QString text = socket->errorString();
        Log(QStringLiteral("Client link error: %1").arg(text), 0);
        Post([this, number, text] { emit ErrorOccurred(number, text, RefClientLink); });
        // A link that never opened, or one that broke, is finished.
        if (socket->state() != QAbstractSocket::ConnectedState)
            OnLinkLost();
    });
    // Each state change posts a LinkStateChanged, so callers see closed, opening and open in order
    // after the call returns.
    connect(socket, &QTcpSocket::stateChanged, this, [this, socket] {
        if (socket == m_LinkSocket)
            Post([this] { emit LinkStateChanged(); });
    });

    Log(QStringLiteral("Connecting to %1").arg(m_RemoteTarget));
    // The flag covers connectToHost itself: if connected is emitted during that call,
    // OnLinkConnected posts LinkConnected rather than raising it before Connect returns.
    m_InConnect = true;
    socket->connectToHost(host, port);
    m_InConnect = false;
    // True means only that connecting started; a failure arrives later as ErrorOccurred.
    return true;
}

bool uComm3::ConnectComPort(int32_t portNumber)
{
    SerialLineSettings line;
    QString problem;
    // Line settings are checked before the device is touched, so a bad text fails without opening
    // anything.
    if (!SerialLineSettings::Parse(m_CommSettings, line, problem)) {
        SetError(LinkErrors::BadSettings,
                 QStringLiteral("The COM settings '%1' are not usable: %2").arg(m_CommSettings, problem));
        return false;
    }
    const QString device = ComPortDevicePath(portNumber);
    auto* port = new QSerialPort(device, this);
    port->setBaudRate(line.BaudRate);
    port->setDataBits(static_cast<QSerialPort::DataBits>(line.DataBits));
    // Parity letters other than e, o, m and s, n included, select no parity.
    switch (line.Parity) {
    case 'e': port->setParity(QSerialPort::EvenParity); break;
    case 'o': port->setParity(QSerialPort::OddParity); break;
    case 'm': port->setParity(QSerialPort::MarkParity); break;
    case 's': port->setParity(QSerialPort::SpaceParity); break;
    default: port->setParity(QSerialPort::NoParity); break;
    }
    // StopBitsTimesTwo 4 selects two stop bits, 3 one and a half, any other value one.
    port->setStopBits(line.StopBitsTimesTwo == 4       ? QSerialPort::TwoStop
                          : line.StopBitsTimesTwo == 3 ? QSerialPort::OneAndHalfStop
                                                       : QSerialPort::OneStop);
    // RTS alone and RTS with XON/XOFF both start as hardware flow control; the software part of
    // the latter is added after opening.
    switch (m_Handshaking) {
    case comXOnXOff: port->setFlowControl(QSerialPort::SoftwareControl); break;
    case comRTS:
    case comRTSXOnXOff: port->setFlowControl(QSerialPort::HardwareControl); break;
    default: port->setFlowControl(QSerialPort::NoFlowControl); break;
    }
    if (!port->open(QIODevice::ReadWrite)) {
        SetError(LinkErrors::FromSerialError(port->error()),
                 QStringLiteral("COM%1 (%2): %3").arg(portNumber).arg(device, port->errorString()));
        Log(QStringLiteral("Opening COM%1 failed: %2").arg(portNumber).arg(port->errorString()), 0);
        // The port never became current, so it is deleted directly and no event is raised.
        delete port;
        return false;
    }
    if (m_Handshaking == comRTSXOnXOff) {
        QString problem;
        // Needs the open descriptor, so it runs after open; a failure here closes and deletes the
        // port just as a failed open does.
        if (!AddSoftwareFlowControl(static_cast<int>(port->handle()), &problem)) {
            SetError(LinkErrors::BadSettings,
                     QStringLiteral("COM%1 (%2): XON/XOFF beside RTS/CTS cannot be set: %3")
                         .arg(portNumber)
                         .arg(device, problem));
            Log(QStringLiteral("Opening COM%1 failed: %2").arg(portNumber).arg(problem), 0);
            port->close();
            delete port;
            return false;
        }
    }
    m_LinkPort = port;
    m_LinkComNumber = portNumber;
    m_LinkDecoder = std::make_unique<LinkDecoder>();
    // A COM port is open as soon as open succeeds, unlike a TCP link.
    m_LinkOpen = true;

    connect(port, &QSerialPort::readyRead, this, [this, port] {
        if (port == m_LinkPort)
            OnLinkReadyRead();
    });
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        // NoError and TimeoutError raise nothing.
        if (port != m_LinkPort || error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
            return;
        const int32_t number = LinkErrors::FromSerialError(error);
        const QString text = port->errorString();
        Log(QStringLiteral("COM%1 error: %2").arg(m_LinkComNumber).arg(text), 0);
        Post([this, number, text] { emit ErrorOccurred(number, text, RefComPort); });
        // Only ResourceError closes the link; other errors are reported and the port stays open.
        if (error == QSerialPort::ResourceError)
            OnLinkLost();
    });

    Log(QStringLiteral("COM%1 opened on %2").arg(portNumber).arg(device));
    // Both events are posted, so they arrive after Connect returns, LinkConnected first.
    Post([this] { emit LinkConnected(); });
    Post([this] { emit LinkStateChanged(); });
    return true;
}

void uComm3::OnLinkConnected()
{
    // Marking the link open here is what lets a later close raise LinkClosed.
    m_LinkOpen = true;
    SetLineSocketOptions(*m_LinkSocket);
    Log(QStringLiteral("Client link to %1 connected").arg(m_RemoteTarget));
    // Inside Connect the event is posted so it cannot arrive before Connect returns; from the
    // socket's own event it is raised straight away.
    if (m_InConnect)
        Post([this] { emit LinkConnected(); });
    else
        emit LinkConnected();
}

void uComm3::OnLinkReadyRead()
{
    // The client link and the COM port are never both set, so whichever exists is read.
    QIODevice* device = m_LinkSocket ? static_cast<QIODevice*>(m_LinkSocket) : m_LinkPort;
    // CloseLink resets the decoder, so a signal arriving after a close returns here.
    if (!device || !m_LinkDecoder)
        return;
    // What the device holds, no more: readAll() asks the socket for more
    // after that, which costs tens of microseconds on every line from the
    // master.
    const QString text = m_LinkDecoder->decoder(device->read(device->bytesAvailable()));
    if (text.isEmpty())
        return;
    // Reference 2 for a TCP link, 1 for a COM port.
    const int32_t reference = m_LinkSocket ? RefClientLink : RefComPort;
    if (m_DebugLevel >= 10)
        Log(QStringLiteral("Data from link %1: ").arg(reference) + CommLogLine::FileText(text), 10);
    emit DataReceived(text, reference);
}

void uComm3::OnLinkLost()
{
    Log(QStringLiteral("Link closed"));
    // LinkClosed is raised only if the link had opened.
    CloseLink(m_LinkOpen);
}

void uComm3::CloseLink(bool raiseClosed)
{
    // Taken first so LinkStateChanged is posted only when there was a link to close.
    const bool hadLink = m_LinkSocket || m_LinkPort;
    if (QTcpSocket* socket = m_LinkSocket) {
        // The member is cleared before the object is disconnected and retired, so any handler run
        // during the close no longer sees it as current.
        m_LinkSocket = nullptr;
        socket->disconnect(this);
        RetireSocket(socket);
    }
    if (QSerialPort* port = m_LinkPort) {
        m_LinkPort = nullptr;
        port->disconnect(this);
        port->close();
        port->deleteLater();
    }
    m_LinkComNumber = 0;
    m_LinkOpen = false;
    m_LinkDecoder.reset();
    // Both events are posted, never raised here, so a caller looping over its links may close one
    // and carry on.
    if (raiseClosed)
        Post([this] { emit LinkClosed(); });
    if (hadLink)
        Post([this] { emit LinkStateChanged(); });
}

void uComm3::Disconnect()
{
    if (m_LinkSocket || m_LinkPort)
        CloseLink(m_LinkOpen);
}

bool uComm3::Active() const
{
    // A socket counts as active while looking up, connecting or connected; a COM port is either
    // open or not, so Active and Connected agree for it.
    if (m_LinkSocket)
        return m_LinkSocket->state() != QAbstractSocket::UnconnectedState;
    return m_LinkPort && m_LinkPort->isOpen();
}

bool uComm3::Connected() const
{
    if (m_LinkSocket)
        return m_LinkSocket->state() == QAbstractSocket::ConnectedState;
    return m_LinkPort && m_LinkPort->isOpen();
}

QString uComm3::RemoteAddress() const
{
    if (m_LinkSocket && m_LinkSocket->state() == QAbstractSocket::ConnectedState)
        return PeerAddressText(m_LinkSocket->peerAddress());
    // A COM port is named by ComPortValueName of its number.
    if (m_LinkPort && m_LinkPort->isOpen())
        return ComPortValueName(m_LinkComNumber);
    return QString();
}

// --- sending and closing --------------------------------------------------

void uComm3::Send(const QString& data)
{
    // Goes to whichever single link exists; with neither, nothing is sent.
    if (m_LinkSocket)
        SendTo(data, RefClientLink);
    else if (m_LinkPort)
        SendTo(data, RefComPort);
}

void uComm3::Send(const QString& data, int32_t destination, int32_t exceptReference)
{
    // A single destination goes straight to SendTo, which ignores references that name nothing
    // open.
    if (destination != RefAll) {
        SendTo(data, destination);
        return;
    }
    // The list is taken first: nothing a send does may change whom it reaches.
    std::vector<int32_t> references;
    if (m_LinkPort)
        references.push_back(RefComPort);
    if (m_LinkSocket)
        references.push_back(RefClientLink);
    // Incoming references are Index + 2; closed entries awaiting their ConnectionClosed are left
    // out.
    for (const auto& entry : m_Incoming) {
        if (entry.second->open)
            references.push_back(entry.first + 2);
    }
    for (const int32_t reference : references) {
        // exceptReference only removes a match; 0 or an unused reference leaves everyone in the
        // list.
        if (reference != exceptReference)
            SendTo(data, reference);
    }
}

void uComm3::SendTo(const QString& data, int32_t reference)
{
    // References 3 and up are incoming connections, handled by SendToIncoming with Index reference
    // - 2.
    if (reference >= FirstIncomingRef) {
        SendToIncoming(data, reference - 2);
        return;
    }
    // Flushing first keeps order: burst sends to peers made earlier in this event leave before
    // this link's write.
    FlushBurst();
    QIODevice* device = nullptr;
    QTcpSocket* socket = nullptr;
    if (reference == RefComPort) {
        if (m_LinkPort && m_LinkPort->isOpen())
            device = m_LinkPort;
    } else if (reference == RefClientLink) {
        if (m_LinkSocket && m_LinkSocket->state() == QAbstractSocket::ConnectedState)
            socket = m_LinkSocket;
    }
    // A TCP link sends inside the call: a line sent to every split leaves
    // with one write each while the sender loops, not one event each later.
    const qint64 written = socket ? WriteNow(*socket, data.toUtf8()) : device ? device->write(data.toUtf8()) : -1;
    // A failed write, or a link that is not open, ends the send with no DataSent.
    if (written < 0)
        return;
    // Only a TCP link has this limit; a COM port's backlog is not checked.
    if (socket && socket->bytesToWrite() > m_MaxUnsentBytes) {
        // A peer that does not read would make its output grow without end.
        WriteDebug(QStringLiteral("uComm3: Connection %1 (%2) closed: %3 bytes wait unsent, more than %4")
                       .arg(reference)
                       .arg(PeerAddressText(socket->peerAddress()))
                       .arg(socket->bytesToWrite())
                       .arg(m_MaxUnsentBytes),
                   dbmStandard);
        // Closing here posts LinkClosed if the link had opened; this send gets no DataSent.
        CloseLink(m_LinkOpen);
        return;
    }
    NoteSent(data, reference);
}

void uComm3::SendToIncoming(const QString& data, int32_t index)
{
    const auto it = m_Incoming.find(index);
    // Checked at send time, so a connection closed earlier in the same loop gets nothing.
    if (it == m_Incoming.end() || !it->second->open)
        return;
    // A line sent to every split is encoded once; a long text is not kept.
    constexpr qsizetype kKeptTextSize = 1024;
    QByteArray bytes;
    if (data.size() > kKeptTextSize) {
        bytes = data.toUtf8();
    } else {
        // The isNull test forces an encode while nothing is cached, since a null and an empty
        // QString compare equal.
        if (data != m_LastSentText || m_LastSentText.isNull()) {
            m_LastSentText = data;
            m_LastSentBytes = data.toUtf8();
        }
        bytes = m_LastSentBytes;
    }
    // Outside an event there is nothing to gather into, so the write happens in the call.
    if (!EventBatch::Active()) {
        WriteIncoming({index, bytes, data});
        return;
    }
    // Inside an event the sends to the peers leave together when the event's
    // work is done, ahead of its logging: one loop of writes, not one write
    // between each split's bookkeeping.
    m_Burst.push_back({index, bytes, data});
    // Only the first send of an event defers a flush; FlushBurst clears the flag whoever calls it.
    if (!m_BurstDeferred) {
        m_BurstDeferred = true;
        EventBatch::DeferAhead(this, [this] { FlushBurst(); });
    }
}

void uComm3::FlushBurst()
{
    // Cleared even when empty, so the next gathered send defers a new flush.
    m_BurstDeferred = false;
    if (m_Burst.empty())
        return;
    std::vector<BurstSend> burst;
    // Swapping the list out lets the writes and bookkeeping below reach CloseIncoming or
    // SendToIncoming, which may flush or add to m_Burst, without disturbing this loop.
    burst.swap(m_Burst);
    std::vector<bool> written(burst.size(), false);
    // Every write goes out before any bookkeeping; the results are kept so only written sends are
    // checked and recorded.
    for (size_t i = 0; i < burst.size(); ++i)
        written[i] = m_Peers->Write(burst[i].Index, burst[i].Bytes) >= 0;
    for (size_t i = 0; i < burst.size(); ++i) {
        if (written[i])
            AfterIncomingWrite(burst[i]);
    }
    // The next event's sends go into the room this one's took.
    if (m_Burst.empty()) {
        // Done only if nothing was gathered meanwhile, so sends added during the loop are never
        // overwritten.
        burst.clear();
        m_Burst.swap(burst);
    }
}

void uComm3::WriteIncoming(const BurstSend& send)
{
    // A failed write gets no DataSent and no backlog check.
    if (m_Peers->Write(send.Index, send.Bytes) >= 0)
        AfterIncomingWrite(send);
}

void uComm3::AfterIncomingWrite(const BurstSend& send)
{
    const auto it = m_Incoming.find(send.Index);
    // Checked again because an earlier send in the same burst may have closed this connection for
    // its backlog.
    if (it == m_Incoming.end() || !it->second->open)
        return;
    const qint64 unsent = m_Peers->Unsent(send.Index);
    // With the default limit of 8 MiB, a peer holding 9 MiB unsent is aborted and its
    // ConnectionClosed posted.
    if (unsent > m_MaxUnsentBytes) {
        // A peer that does not read would make its output grow without end.
        WriteDebug(QStringLiteral("uComm3: Connection %1 (%2) closed: %3 bytes wait unsent, more than %4")
                       .arg(send.Index + 2)
                       .arg(it->second->peer)
                       .arg(unsent)
                       .arg(m_MaxUnsentBytes),
                   dbmStandard);
        CloseIncoming(send.Index, false);
        return;
    }
    // DataSent names reference Index + 2.
    NoteSent(send.Text, send.Index + 2);
}

void uComm3::NoteSent(const QString& data, int32_t reference)
{
    // Sends in a row share one queued event for their DataSent: each queued
    // event wakes the event loop with a system call of its own.
    if (!m_OpenSentBatch) {
        // The batch is shared with the queued lambda, which raises every DataSent gathered before
        // it runs: three sends in a row give one queued event raising three DataSent in send
        // order.
        auto batch = std::make_shared<SentBatch>();
        m_OpenSentBatch = batch;
        // PostInOrder, not Post, so queuing this batch does not itself close it.
        PostInOrder([this, batch] {
            // Only the batch still open is released; if Post already reset it and a newer batch
            // began, that one is kept.
            if (m_OpenSentBatch == batch)
                m_OpenSentBatch.reset();
            for (const auto& [text, to] : *batch)
                emit DataSent(text, to);
        });
    }
    m_OpenSentBatch->emplace_back(data, reference);
}

void uComm3::CloseConnection(int32_t reference)
{
    // Incoming connections get a graceful close through Retire; a link reference closes only when
    // a link of that kind exists.
    if (reference >= FirstIncomingRef) {
        Log(QStringLiteral("Closing connection %1").arg(reference - 2));
        CloseIncoming(reference - 2, true);
    } else if (reference == RefClientLink) {
        if (m_LinkSocket)
            CloseLink(m_LinkOpen);
    } else if (reference == RefComPort) {
        if (m_LinkPort)
            CloseLink(m_LinkOpen);
    }
}

void uComm3::Shutdown()
{
    // Pending burst writes still go out before the sockets they target are aborted.
    FlushBurst();
    // Events already queued belong to links that no longer exist.
    ++m_Epoch;
    // Cleared so a send after Shutdown starts a new batch in the new epoch.
    m_OpenSentBatch.reset();
    if (m_Server) {
        // Shutdown may be called from inside one of the server's own events.
        m_Server->disconnect(this);
        m_Server->close();
        m_Server->deleteLater();
        m_Server = nullptr;
        m_ListenPort = -1;
    }
    // The client socket is aborted directly, not retired, and no LinkClosed is posted.
    if (m_LinkSocket) {
        m_LinkSocket->disconnect(this);
        m_LinkSocket->abort();
        m_LinkSocket->deleteLater();
        m_LinkSocket = nullptr;
    }
    if (m_LinkPort) {
        m_LinkPort->disconnect(this);
        m_LinkPort->close();
        m_LinkPort->deleteLater();
        m_LinkPort = nullptr;
    }
    m_LinkOpen = false;
    m_LinkComNumber = 0;
    m_LinkDecoder.reset();
    // Incoming connections are aborted and their entries dropped without ConnectionClosed, so
    // Indexes start again at 1.
    m_Peers->AbortAll();
    m_Incoming.clear();
}

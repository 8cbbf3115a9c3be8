/*
 * Manages one object's text links: a listening TCP server whose accepted connections are numbered
 * from 1, and a single outgoing link that is a TCP client or a COM port, chosen by the form of the
 * remote target. Incoming bytes are decoded as UTF-8 per link and reported through DataReceived
 * with a reference: RefComPort, RefClientLink, or the connection number plus 2. Most notifications
 * go through queued calls tagged with an epoch, so they arrive after the calling method returns
 * and are dropped once Shutdown runs. Sends write at once, and their DataSent signals are gathered
 * into one queued event.
 */
#include "uComm3.h"

#include "ComPortDevice.h"
#include "DebugLog.h"
#include "LinkErrors.h"
#include "PeerAddress.h"
#include "RetireSocket.h"
#include "SerialLineSettings.h"
#include "SocketWriteNow.h"

#include <QSerialPort>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace {

// Empty text returns false; only a text made wholly of digits selects a COM port in Connect.
bool IsAllDigits(const QString &text)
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
bool SplitTarget(const QString &target, QString &host, quint16 &port)
{
    // Examples: "[::1]:23" gives host "::1" and port 23, and "pc:8080" splits at the last colon. A
    // bracket without "]:" right after it, a port of 0 or above 65535, text after the port number,
    // or an empty host all return false.
    QString portText;
    if (target.startsWith(QLatin1Char('['))) {
        const int close = target.indexOf(QLatin1Char(']'));
        if (close < 0 || close + 1 >= target.size() || target.at(close + 1) != QLatin1Char(':'))
            return false;
        host = target.mid(1, close - 1);
        portText = target.mid(close + 2);
    } else {
        const int colon = target.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
        host = target.left(colon).trimmed();
        portText = target.mid(colon + 1);
    }
    bool ok = false;
    const int value = portText.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 65535 || host.isEmpty())
        return false;
    port = static_cast<quint16>(value);
    return true;
}

} // namespace

// One accepted connection. After a close the entry stays in mIncoming with open false until the
// queued removal erases it. The decoder keeps a partly received UTF-8 sequence for the next read.
struct uComm3::Incoming
{
    QTcpSocket *socket = nullptr; // null once this side let go of it
    QStringDecoder decoder{QStringDecoder::Utf8};
    QString peer;
    bool open = true;
};

// Lives only as long as the outgoing link; CloseLink drops it, along with any half-received
// character.
struct uComm3::LinkDecoder
{
    QStringDecoder decoder{QStringDecoder::Utf8};
};

uComm3::uComm3(QObject *parent)
    : QObject(parent)
{
}

uComm3::~uComm3()
{
    Shutdown();
}

// Used for signals that listeners must see after the current call has returned, in posting order.
void uComm3::Post(std::function<void()> fn)
{
    // A later send must not overtake this event with its DataSent.
    mOpenSentBatch.reset();
    PostInOrder(std::move(fn));
}

// The epoch is read now and compared when the call runs, so a Shutdown in between silences it.
// Sends post through here directly so that their batch event does not close the batch it carries.
void uComm3::PostInOrder(std::function<void()> fn)
{
    const uint64_t epoch = mEpoch;
    QMetaObject::invokeMethod(
        this,
        [this, epoch, fn = std::move(fn)] {
            if (epoch == mEpoch)
                fn();
        },
        Qt::QueuedConnection);
}

void uComm3::SetError(int32_t number, const QString &text)
{
    mLastErrorNumber = number;
    mLastErrorText = text;
}

// Data contents are logged only at level 10 and above, while failures pass 0.
void uComm3::Log(const QString &message, int32_t minLevel) const
{
    if (mDebugLevel >= minLevel)
        WriteDebug(QStringLiteral("uComm3: ") + message, dbmStandard);
}

// --- listening port -----------------------------------------------------

bool uComm3::Listen()
{
    // Clears the last error so a true return leaves none behind.
    SetError(0, QString());
    QHostAddress address;
    if (!ParseBindAddress(mBindAddress, address)) {
        SetError(LinkErrors::BadSettings,
                 QStringLiteral("The bind address '%1' is not a numeric address").arg(mBindAddress));
        return false;
    }
    if (mLocalPort < 0 || mLocalPort > 65535) {
        SetError(LinkErrors::BadSettings, QStringLiteral("The port %1 is not 0 to 65535").arg(mLocalPort));
        return false;
    }
    // Nothing restarts when the server already listens on this address and port. Comparing with
    // serverPort also covers a port of 0: after the system picked 50123, setting mLocalPort to
    // 50123 keeps the running server.
    if (mServer && mServer->isListening() && mListenAddress == address
        && (mLocalPort == mListenPort || mLocalPort == mServer->serverPort()))
        return true;

    // Read before the old server goes, so only a real change is announced. A failed restart posts
    // false, a first success posts true, and a move to a new port posts nothing.
    const bool wasListening = Listening();
    if (mServer) {
        // Disconnected before closing, so no signal from the old server reaches this object while
        // it is being torn down.
        mServer->disconnect(this);
        mServer->close();
        mServer->deleteLater();
        mServer = nullptr;
    }
    auto *server = new QTcpServer(this);
    if (!server->listen(address, static_cast<quint16>(mLocalPort))) {
        SetError(LinkErrors::FromSocketError(server->serverError()), server->errorString());
        Log(QStringLiteral("Listen on port %1 failed: %2").arg(mLocalPort).arg(server->errorString()), 0);
        // The failed server was never connected to anything, so it can be freed at once.
        delete server;
        if (wasListening)
            Post([this] { emit ListenStateChanged(false); });
        return false;
    }
    mServer = server;
    mListenAddress = address;
    mListenPort = mLocalPort;
    connect(server, &QTcpServer::newConnection, this, &uComm3::OnNewConnection);
    connect(server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        if (mServer)
            emit ErrorOccurred(LinkErrors::FromSocketError(error), mServer->errorString(), 0);
    });
    Log(QStringLiteral("Listening on port %1").arg(server->serverPort()));
    if (!wasListening)
        Post([this] { emit ListenStateChanged(true); });
    return true;
}

// A server that had already stopped listening is removed without a ListenStateChanged.
void uComm3::StopListening()
{
    if (!mServer)
        return;
    const bool wasListening = mServer->isListening();
    mServer->disconnect(this);
    mServer->close();
    mServer->deleteLater();
    mServer = nullptr;
    mListenPort = -1;
    if (wasListening) {
        Log(QStringLiteral("Stopped listening"));
        Post([this] { emit ListenStateChanged(false); });
    }
}

bool uComm3::Listening() const
{
    return mServer && mServer->isListening();
}

// Gives the port actually bound, which differs from mLocalPort when mLocalPort is 0.
int32_t uComm3::ListeningPort() const
{
    return Listening() ? mServer->serverPort() : 0;
}

// Walks the keys in order and returns the first number with no match: connections 1, 2 and 4 give
// 3, and no connections give 1. Closed entries still hold their number until their removal runs.
int32_t uComm3::FreeIndex() const
{
    int32_t index = 1;
    for (const auto &entry : mIncoming) {
        if (entry.first != index)
            break;
        ++index;
    }
    return index;
}

void uComm3::OnNewConnection()
{
    // Drains every pending connection in one call; a refused connection is aborted and the loop
    // goes on to the next.
    while (mServer && mServer->hasPendingConnections()) {
        QTcpSocket *socket = mServer->nextPendingConnection();
        if (!socket)
            break;
        // The listening socket may go before its connections do.
        socket->setParent(this);
        const QHostAddress peerAddress = socket->peerAddress();
        const QString peer = PeerAddressText(peerAddress);
        if (!IsPeerAllowed(peerAddress, mAllowedPeers)) {
            WriteDebug(QStringLiteral("uComm3: Connection from %1 refused: not in the allowed peer list").arg(peer),
                       dbmStandard);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        SetLineSocketOptions(*socket);

        const int32_t index = FreeIndex();
        auto entry = std::make_unique<Incoming>();
        entry->socket = socket;
        entry->peer = peer;
        mIncoming[index] = std::move(entry);

        // The checks drop signals that arrive after this connection closed or after its number
        // passed to a new socket.
        connect(socket, &QTcpSocket::readyRead, this, [this, index, socket] {
            auto it = mIncoming.find(index);
            if (it != mIncoming.end() && it->second->open && it->second->socket == socket)
                OnIncomingReadyRead(index);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, index, socket] {
            auto it = mIncoming.find(index);
            if (it != mIncoming.end() && it->second->open && it->second->socket == socket)
                OnIncomingDisconnected(index);
        });

        Log(QStringLiteral("Connection %1 accepted from %2").arg(index).arg(peer));
        // Emitted directly, before the next pending connection is taken.
        emit ConnectionAccepted(index, peer);
    }
}

// A read that holds only part of a multi-byte character decodes to nothing and is not reported.
// Connection 1 reports as reference 3.
void uComm3::OnIncomingReadyRead(int32_t index)
{
    Incoming &entry = *mIncoming.at(index);
    const QByteArray bytes = entry.socket->readAll();
    const QString text = entry.decoder(bytes);
    if (text.isEmpty())
        return;
    Log(QStringLiteral("Data from connection %1: %2").arg(index).arg(text), 10);
    emit DataReceived(text, index + 2);
}

void uComm3::OnIncomingDisconnected(int32_t index)
{
    Log(QStringLiteral("Connection %1 closed by the peer").arg(index));
    CloseIncoming(index, false);
}

// Either way the entry stays with open false, so ConnectionCount and the senders skip it and a
// second close of the same number returns at once.
void uComm3::CloseIncoming(int32_t index, bool graceful)
{
    auto it = mIncoming.find(index);
    if (it == mIncoming.end() || !it->second->open)
        return;
    Incoming &entry = *it->second;
    entry.open = false;
    QTcpSocket *socket = entry.socket;
    entry.socket = nullptr;
    if (socket) {
        socket->disconnect(this);
        if (graceful) {
            RetireSocket(socket);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    // The number stays taken until the close is announced, so the caller's
    // slot is reset before a new connection can be given the same number.
    Post([this, index] {
        // Returns quietly if the entry is gone or open again by the time this runs.
        auto found = mIncoming.find(index);
        if (found == mIncoming.end() || found->second->open)
            return;
        mIncoming.erase(found);
        emit ConnectionClosed(index);
    });
}

// Only open entries count, and the result is capped at 32767 to fit the 16-bit return.
int16_t uComm3::ConnectionCount() const
{
    int count = 0;
    for (const auto &entry : mIncoming) {
        if (entry.second->open)
            ++count;
    }
    return static_cast<int16_t>(std::min(count, 32767));
}

// --- client link and COM port ---------------------------------------------

bool uComm3::Connect()
{
    // Any existing link is closed first, and LinkClosed is posted for it only if it had opened.
    SetError(0, QString());
    if (mLinkSocket || mLinkPort)
        CloseLink(mLinkOpen);

    const QString target = mRemoteTarget.trimmed();
    if (target.isEmpty()) {
        SetError(LinkErrors::BadSettings, QStringLiteral("No remote target is set"));
        return false;
    }
    // A target of digits only picks a COM port: "3" opens COM port 3 and "0" is refused. Anything
    // else must be host:port.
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

// Returns true once the connection has been started, not made. The outcome arrives later through
// the socket signals below, and mLinkOpen stays false until the socket connects.
bool uComm3::ConnectTcp()
{
    QString host;
    quint16 port = 0;
    if (!SplitTarget(mRemoteTarget.trimmed(), host, port)) {
        SetError(LinkErrors::BadSettings,
                 QStringLiteral("The remote target '%1' is not a host, a colon and a port").arg(mRemoteTarget));
        return false;
    }
    auto *socket = new QTcpSocket(this);
    mLinkSocket = socket;
    mLinkDecoder = std::make_unique<LinkDecoder>();
    mLinkOpen = false;

    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (socket == mLinkSocket)
            OnLinkConnected();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket == mLinkSocket)
            OnLinkReadyRead();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket == mLinkSocket)
            OnLinkLost();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (socket != mLinkSocket)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            // The far end closed: not an error; LinkClosed follows.
            return;
        }
        const int32_t number = LinkErrors::FromSocketError(error);
        const QString text = socket->errorString();
        Log(QStringLiteral("Client link error: %1").arg(text), 0);
        Post([this, number, text] { emit ErrorOccurred(number, text, RefClientLink); });
        // A link that never opened, or one that broke, is finished.
        if (socket->state() != QAbstractSocket::ConnectedState)
            OnLinkLost();
    });
    connect(socket, &QTcpSocket::stateChanged, this, [this, socket] {
        if (socket == mLinkSocket)
            Post([this] { emit LinkStateChanged(); });
    });

    Log(QStringLiteral("Connecting to %1").arg(mRemoteTarget));
    // mInConnect marks that Connect is still on the stack, so a connected signal raised inside
    // connectToHost is posted instead of emitted before Connect returns.
    mInConnect = true;
    socket->connectToHost(host, port);
    mInConnect = false;
    return true;
}

bool uComm3::ConnectComPort(int32_t portNumber)
{
    SerialLineSettings line;
    QString problem;
    // Parse fills line and the reason for any failure; the settings are checked before any device
    // is created.
    if (!SerialLineSettings::Parse(mCommSettings, line, problem)) {
        SetError(LinkErrors::BadSettings,
                 QStringLiteral("The COM settings '%1' are not usable: %2").arg(mCommSettings, problem));
        return false;
    }
    const QString device = ComPortDevicePath(portNumber);
    auto *port = new QSerialPort(device, this);
    port->setBaudRate(line.BaudRate);
    port->setDataBits(static_cast<QSerialPort::DataBits>(line.DataBits));
    switch (line.Parity) {
    case 'e': port->setParity(QSerialPort::EvenParity); break;
    case 'o': port->setParity(QSerialPort::OddParity); break;
    case 'm': port->setParity(QSerialPort::MarkParity); break;
    case 's': port->setParity(QSerialPort::SpaceParity); break;
    default: port->setParity(QSerialPort::NoParity); break;
    }
    // StopBitsTimesTwo holds twice the stop bits: 4 gives two, 3 gives one and a half, and any
    // other value gives one.
    port->setStopBits(line.StopBitsTimesTwo == 4   ? QSerialPort::TwoStop
                      : line.StopBitsTimesTwo == 3 ? QSerialPort::OneAndHalfStop
                                                   : QSerialPort::OneStop);
    // comRTS and comRTSXOnXOff both map to hardware flow control; any unlisted value means none.
    switch (mHandshaking) {
    case comXOnXOff: port->setFlowControl(QSerialPort::SoftwareControl); break;
    case comRTS:
    case comRTSXOnXOff: port->setFlowControl(QSerialPort::HardwareControl); break;
    default: port->setFlowControl(QSerialPort::NoFlowControl); break;
    }
    if (!port->open(QIODevice::ReadWrite)) {
        SetError(LinkErrors::FromSerialError(port->error()),
                 QStringLiteral("COM%1 (%2): %3").arg(portNumber).arg(device, port->errorString()));
        Log(QStringLiteral("Opening COM%1 failed: %2").arg(portNumber).arg(port->errorString()), 0);
        delete port;
        return false;
    }
    // Unlike a TCP link, a COM port counts as open at once. LinkConnected is posted because the
    // caller is still inside Connect.
    mLinkPort = port;
    mLinkComNumber = portNumber;
    mLinkDecoder = std::make_unique<LinkDecoder>();
    mLinkOpen = true;

    connect(port, &QSerialPort::readyRead, this, [this, port] {
        if (port == mLinkPort)
            OnLinkReadyRead();
    });
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        // NoError and TimeoutError are not reported; of the rest, only ResourceError also ends the
        // link.
        if (port != mLinkPort || error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
            return;
        const int32_t number = LinkErrors::FromSerialError(error);
        const QString text = port->errorString();
        Log(QStringLiteral("COM%1 error: %2").arg(mLinkComNumber).arg(text), 0);
        Post([this, number, text] { emit ErrorOccurred(number, text, RefComPort); });
        if (error == QSerialPort::ResourceError)
            OnLinkLost();
    });

    Log(QStringLiteral("COM%1 opened on %2").arg(portNumber).arg(device));
    Post([this] { emit LinkConnected(); });
    Post([this] { emit LinkStateChanged(); });
    return true;
}

void uComm3::OnLinkConnected()
{
    mLinkOpen = true;
    SetLineSocketOptions(*mLinkSocket);
    Log(QStringLiteral("Client link to %1 connected").arg(mRemoteTarget));
    // Emitted directly when it comes from a later socket signal, and posted when reached during
    // connectToHost.
    if (mInConnect)
        Post([this] { emit LinkConnected(); });
    else
        emit LinkConnected();
}

void uComm3::OnLinkReadyRead()
{
    // Reads the socket when there is one and otherwise the COM port; after CloseLink there is
    // neither.
    QIODevice *device = mLinkSocket ? static_cast<QIODevice *>(mLinkSocket) : mLinkPort;
    if (!device || !mLinkDecoder)
        return;
    const QString text = mLinkDecoder->decoder(device->readAll());
    if (text.isEmpty())
        return;
    const int32_t reference = mLinkSocket ? RefClientLink : RefComPort;
    Log(QStringLiteral("Data from link %1: %2").arg(reference).arg(text), 10);
    emit DataReceived(text, reference);
}

void uComm3::OnLinkLost()
{
    Log(QStringLiteral("Link closed"));
    CloseLink(mLinkOpen);
}

// hadLink is read before the pointers are cleared. Every call here passes mLinkOpen as
// raiseClosed, so a connect that failed before opening posts only LinkStateChanged and never
// LinkClosed.
void uComm3::CloseLink(bool raiseClosed)
{
    const bool hadLink = mLinkSocket || mLinkPort;
    if (QTcpSocket *socket = mLinkSocket) {
        mLinkSocket = nullptr;
        socket->disconnect(this);
        RetireSocket(socket);
    }
    if (QSerialPort *port = mLinkPort) {
        mLinkPort = nullptr;
        port->disconnect(this);
        port->close();
        port->deleteLater();
    }
    mLinkComNumber = 0;
    mLinkOpen = false;
    // Dropping the decoder discards any partial character left from the closed link.
    mLinkDecoder.reset();
    if (raiseClosed)
        Post([this] { emit LinkClosed(); });
    if (hadLink)
        Post([this] { emit LinkStateChanged(); });
}

void uComm3::Disconnect()
{
    if (mLinkSocket || mLinkPort)
        CloseLink(mLinkOpen);
}

// Active also covers a socket that is still looking up or connecting, while Connected needs
// ConnectedState. A COM port counts as both once open.
bool uComm3::Active() const
{
    if (mLinkSocket)
        return mLinkSocket->state() != QAbstractSocket::UnconnectedState;
    return mLinkPort && mLinkPort->isOpen();
}

bool uComm3::Connected() const
{
    if (mLinkSocket)
        return mLinkSocket->state() == QAbstractSocket::ConnectedState;
    return mLinkPort && mLinkPort->isOpen();
}

// Empty while a TCP link is still connecting and after any link closes.
QString uComm3::RemoteAddress() const
{
    if (mLinkSocket && mLinkSocket->state() == QAbstractSocket::ConnectedState)
        return PeerAddressText(mLinkSocket->peerAddress());
    if (mLinkPort && mLinkPort->isOpen())
        return ComPortValueName(mLinkComNumber);
    return QString();
}

// --- sending and closing --------------------------------------------------

void uComm3::Send(const QString &data)
{
    // Goes to the one outgoing link; with no link, nothing is sent and no DataSent follows.
    if (mLinkSocket)
        SendTo(data, RefClientLink);
    else if (mLinkPort)
        SendTo(data, RefComPort);
}

void uComm3::Send(const QString &data, int32_t destination, int32_t exceptReference)
{
    // Example: with a COM port open and connections 1 and 2 open, RefAll with exceptReference 3
    // sends to RefComPort and to reference 4 only.
    if (destination != RefAll) {
        SendTo(data, destination);
        return;
    }
    // The list is taken first: nothing a send does may change whom it reaches.
    std::vector<int32_t> references;
    if (mLinkPort)
        references.push_back(RefComPort);
    if (mLinkSocket)
        references.push_back(RefClientLink);
    for (const auto &entry : mIncoming) {
        if (entry.second->open)
            references.push_back(entry.first + 2);
    }
    for (const int32_t reference : references) {
        if (reference != exceptReference)
            SendTo(data, reference);
    }
}

// A reference that names no open target returns without writing and without a DataSent.
void uComm3::SendTo(const QString &data, int32_t reference)
{
    QIODevice *device = nullptr;
    QTcpSocket *socket = nullptr;
    if (reference == RefComPort) {
        if (mLinkPort && mLinkPort->isOpen())
            device = mLinkPort;
    } else if (reference == RefClientLink) {
        if (mLinkSocket && mLinkSocket->state() == QAbstractSocket::ConnectedState)
            socket = mLinkSocket;
    } else if (reference >= FirstIncomingRef) {
        // References from FirstIncomingRef upward map back to connection numbers by subtracting 2.
        auto it = mIncoming.find(reference - 2);
        if (it != mIncoming.end() && it->second->open && it->second->socket
            && it->second->socket->state() == QAbstractSocket::ConnectedState)
            socket = it->second->socket;
    }
    // A TCP link sends inside the call: a line sent to every split leaves
    // with one write each while the sender loops, not one event each later.
    const qint64 written = socket ? WriteNow(*socket, data.toUtf8()) : device ? device->write(data.toUtf8()) : -1;
    if (written < 0)
        return;
    // Sends in a row share one queued event for their DataSent: each queued
    // event wakes the event loop with a system call of its own.
    if (!mOpenSentBatch) {
        // Example: Send A then Send B gives one event that emits DataSent for A and then for B.
        // Send A, Post(X), Send B gives A's event, then X, then a new event for B, because Post
        // closed the first batch.
        auto batch = std::make_shared<SentBatch>();
        mOpenSentBatch = batch;
        PostInOrder([this, batch] {
            // The batch is closed only if it is still the open one, so this event cannot close a
            // batch started after it.
            if (mOpenSentBatch == batch)
                mOpenSentBatch.reset();
            for (const auto &[text, to] : *batch)
                emit DataSent(text, to);
        });
    }
    mOpenSentBatch->emplace_back(data, reference);
}

// Incoming connections close gracefully. The client link or COM port closes only if that kind of
// link is the current one.
void uComm3::CloseConnection(int32_t reference)
{
    if (reference >= FirstIncomingRef) {
        Log(QStringLiteral("Closing connection %1").arg(reference - 2));
        CloseIncoming(reference - 2, true);
    } else if (reference == RefClientLink) {
        if (mLinkSocket)
            CloseLink(mLinkOpen);
    } else if (reference == RefComPort) {
        if (mLinkPort)
            CloseLink(mLinkOpen);
    }
}

// Emits nothing: incoming entries are cleared at once, and their pending ConnectionClosed calls
// are dropped by the epoch change. Every socket is aborted rather than retired and freed later.
void uComm3::Shutdown()
{
    // Events already queued belong to links that no longer exist.
    ++mEpoch;
    mOpenSentBatch.reset();
    if (mServer) {
        // Shutdown may be called from inside one of the server's own events.
        mServer->disconnect(this);
        mServer->close();
        mServer->deleteLater();
        mServer = nullptr;
        mListenPort = -1;
    }
    if (mLinkSocket) {
        mLinkSocket->disconnect(this);
        mLinkSocket->abort();
        mLinkSocket->deleteLater();
        mLinkSocket = nullptr;
    }
    if (mLinkPort) {
        mLinkPort->disconnect(this);
        mLinkPort->close();
        mLinkPort->deleteLater();
        mLinkPort = nullptr;
    }
    mLinkOpen = false;
    mLinkComNumber = 0;
    mLinkDecoder.reset();
    for (auto &entry : mIncoming) {
        if (QTcpSocket *socket = entry.second->socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    mIncoming.clear();
}

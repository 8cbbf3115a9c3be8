/*
 * Runs a TCP server where one client at a time holds control. Listen opens a QTcpServer.
 * OnNewConnection refuses peers that are not allowed, denies a newcomer while a Holder exists, or
 * else builds the Holder, which ties together the socket, a client object, a grant timer and a
 * line framer. Bytes go from OnHolderReadyRead through the framer, and each complete line goes to
 * HandleLine, which names the client, raises the grant once and dispatches the line. m_Holder is
 * the one piece of shared state, and code re-checks it after each emit because a slot may end
 * control. EndControl detaches the Holder at once and queues the grant and end events.
 */
#include "netmaster/network/links/uNetControlServer.h"

#include "common/DebugLog.h"
#include "netmaster/network/protocol/LineFramer.h"
#include "netmaster/network/links/LinkErrors.h"
#include "netmaster/network/protocol/NetControlLine.h"
#include "netmaster/network/links/PeerAddress.h"
#include "netmaster/network/links/RetireSocket.h"
#include "netmaster/network/links/SocketWriteNow.h"
#include "netmaster/network/links/qdNetControlClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Added after every outgoing line; incoming lines are split by LineFramer, which also takes CR or
// LF alone.
const QByteArray kLineEnd("\r\n");

void Log(const QString& message)
{
    WriteDebug(QStringLiteral("uNetControlServer: ") + message, dbmStandard);
}

} // namespace

// The whole state of the one client holding control; it lives only while m_Holder owns it, and
// EndControl moves it out, so a later client can take control before the queued end events run.
struct uNetControlServer::Holder
{
    QTcpSocket* socket = nullptr;
    qdNetControlClient* client = nullptr;
    QTimer* grantTimer = nullptr;
    LineFramer framer;
    bool announced = false; // NetControlGranted was raised
    bool sawLine = false;   // the first line has come
};

uNetControlServer::uNetControlServer(QObject* parent) : QObject(parent) { }

// Disconnecting the socket first keeps the disconnected signal that abort raises from reaching
// EndControl while this object is being destroyed.
uNetControlServer::~uNetControlServer()
{
    if (m_Server)
        m_Server->disconnect(this);
    if (m_Holder) {
        if (m_Holder->socket) {
            m_Holder->socket->disconnect(this);
            m_Holder->socket->abort();
        }
        if (m_Holder->grantTimer)
            m_Holder->grantTimer->disconnect(this);
    }
}

// Keeps only the first app set; because m_HostApp is a QPointer, it becomes null again if that
// object is destroyed, and a new app is then accepted.
void uNetControlServer::SetHostApp(QObject* app)
{
    if (!m_HostApp)
        m_HostApp = app;
}

// The address and port are checked before the running server is touched, so a bad setting leaves
// the current listening socket in place.
bool uNetControlServer::Listen(int32_t Port)
{
    m_LastErrorNumber = 0;
    m_LastErrorText.clear();
    QHostAddress address;
    if (!ParseBindAddress(m_BindAddress, address)) {
        m_LastErrorNumber = LinkErrors::BadSettings;
        m_LastErrorText = QStringLiteral("The bind address '%1' is not a numeric address").arg(m_BindAddress);
        return false;
    }
    if (Port < 0 || Port > 65535) {
        m_LastErrorNumber = LinkErrors::BadSettings;
        m_LastErrorText = QStringLiteral("The port %1 is not 0 to 65535").arg(Port);
        return false;
    }
    // Covers a repeat of the asked port and a repeat of the port the system chose: after Listen(0)
    // picked 51234, both Listen(0) and Listen(51234) return here at once.
    if (m_Server && m_Server->isListening() && m_ListenAddress == address &&
        (Port == m_ListenPort || Port == m_Server->serverPort()))
        return true;

    // Only the listening socket is replaced; m_Holder and its socket are untouched, and accepted
    // sockets were reparented to this, so deleting the server does not take them.
    if (m_Server) {
        m_Server->disconnect(this);
        m_Server->close();
        m_Server->deleteLater();
        m_Server = nullptr;
        m_ListenPort = -1;
    }
    auto* server = new QTcpServer(this);
    // The old server is already closed here, so if the new port fails, nothing is served.
    if (!server->listen(address, static_cast<quint16>(Port))) {
        m_LastErrorNumber = LinkErrors::FromSocketError(server->serverError());
        m_LastErrorText = server->errorString();
        Log(QStringLiteral("Listen on port %1 failed: %2").arg(Port).arg(m_LastErrorText));
        delete server;
        return false;
    }
    m_Server = server;
    m_ListenAddress = address;
    // Stores the asked port, so 0 stays 0; ListeningPort reads the real port from the server.
    m_ListenPort = Port;
    connect(server, &QTcpServer::newConnection, this, &uNetControlServer::OnNewConnection);
    Log(QStringLiteral("Serving on port %1").arg(server->serverPort()));
    return true;
}

// Closes only the listening socket; a client holding control stays connected until Close.
void uNetControlServer::Stop()
{
    if (!m_Server)
        return;
    m_Server->disconnect(this);
    m_Server->close();
    m_Server->deleteLater();
    m_Server = nullptr;
    m_ListenPort = -1;
    Log(QStringLiteral("Stopped serving"));
}

// Graceful end: the holder's socket goes to RetireSocket instead of being aborted; the events come
// later from the event loop.
void uNetControlServer::Close()
{
    if (m_Holder)
        EndControl(true);
}

// The bits combine: serving with a holder gives 1 | 2 = 3.
int32_t uNetControlServer::ServerState() const
{
    int32_t state = 0;
    if (m_Server && m_Server->isListening())
        state |= StateServing;
    if (m_Holder)
        state |= StateControlled;
    return state;
}

qdNetControlClient* uNetControlServer::CurrentClient() const
{
    return m_Holder ? m_Holder->client : nullptr;
}

int32_t uNetControlServer::ListeningPort() const
{
    return m_Server && m_Server->isListening() ? m_Server->serverPort() : 0;
}

void uNetControlServer::Send(const QString& Text)
{
    if (!m_Holder || !m_Holder->socket || m_Holder->socket->state() != QAbstractSocket::ConnectedState)
        return;
    WriteNow(*m_Holder->socket, Text.toUtf8() + kLineEnd);
}

void uNetControlServer::OnNewConnection()
{
    // Drains every pending connection in one call, since one newConnection signal may stand for
    // several sockets.
    while (m_Server && m_Server->hasPendingConnections()) {
        QTcpSocket* socket = m_Server->nextPendingConnection();
        if (!socket)
            break;
        // The listening socket may go before its clients do.
        socket->setParent(this);
        const QHostAddress peerAddress = socket->peerAddress();
        const QString peer = PeerAddressText(peerAddress);
        // A refused peer gets no reply and no event, and the current holder is not disturbed.
        if (!IsPeerAllowed(peerAddress, m_AllowedPeers)) {
            Log(QStringLiteral("Connection from %1 refused: not in the allowed peer list").arg(peer));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        SetLineSocketOptions(*socket);

        // The client object made here only carries the peer's address in NetControlDenied; it is
        // deleted from the event loop, so slots may use it during the emit but must not keep it.
        if (m_Holder) {
            auto* client = new qdNetControlClient(peer, this);
            socket->write(NetControlDeniedLine(m_Holder->client->ClientAddress()).toUtf8() + kLineEnd);
            RetireSocket(socket);
            Log(QStringLiteral("Control denied to %1: held by %2").arg(peer, m_Holder->client->ClientAddress()));
            emit NetControlDenied(client);
            client->deleteLater();
            continue;
        }

        // The Holder is fully wired before it is stored; once started, the timer raises the grant
        // after GrantWaitMs even if no line comes.
        auto holder = std::make_unique<Holder>();
        holder->socket = socket;
        holder->client = new qdNetControlClient(peer, this);
        holder->framer.SetOverflowNotice(
            [peer](const std::string& text) { Log(peer + QStringLiteral(": ") + QString::fromStdString(text)); });
        holder->grantTimer = new QTimer(this);
        holder->grantTimer->setSingleShot(true);
        holder->grantTimer->setInterval(GrantWaitMs);
        connect(holder->grantTimer, &QTimer::timeout, this, &uNetControlServer::AnnounceGrant);
        connect(socket, &QTcpSocket::readyRead, this, &uNetControlServer::OnHolderReadyRead);
        // The peer going away ends control without grace, and the socket is aborted.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            Log(QStringLiteral("The client holding control disconnected"));
            EndControl(false);
        });
        m_Holder = std::move(holder);
        m_Holder->grantTimer->start();
        Log(QStringLiteral("Control given to %1").arg(peer));
        // A line that came with the connection is not lost.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &uNetControlServer::OnHolderReadyRead, Qt::QueuedConnection);
    }
}

void uNetControlServer::OnHolderReadyRead()
{
    if (!m_Holder || !m_Holder->socket)
        return;
    const Holder* holder = m_Holder.get();
    const QByteArray bytes = m_Holder->socket->readAll();
    // The framer returns every complete line received so far and keeps a partial tail for the next
    // read; "a\r\nb" gives "a" and keeps "b".
    const std::vector<std::string> lines = m_Holder->framer.Push(std::string_view(bytes.constData(), bytes.size()));
    for (const std::string& line : lines) {
        // A handler may end control (Stop, Close): the rest is then not for anyone.
        if (m_Holder.get() != holder)
            return;
        HandleLine(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }
}

// Requires m_Holder to be set; OnHolderReadyRead checks this before each call.
void uNetControlServer::HandleLine(const QString& line)
{
    const Holder* holder = m_Holder.get();
    const bool firstLine = !m_Holder->sawLine;
    m_Holder->sawLine = true;
    const NetControlLine parsed = NetControlLine::Parse(line);

    if (parsed.LineKind == NetControlLine::Kind::Client) {
        // Only the very first line may name the client; a blank Name or Detail keeps the existing
        // value.
        if (firstLine) {
            qdNetControlClient* client = m_Holder->client;
            if (!parsed.Name.trimmed().isEmpty())
                client->m_Name = parsed.Name;
            if (!parsed.Detail.trimmed().isEmpty())
                client->m_Detail = parsed.Detail;
        } else {
            Log(QStringLiteral("+CLIENT ignored: it is taken only as the first line"));
        }
    }
    // Any first line ends the grant wait, so the grant comes before that line's own message; a
    // grant slot may end control, hence the check that follows.
    if (!m_Holder->announced) {
        AnnounceGrant();
        if (m_Holder.get() != holder)
            return;
    }

    switch (parsed.LineKind) {
    case NetControlLine::Kind::Message: emit MessageReceived(line); break;
    case NetControlLine::Kind::StatusQuery: {
        QString status;
        // The handler fills status by reference; with no handler connected it stays empty and is
        // still sent. The reply is written only if the same holder still has a socket.
        emit StatusTextRequested(status);
        if (m_Holder.get() == holder && m_Holder->socket)
            WriteNow(*m_Holder->socket, NetControlStatusLine(status).toUtf8() + kLineEnd);
        break;
    }
    case NetControlLine::Kind::OtherControl: Log(QStringLiteral("Unknown control line ignored: ") + line); break;
    case NetControlLine::Kind::Client:
    case NetControlLine::Kind::Empty: break;
    }
}

// Raised once per holder, by the timer or by the first line, whichever comes first; the announced
// flag stops the other.
void uNetControlServer::AnnounceGrant()
{
    if (!m_Holder || m_Holder->announced)
        return;
    m_Holder->announced = true;
    m_Holder->grantTimer->stop();
    emit NetControlGranted(m_Holder->client);
}

// m_Holder is cleared first, so ServerState and CurrentClient already show no holder, and the
// pointer checks in the read loop stop at once.
void uNetControlServer::EndControl(bool graceful)
{
    if (!m_Holder)
        return;
    std::unique_ptr<Holder> holder = std::move(m_Holder);
    if (holder->socket) {
        holder->socket->disconnect(this);
        if (graceful) {
            RetireSocket(holder->socket);
        } else {
            holder->socket->abort();
            holder->socket->deleteLater();
        }
    }
    // Disconnected before it is stopped, so a timeout already due cannot call AnnounceGrant for a
    // later holder.
    holder->grantTimer->disconnect(this);
    holder->grantTimer->stop();
    holder->grantTimer->deleteLater();

    // Control has ended now; the events follow from the event loop, the grant
    // first when it was still waiting for the client's first line.
    QPointer<qdNetControlClient> client = holder->client;
    // If the client object is gone by the time the queued call runs, the QPointer is null and
    // neither event is raised.
    const bool announced = holder->announced;
    QMetaObject::invokeMethod(
        this,
        [this, client, announced] {
            if (!client)
                return;
            if (!announced)
                emit NetControlGranted(client);
            emit NetControlEnded(client);
            client->deleteLater();
        },
        Qt::QueuedConnection);
}

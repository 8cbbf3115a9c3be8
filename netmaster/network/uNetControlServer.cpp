/*
 * Accepts TCP connections on one listening port and lets at most one client hold control at a
 * time, reading its CR LF framed text lines and raising signals for them. Listen creates the
 * QTcpServer. OnNewConnection drops peers outside the allowed list, sends a denial line to
 * newcomers while a Holder exists, and otherwise builds the Holder that owns the socket, client
 * record, grant timer and line framer. Lines go from OnHolderReadyRead through the framer into
 * HandleLine, which raises NetControlGranted on the first line or when the grant timer fires,
 * whichever comes first. EndControl clears mHolder before anything else and queues the granted and
 * ended signals to the event loop.
 */
#include "uNetControlServer.h"

#include "DebugLog.h"
#include "LineFramer.h"
#include "LinkErrors.h"
#include "NetControlLine.h"
#include "PeerAddress.h"
#include "RetireSocket.h"
#include "SocketWriteNow.h"
#include "qdNetControlClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Every line written to a client gets this ending after its text is encoded as UTF-8.
const QByteArray kLineEnd("\r\n");

void Log(const QString &message)
{
    WriteDebug(QStringLiteral("uNetControlServer: ") + message, dbmStandard);
}

} // namespace

// The state of the one connection holding control. mHolder is non-null exactly while control is
// held, and handlers compare its address before and after emitting a signal to see whether control
// ended during the signal.
struct uNetControlServer::Holder
{
    QTcpSocket *socket = nullptr;
    qdNetControlClient *client = nullptr;
    QTimer *grantTimer = nullptr;
    LineFramer framer;
    bool announced = false; // NetControlGranted was raised
    bool sawLine = false;   // the first line has come
};

uNetControlServer::uNetControlServer(QObject *parent)
    : QObject(parent)
{
}

// Disconnects this object from the server, socket and timer signals so no slot runs during
// destruction. The holder's socket is aborted rather than retired, and no ended signal is queued.
uNetControlServer::~uNetControlServer()
{
    if (mServer)
        mServer->disconnect(this);
    if (mHolder) {
        if (mHolder->socket) {
            mHolder->socket->disconnect(this);
            mHolder->socket->abort();
        }
        if (mHolder->grantTimer)
            mHolder->grantTimer->disconnect(this);
    }
}

// Once a non-null app is stored, later calls leave it unchanged.
void uNetControlServer::SetHostApp(QObject *app)
{
    if (!mHostApp)
        mHostApp = app;
}

// Both error fields are cleared first, so a success leaves no stale error and a failure returns
// false with both set.
bool uNetControlServer::Listen(int32_t Port)
{
    mLastErrorNumber = 0;
    mLastErrorText.clear();
    QHostAddress address;
    if (!ParseBindAddress(mBindAddress, address)) {
        mLastErrorNumber = LinkErrors::BadSettings;
        mLastErrorText = QStringLiteral("The bind address '%1' is not a numeric address").arg(mBindAddress);
        return false;
    }
    if (Port < 0 || Port > 65535) {
        mLastErrorNumber = LinkErrors::BadSettings;
        mLastErrorText = QStringLiteral("The port %1 is not 0 to 65535").arg(Port);
        return false;
    }
    // A request that matches the current address and port reopens nothing, so a connected client
    // keeps its link. After Listen(0) picks, say, 50123, a second Listen(0) matches mListenPort
    // and Listen(50123) matches serverPort().
    if (mServer && mServer->isListening() && mListenAddress == address
        && (Port == mListenPort || Port == mServer->serverPort()))
        return true;

    // Disconnecting first keeps a late newConnection from reaching OnNewConnection. Accepted
    // sockets were reparented to this object, so a holder outlives the old server.
    if (mServer) {
        mServer->disconnect(this);
        mServer->close();
        mServer->deleteLater();
        mServer = nullptr;
        mListenPort = -1;
    }
    auto *server = new QTcpServer(this);
    // The range check above means the cast to quint16 keeps the value.
    if (!server->listen(address, static_cast<quint16>(Port))) {
        mLastErrorNumber = LinkErrors::FromSocketError(server->serverError());
        mLastErrorText = server->errorString();
        Log(QStringLiteral("Listen on port %1 failed: %2").arg(Port).arg(mLastErrorText));
        // The failed server was never stored, so it is deleted at once.
        delete server;
        return false;
    }
    mServer = server;
    mListenAddress = address;
    mListenPort = Port;
    connect(server, &QTcpServer::newConnection, this, &uNetControlServer::OnNewConnection);
    Log(QStringLiteral("Serving on port %1").arg(server->serverPort()));
    return true;
}

// Only stops accepting; a client holding control stays connected until Close or its own
// disconnect.
void uNetControlServer::Stop()
{
    if (!mServer)
        return;
    mServer->disconnect(this);
    mServer->close();
    mServer->deleteLater();
    mServer = nullptr;
    mListenPort = -1;
    Log(QStringLiteral("Stopped serving"));
}

// Ends control gracefully through RetireSocket; the server keeps listening.
void uNetControlServer::Close()
{
    if (mHolder)
        EndControl(true);
}

// Serving and controlled are independent bits, so after Stop a client can still hold control.
int32_t uNetControlServer::ServerState() const
{
    int32_t state = 0;
    if (mServer && mServer->isListening())
        state |= StateServing;
    if (mHolder)
        state |= StateControlled;
    return state;
}

qdNetControlClient *uNetControlServer::CurrentClient() const
{
    return mHolder ? mHolder->client : nullptr;
}

int32_t uNetControlServer::ListeningPort() const
{
    // Reports 0 when not listening; after Listen(0) it gives the port the system chose.
    return mServer && mServer->isListening() ? mServer->serverPort() : 0;
}

void uNetControlServer::Send(const QString &Text)
{
    // The text is dropped without notice when nobody holds control or the socket is not connected.
    if (!mHolder || !mHolder->socket || mHolder->socket->state() != QAbstractSocket::ConnectedState)
        return;
    WriteNow(*mHolder->socket, Text.toUtf8() + kLineEnd);
}

void uNetControlServer::OnNewConnection()
{
    // One newConnection can stand for several sockets, so all pending ones are drained. mServer is
    // checked on each pass because a signal emitted below may stop the server.
    while (mServer && mServer->hasPendingConnections()) {
        QTcpSocket *socket = mServer->nextPendingConnection();
        if (!socket)
            break;
        // The listening socket may go before its clients do.
        socket->setParent(this);
        const QHostAddress peerAddress = socket->peerAddress();
        const QString peer = PeerAddressText(peerAddress);
        // A refused peer gets no reply and raises no signal.
        if (!IsPeerAllowed(peerAddress, mAllowedPeers)) {
            Log(QStringLiteral("Connection from %1 refused: not in the allowed peer list").arg(peer));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        SetLineSocketOptions(*socket);

        // While control is held, a newcomer gets a denial line naming the holder's address and its
        // socket is retired. Its client object lives only until the event loop deletes it after
        // NetControlDenied, so receivers must not keep the pointer.
        if (mHolder) {
            auto *client = new qdNetControlClient(peer, this);
            socket->write(NetControlDeniedLine(mHolder->client->ClientAddress()).toUtf8() + kLineEnd);
            RetireSocket(socket);
            Log(QStringLiteral("Control denied to %1: held by %2").arg(peer, mHolder->client->ClientAddress()));
            emit NetControlDenied(client);
            client->deleteLater();
            continue;
        }

        auto holder = std::make_unique<Holder>();
        holder->socket = socket;
        holder->client = new qdNetControlClient(peer, this);
        // Lines too long for the framer are logged under the peer's address.
        holder->framer.SetOverflowNotice([peer](const std::string &text) {
            Log(peer + QStringLiteral(": ") + QString::fromStdString(text));
        });
        // If the client sends nothing within GrantWaitMs, the timer raises NetControlGranted
        // anyway.
        holder->grantTimer = new QTimer(this);
        holder->grantTimer->setSingleShot(true);
        holder->grantTimer->setInterval(GrantWaitMs);
        connect(holder->grantTimer, &QTimer::timeout, this, &uNetControlServer::AnnounceGrant);
        connect(socket, &QTcpSocket::readyRead, this, &uNetControlServer::OnHolderReadyRead);
        // A dropped connection ends control by abort, not by retiring.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            Log(QStringLiteral("The client holding control disconnected"));
            EndControl(false);
        });
        // mHolder is set before the timer starts and before any line is read, so every handler
        // sees control as held.
        mHolder = std::move(holder);
        mHolder->grantTimer->start();
        Log(QStringLiteral("Control given to %1").arg(peer));
        // A line that came with the connection is not lost.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &uNetControlServer::OnHolderReadyRead, Qt::QueuedConnection);
    }
}

void uNetControlServer::OnHolderReadyRead()
{
    if (!mHolder || !mHolder->socket)
        return;
    const Holder *holder = mHolder.get();
    // readAll drains the socket. The framer keeps a partial trailing line until its end arrives,
    // so one read can yield zero lines or several.
    const QByteArray bytes = mHolder->socket->readAll();
    const std::vector<std::string> lines = mHolder->framer.Push(std::string_view(bytes.constData(), bytes.size()));
    for (const std::string &line : lines) {
        // A handler may end control (Stop, Close): the rest is then not for anyone.
        if (mHolder.get() != holder)
            return;
        HandleLine(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }
}

// Runs only while a holder exists. Example: a Client line with a name arriving first records that
// name, so the grant raised below already carries it; the same kind of line later is only logged.
void uNetControlServer::HandleLine(const QString &line)
{
    const Holder *holder = mHolder.get();
    // sawLine is set before any signal, so a nested call treats later lines as not first.
    const bool firstLine = !mHolder->sawLine;
    mHolder->sawLine = true;
    const NetControlLine parsed = NetControlLine::Parse(line);

    if (parsed.LineKind == NetControlLine::Kind::Client) {
        if (firstLine) {
            qdNetControlClient *client = mHolder->client;
            if (!parsed.Name.trimmed().isEmpty())
                client->mName = parsed.Name;
            if (!parsed.Detail.trimmed().isEmpty())
                client->mDetail = parsed.Detail;
        } else {
            Log(QStringLiteral("+CLIENT ignored: it is taken only as the first line"));
        }
    }
    // A first line of any kind ends the wait for the grant, so for each holder the grant comes
    // before MessageReceived or a status reply.
    if (!mHolder->announced) {
        AnnounceGrant();
        // A NetControlGranted receiver may end control; this line is then not handled.
        if (mHolder.get() != holder)
            return;
    }

    switch (parsed.LineKind) {
    case NetControlLine::Kind::Message:
        emit MessageReceived(line);
        break;
    case NetControlLine::Kind::StatusQuery: {
        QString status;
        // Receivers fill the status by reference; with no receiver an empty status is sent.
        emit StatusTextRequested(status);
        // The reply is written only if the same holder is still there after the signal.
        if (mHolder.get() == holder && mHolder->socket)
            WriteNow(*mHolder->socket, NetControlStatusLine(status).toUtf8() + kLineEnd);
        break;
    }
    case NetControlLine::Kind::OtherControl:
        Log(QStringLiteral("Unknown control line ignored: ") + line);
        break;
    case NetControlLine::Kind::Client:
    case NetControlLine::Kind::Empty:
        break;
    }
}

// Called by the grant timer and by the first line; the announced flag makes whichever comes second
// do nothing.
void uNetControlServer::AnnounceGrant()
{
    if (!mHolder || mHolder->announced)
        return;
    mHolder->announced = true;
    mHolder->grantTimer->stop();
    emit NetControlGranted(mHolder->client);
}

void uNetControlServer::EndControl(bool graceful)
{
    if (!mHolder)
        return;
    // mHolder is cleared first so ServerState and CurrentClient report no control and a nested
    // EndControl returns at once.
    std::unique_ptr<Holder> holder = std::move(mHolder);
    if (holder->socket) {
        holder->socket->disconnect(this);
        if (graceful) {
            RetireSocket(holder->socket);
        } else {
            holder->socket->abort();
            holder->socket->deleteLater();
        }
    }
    holder->grantTimer->disconnect(this);
    holder->grantTimer->stop();
    holder->grantTimer->deleteLater();

    // Control has ended now; the events follow from the event loop, the grant
    // first when it was still waiting for the client's first line.
    QPointer<qdNetControlClient> client = holder->client;
    const bool announced = holder->announced;
    QMetaObject::invokeMethod(
        this,
        [this, client, announced] {
            if (!client)
                return;
            // A client that never sent a line, and whose grant timer never fired, still gets a
            // grant raised before its end.
            if (!announced)
                emit NetControlGranted(client);
            emit NetControlEnded(client);
            client->deleteLater();
        },
        Qt::QueuedConnection);
}

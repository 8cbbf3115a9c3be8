#pragma once
// The control server that the on-air playout program connects to.
//
// Wire form (the project's own): one message per line, lines ended by CR LF on
// output; on input CR LF, CR or LF ends a line, a backspace deletes the
// character before it, and a line in progress is bounded (LineFramer). Text is
// UTF-8.
//
// Control: the first client to connect holds control until it disconnects. A
// client that connects while another holds control is sent "+DENIED <address
// of the holder>", closed, and announced with NetControlDenied. A holder may
// send "+CLIENT Name="..." Detail="..."" as its first line; NetControlGranted
// waits for that first line (at most GrantWaitMs), so the grant names the
// client. "+STATUS?" is answered with one "+STATUS ..." line built from
// StatusTextRequested. Lines that begin with "+" never reach MessageReceived;
// blank lines carry no message.
//
// Events are raised on the owning thread. NetControlEnded is always raised from
// the event loop (never inside a call such as Close), after the grant of that
// client; calls raise no event before they return.
//
// Listening: bound to BindAddress (empty: every local address) and limited to
// AllowedPeers (empty: any peer); a refused peer is closed at once, raises no
// event and leaves control as it was. Client connections carry the TCP
// keep-alive option and send without Nagle's delay; Send writes inside the
// call (see SocketWriteNow.h).

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QTcpServer;
class qdNetControlClient;

class uNetControlServer : public QObject
{
    Q_OBJECT
public:
    // Bits of ServerState.
    static constexpr int32_t StateServing = 1;
    static constexpr int32_t StateControlled = 2;
    // How long the grant waits for the holder's first line.
    static constexpr int GrantWaitMs = 2000;

    explicit uNetControlServer(QObject* parent = nullptr);
    ~uNetControlServer() override;

    // The host application object; taken once, while unset.
    QObject* HostApp() const { return m_HostApp; }
    void SetHostApp(QObject* app);

    QString BindAddress() const { return m_BindAddress; }
    void SetBindAddress(const QString& address) { m_BindAddress = address; }
    QStringList AllowedPeers() const { return m_AllowedPeers; }
    void SetAllowedPeers(const QStringList& peers) { m_AllowedPeers = peers; }

    // Serves on the TCP port (0: a free port the system picks). Allowed while
    // already serving: the same port and address change nothing; another port
    // moves the listening socket and keeps the client holding control. False
    // when the port cannot be opened: LastErrorNumber and LastErrorText say why.
    bool Listen(int32_t Port);
    // Stops serving: no new client can connect.
    void Stop();
    // Closes every client; the holder's NetControlEnded follows. Callers use
    // Stop, then Close: afterwards nothing is served and no client holds control.
    void Close();

    // StateControlled set while a client holds control; StateServing set while
    // serving.
    int32_t ServerState() const;
    // The client holding control, or null.
    qdNetControlClient* CurrentClient() const;
    // The port served on; 0 while not serving.
    int32_t ListeningPort() const;

    // Sends one whole message to the client holding control, as one line
    // (CR LF added). Nothing happens when no client holds control.
    void Send(const QString& Text);

    int32_t LastErrorNumber() const { return m_LastErrorNumber; }
    QString LastErrorText() const { return m_LastErrorText; }

signals:
    void NetControlGranted(qdNetControlClient* Client);
    void NetControlDenied(qdNetControlClient* Client);
    void NetControlEnded(qdNetControlClient* Client);
    // One whole message of the text protocol from the client holding control.
    void MessageReceived(const QString& Text);
    // The handler sets Text to the status text ("+STATUS?" was asked). Connect
    // it directly (the default on one thread): the text is read back when the
    // handler returns.
    void StatusTextRequested(QString& Text);

private:
    struct Holder;

    void OnNewConnection();
    void OnHolderReadyRead();
    void HandleLine(const QString& line);
    void AnnounceGrant();
    void EndControl(bool graceful);

    QPointer<QObject> m_HostApp;
    QString m_BindAddress;
    QStringList m_AllowedPeers;
    int32_t m_LastErrorNumber = 0;
    QString m_LastErrorText;

    QTcpServer* m_Server = nullptr;
    QHostAddress m_ListenAddress;
    int32_t m_ListenPort = -1;
    std::unique_ptr<Holder> m_Holder;
};

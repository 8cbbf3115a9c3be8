#pragma once
// Peers on loopback for the tests that run the network master's network
// layer in-process: a higher network master (a listening socket that takes
// the network master's client link) and splits (client sockets, each from
// its own 127.0.0.x address so each has its own peer address). Each peer
// keeps the lines it received, answers the keep-alive "?" with "*" (and
// does not keep the question), and sends lines with CR LF.

#include "netmaster/network/tests/comm_test_wait.h"
#include "netmaster/network/tests/netwin_print.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

class LoopbackPeer
{
public:
    QStringList Lines;

    void Attach(QTcpSocket* socket)
    {
        m_Socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { Pump(); });
        Pump();
    }
    QTcpSocket* Socket() const { return m_Socket; }
    bool Connected() const { return m_Socket && m_Socket->state() == QAbstractSocket::ConnectedState; }

    void Send(const QString& line)
    {
        m_Socket->write(line.toUtf8() + "\r\n");
        m_Socket->flush();
    }
    // Waits until a received line starts with prefix; true when one did.
    bool WaitForLine(const QString& prefix, int timeoutMs = 5000)
    {
        return WaitFor([&] { return HasLine(prefix); }, timeoutMs);
    }
    bool HasLine(const QString& prefix) const
    {
        for (const QString& line : Lines)
            if (line.startsWith(prefix))
                return true;
        return false;
    }

private:
    void Pump()
    {
        m_Buffer += m_Socket->readAll();
        qsizetype end;
        while ((end = m_Buffer.indexOf("\r\n")) >= 0) {
            const QString line = QString::fromUtf8(m_Buffer.left(end));
            m_Buffer.remove(0, end + 2);
            if (line == QLatin1String("?")) {
                m_Socket->write("*\r\n");
                continue;
            }
            Lines << line;
        }
    }

    QTcpSocket* m_Socket = nullptr;
    QByteArray m_Buffer;
};

// A higher network master: listens on a free loopback port and takes the
// first connection.
class LoopbackMaster : public LoopbackPeer
{
public:
    LoopbackMaster() { m_Server.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return m_Server.serverPort(); }
    bool WaitForLink(int timeoutMs = 5000)
    {
        const bool ok = WaitFor([&] { return m_Server.hasPendingConnections(); }, timeoutMs);
        if (ok)
            Attach(m_Server.nextPendingConnection());
        return ok;
    }

private:
    QTcpServer m_Server;
};

// A split's service connecting from its own loopback address.
class LoopbackSplit : public LoopbackPeer
{
public:
    explicit LoopbackSplit(const QString& ownAddress) : m_OwnAddress(ownAddress) { }
    QString Address() const { return m_OwnAddress; }

    bool Connect(quint16 port, int timeoutMs = 5000)
    {
        auto* socket = new QTcpSocket();
        m_Owned.reset(socket);
        socket->bind(QHostAddress(m_OwnAddress), 0);
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!WaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, timeoutMs))
            return false;
        Attach(socket);
        return true;
    }
    void ShakeHands(const QString& guid, const QString& appName = QStringLiteral("VelmarNet3"))
    {
        Send(QStringLiteral("+Connected AppName=\"%1\" Version=\"3.1.0\" GUID=\"%2\"").arg(appName, guid));
    }
    void Disconnect()
    {
        if (m_Owned)
            m_Owned->disconnectFromHost();
    }

private:
    QString m_OwnAddress;
    std::unique_ptr<QTcpSocket> m_Owned;
};

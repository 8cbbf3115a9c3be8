#pragma once
// Peers on loopback for the tests that run the network master's network
// layer in-process: a higher network master (a listening socket that takes
// the network master's client link) and splits (client sockets, each from
// its own 127.0.0.x address so each has its own peer address). Each peer
// keeps the lines it received, answers the keep-alive "?" with "*" (and
// does not keep the question), and sends lines with CR LF.

#include "comm_test_wait.h"
#include "netwin_print.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

class LoopbackPeer
{
public:
    QStringList Lines;

    void Attach(QTcpSocket *socket)
    {
        mSocket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { Pump(); });
        Pump();
    }
    QTcpSocket *Socket() const { return mSocket; }
    bool Connected() const { return mSocket && mSocket->state() == QAbstractSocket::ConnectedState; }

    void Send(const QString &line)
    {
        mSocket->write(line.toUtf8() + "\r\n");
        mSocket->flush();
    }
    // Waits until a received line starts with prefix; true when one did.
    bool WaitForLine(const QString &prefix, int timeoutMs = 5000)
    {
        return WaitFor([&] { return HasLine(prefix); }, timeoutMs);
    }
    bool HasLine(const QString &prefix) const
    {
        for (const QString &line : Lines)
            if (line.startsWith(prefix))
                return true;
        return false;
    }

private:
    void Pump()
    {
        mBuffer += mSocket->readAll();
        qsizetype end;
        while ((end = mBuffer.indexOf("\r\n")) >= 0) {
            const QString line = QString::fromUtf8(mBuffer.left(end));
            mBuffer.remove(0, end + 2);
            if (line == QLatin1String("?")) {
                mSocket->write("*\r\n");
                continue;
            }
            Lines << line;
        }
    }

    QTcpSocket *mSocket = nullptr;
    QByteArray mBuffer;
};

// A higher network master: listens on a free loopback port and takes the
// first connection.
class LoopbackMaster : public LoopbackPeer
{
public:
    LoopbackMaster() { mServer.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return mServer.serverPort(); }
    bool WaitForLink(int timeoutMs = 5000)
    {
        const bool ok = WaitFor([&] { return mServer.hasPendingConnections(); }, timeoutMs);
        if (ok)
            Attach(mServer.nextPendingConnection());
        return ok;
    }

private:
    QTcpServer mServer;
};

// A split's service connecting from its own loopback address.
class LoopbackSplit : public LoopbackPeer
{
public:
    explicit LoopbackSplit(const QString &ownAddress) : mOwnAddress(ownAddress) {}
    QString Address() const { return mOwnAddress; }

    bool Connect(quint16 port, int timeoutMs = 5000)
    {
        auto *socket = new QTcpSocket();
        mOwned.reset(socket);
        socket->bind(QHostAddress(mOwnAddress), 0);
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!WaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, timeoutMs))
            return false;
        Attach(socket);
        return true;
    }
    void ShakeHands(const QString &guid, const QString &appName = QStringLiteral("VelmarNet3"))
    {
        Send(QStringLiteral("+Connected AppName=\"%1\" Version=\"3.1.0\" GUID=\"%2\"").arg(appName, guid));
    }
    void Disconnect()
    {
        if (mOwned)
            mOwned->disconnectFromHost();
    }

private:
    QString mOwnAddress;
    std::unique_ptr<QTcpSocket> mOwned;
};

/*
 * Winds down a connected QTcpSocket: it drains input, flushes, and half-closes once Qt's write
 * buffer is empty. The socket is deleted on the peer's close, or aborted and deleted when the
 * grace timer fires. A socket that is not connected is aborted and deleted at once.
 */
#include "netmaster/network/links/RetireSocket.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

// Ends the sending half once everything written has left Qt's buffer.
void HalfCloseWhenFlushed(QTcpSocket* socket)
{
    if (socket->bytesToWrite() > 0)
        return;
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0)
        ::shutdown(static_cast<int>(fd), SHUT_WR);
}

} // namespace

void RetireSocket(QTcpSocket* socket, int graceMs)
{
    if (!socket)
        return;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
    QObject::connect(socket, &QIODevice::bytesWritten, socket, [socket] { HalfCloseWhenFlushed(socket); });
    QTimer::singleShot(graceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    // Input already buffered is drained, and the half-close is tried now, because the signals fire
    // only for later reads and writes.
    socket->readAll();
    socket->flush();
    HalfCloseWhenFlushed(socket);
}

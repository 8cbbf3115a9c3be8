/*
 * Sends data on a connected socket's descriptor within the call while the socket's own buffer is
 * empty, and hands any remainder to QAbstractSocket::write; it also sets the low-delay and
 * keep-alive options for line traffic.
 */
#include "netmaster/network/links/SocketWriteNow.h"

#include <QAbstractSocket>
#include <QVariant>

#include <cerrno>
#include <sys/socket.h>
#include <sys/types.h>

qint64 WriteNow(QAbstractSocket& socket, const QByteArray& bytes)
{
    const qintptr fd = socket.socketDescriptor();
    // Empty data, no descriptor or an unconnected socket go straight through write, which returns
    // QIODevice's own result.
    if (bytes.isEmpty() || fd < 0 || socket.state() != QAbstractSocket::ConnectedState || socket.bytesToWrite() > 0)
        return socket.write(bytes);
    ssize_t sent = -1;
    do {
        // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE, and MSG_DONTWAIT returns a
        // partial count instead of blocking.
        sent = ::send(int(fd), bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent == bytes.size())
        return sent;
    // The rest, or all of it after a failure: the socket sends it or finds
    // the failure itself.
    const qsizetype done = sent > 0 ? qsizetype(sent) : 0;
    const qint64 queued = socket.write(bytes.constData() + done, bytes.size() - done);
    if (queued < 0)
        return done > 0 ? done : -1;
    return done + queued;
}

void SetLineSocketOptions(QAbstractSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
}

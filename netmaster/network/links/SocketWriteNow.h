#pragma once
// Sending on a connected TCP socket without waiting for the event loop.
//
// A QTcpSocket keeps written data in its own buffer and sends it on a later
// pass of the event loop. A line sent to many connections in one loop would
// then leave only after the loop, one socket event each. WriteNow sends it
// inside the call instead: straight to the socket's descriptor while the
// socket's own buffer is empty (so the order of the data is kept), with one
// write. What the descriptor does not take at once (its send buffer is full)
// and everything after a failure goes to the socket's buffer as before, which
// sends it later or reports the failure in its own way.

#include <QByteArray>

class QAbstractSocket;

// Queues or sends all of bytes; the number of bytes taken (the size of
// bytes), or -1 when the socket takes nothing (as QIODevice::write).
qint64 WriteNow(QAbstractSocket& socket, const QByteArray& bytes);

// Every command and report is a short line that must leave at once: no
// waiting to gather more data behind an unacknowledged one (Nagle's delay),
// which with the peer's delayed acknowledgement costs tens of milliseconds a
// line. Sets that option and keeps the TCP keep-alive option on a connected
// socket.
void SetLineSocketOptions(QAbstractSocket& socket);

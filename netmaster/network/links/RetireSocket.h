#pragma once
// Lets go of a TCP socket this side no longer uses, without losing what was
// already written to it.
//
// The data already written is sent, then this side's half of the connection is
// closed (FIN) while whatever the peer still sends is read and dropped, until
// the peer closes too or graceMs pass; then the socket is cut and deletes
// itself. Closing with unread input at once would make the system answer with
// a reset, and a reset can destroy the last lines (such as "+DENIED ...")
// before the peer has read them.
//
// Raises nothing on the owner: disconnect the socket from its owner first.

class QTcpSocket;

void RetireSocket(QTcpSocket* socket, int graceMs = 5000);

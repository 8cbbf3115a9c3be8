#pragma once
// What the sending logic needs of the network master window's links: the
// comm control that carries the TCP links (listening port for splits, slave
// network masters and the network director; client link to a higher network
// master) and the control server that the on-air playout connects to.
//
// The window implements this over its controls; tests record the calls.
// Every member runs on the user-interface thread, must not fail, and must not
// close a connection or raise a connection event before it returns, also when
// a reference names no open connection.

#include <QString>
#include <cstdint>

class INetworkLinks
{
public:
    virtual ~INetworkLinks() = default;

    // Sends data unchanged (the caller adds any line end) on the comm control:
    // to one connection reference (1 COM port, 2 client link, 3 and above
    // incoming connections) or to all (0). With destination 0, the connection
    // exceptReference is left out (0 or a reference that is no connection
    // leaves nobody out).
    virtual void CommSend(const QString& data, int32_t destination, int32_t exceptReference) = 0;

    // Sends one whole message, without line end, to the client that holds
    // control of the control server (nothing happens when none does).
    virtual void ControlServerSend(const QString& message) = 0;

    // The comm control's client-link target ("host:port") and the address of
    // the far end of that link; empty while there is none.
    virtual QString CommRemoteTarget() const = 0;
    virtual QString CommRemoteAddress() const = 0;

    // The client that holds control of the control server: false while none
    // does; otherwise true with its computer name and network address.
    virtual bool ControlServerClient(QString* clientName, QString* clientAddress) const = 0;
};

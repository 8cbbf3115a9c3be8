/*
 * Passes the network master's link operations on to the comm control and the control server,
 * holding references to both, so the callers see only these few calls.
 */
#include "netmaster/network/links/cNetworkLinksAdapter.h"

#include "netmaster/network/links/qdNetControlClient.h"
#include "netmaster/network/links/uComm3.h"
#include "netmaster/network/links/uNetControlServer.h"

cNetworkLinksAdapter::cNetworkLinksAdapter(uComm3& commRemote, uNetControlServer& netControl)
    : m_CommRemote(commRemote), m_NetControl(netControl)
{ }

void cNetworkLinksAdapter::CommSend(const QString& data, int32_t destination, int32_t exceptReference)
{
    // Destination and exception reference reach uComm3::Send unchanged.
    m_CommRemote.Send(data, destination, exceptReference);
}

void cNetworkLinksAdapter::ControlServerSend(const QString& message)
{
    m_NetControl.Send(message);
}

QString cNetworkLinksAdapter::CommRemoteTarget() const
{
    return m_CommRemote.RemoteTarget();
}

QString cNetworkLinksAdapter::CommRemoteAddress() const
{
    return m_CommRemote.RemoteAddress();
}

bool cNetworkLinksAdapter::ControlServerClient(QString* clientName, QString* clientAddress) const
{
    const qdNetControlClient* client = m_NetControl.CurrentClient();
    // With no current client, this returns false and leaves both outputs as they were.
    if (!client)
        return false;
    *clientName = client->ClientName();
    *clientAddress = client->ClientAddress();
    return true;
}

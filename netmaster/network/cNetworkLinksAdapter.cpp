/*
 * Passes the messenger's link operations on to the remote comm control and the net-control server,
 * so that cNetworkMessenger works through this adapter instead of holding the controls itself.
 */
#include "cNetworkLinksAdapter.h"

#include "qdNetControlClient.h"
#include "uComm3.h"
#include "uNetControlServer.h"

cNetworkLinksAdapter::cNetworkLinksAdapter(uComm3 &commRemote, uNetControlServer &netControl)
    : mCommRemote(commRemote)
    , mNetControl(netControl)
{
}

void cNetworkLinksAdapter::CommSend(const QString &data, int32_t destination, int32_t exceptReference)
{
    mCommRemote.Send(data, destination, exceptReference);
}

void cNetworkLinksAdapter::ControlServerSend(const QString &message)
{
    mNetControl.Send(message);
}

QString cNetworkLinksAdapter::CommRemoteTarget() const
{
    return mCommRemote.RemoteTarget();
}

QString cNetworkLinksAdapter::CommRemoteAddress() const
{
    return mCommRemote.RemoteAddress();
}

// Without a current client it returns false and leaves both outputs untouched; otherwise both
// pointers must be non-null.
bool cNetworkLinksAdapter::ControlServerClient(QString *clientName, QString *clientAddress) const
{
    const qdNetControlClient *client = mNetControl.CurrentClient();
    if (!client)
        return false;
    *clientName = client->ClientName();
    *clientAddress = client->ClientAddress();
    return true;
}

#pragma once
// INetworkLinks over the network master window's comm control for the TCP
// links (qdCommRemote) and its control server (velNetControl). Both controls
// must outlive the adapter.

#include "netmaster/network/links/INetworkLinks.h"

class uComm3;
class uNetControlServer;

class cNetworkLinksAdapter : public INetworkLinks
{
public:
    cNetworkLinksAdapter(uComm3& commRemote, uNetControlServer& netControl);

    void CommSend(const QString& data, int32_t destination, int32_t exceptReference) override;
    void ControlServerSend(const QString& message) override;
    QString CommRemoteTarget() const override;
    QString CommRemoteAddress() const override;
    bool ControlServerClient(QString* clientName, QString* clientAddress) const override;

private:
    uComm3& m_CommRemote;
    uNetControlServer& m_NetControl;
};

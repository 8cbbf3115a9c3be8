#pragma once
// The sender the split collection is created with. The collection exists
// before the network master window is loaded and after it is gone; until the
// window is attached (and after it is detached) every send fails.

#include "netmaster/contracts/INetworkSender.h"

class DeferredNetworkSender : public INetworkSender
{
public:
    void Attach(INetworkSender* pTarget) { m_pTarget = pTarget; }

    bool SendMessageToNetwork(const QString& strMessage, int32_t Destination, bool AddToLog) override
    {
        return m_pTarget && m_pTarget->SendMessageToNetwork(strMessage, Destination, AddToLog);
    }
    bool SendMessageToMaster(const QString& strMessage) override
    {
        return m_pTarget && m_pTarget->SendMessageToMaster(strMessage);
    }

private:
    INetworkSender* m_pTarget = nullptr;
};

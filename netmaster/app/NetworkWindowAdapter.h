#pragma once
// The network master window as the main window and start-up use it
// (INetworkWindow): it is created hidden, given the profile settings and the
// split collection, and its log lines are shown in the main window's log
// box as well.

#include "netmaster/windows/INetworkWindow.h"

#include <memory>

class cComLogFile;
class cSplitsMembershipAdapter;
class cSplitsNetworkAdapter;
class frmMain;
class frmNetworkMaster;

class CommTestWindow;
class NetworkWindowAdapter : public INetworkWindow
{
public:
    // The main window's settings and split collection must exist and
    // outlive this object (the main window unloads it first).
    explicit NetworkWindowAdapter(frmMain& rMain);
    ~NetworkWindowAdapter() override;

    bool HasMaster() const override;
    bool LoadSettings() override;
    bool InitialiseNetworkSockets() override;
    MasterLinkState LinkState() const override;
    int NumberSlavesConnected() const override;
    int NumberSplitsConnected(bool IncludeOwn) const override;
    QString ConnectionHistory(int32_t CommReference) const override;
    ConnectionInfo GetConnectionInfo(int32_t CommReference) const override;
    void ShowWindow(QWidget* pOwner) override;
    void Unload() override;
    INetworkSender& Sender() override;

private:
    void ShowMainLog(const QString& text);

    frmMain& m_rMain;
    std::unique_ptr<cComLogFile> m_pComLog;
    std::unique_ptr<cSplitsNetworkAdapter> m_pSplitsAdapter;
    std::unique_ptr<cSplitsMembershipAdapter> m_pMembership;
    std::unique_ptr<frmNetworkMaster> m_pWindow;
    std::unique_ptr<CommTestWindow> m_pCommTest;
};

/*
 * Wires the network master window to the main window's split collection and settings. It builds
 * the com log file, the collection's network and membership adapters, the window and the comm test
 * window, then connects their callbacks. Most INetworkWindow calls forward to the window or its
 * cNetworkMaster. Unload clears the log and caption handlers before unloading the window, so
 * neither calls back into the main window afterwards.
 */
#include "netmaster/app/NetworkWindowAdapter.h"

#include "netmaster/splits/cComLogFile.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/app/cSplitsMembershipAdapter.h"
#include "netmaster/app/cSplitsNetworkAdapter.h"
#include "netmaster/windows/frmMain.h"
#include "netmaster/windows/frmNetworkMaster.h"
#include "netmaster/windows/CommTestWindow.h"
#include "netmaster/network/links/qdNetControlClient.h"
#include "netmaster/network/links/uComm3.h"
#include "netmaster/network/links/uNetControlServer.h"
#include "netmaster/windows/VelmarStartup.h"

#include <QPlainTextEdit>
#include <QScrollBar>

NetworkWindowAdapter::NetworkWindowAdapter(frmMain& rMain) : m_rMain(rMain)
{
    m_pComLog = std::make_unique<cComLogFile>(StartupPlayoutFolder4);
    m_pSplitsAdapter = std::make_unique<cSplitsNetworkAdapter>(*rMain.Splits());
    // Each line re-reads the size limit from the live network control, converting MiB to bytes (5
    // gives 5 × 1024 × 1024 = 5242880), so a settings change applies from the next line. With no
    // window or control, the earlier limit stays.
    m_pSplitsAdapter->SetComLogFileWriter([this](const QString& strLine) {
        if (const cNetworkControl* pControl = m_pWindow ? m_pWindow->Network().Messenger().NetworkControl() : nullptr)
            m_pComLog->SetMaxFileBytes(qint64(pControl->CommLogMaxMiB) * 1024 * 1024);
        m_pComLog->WriteToComLogFile(strLine);
    });
    // The log object is also given directly for the Zorbane item calls. Lines still go through the
    // writer above, which the adapter prefers.
    m_pSplitsAdapter->SetComLog(m_pComLog.get());
    m_pMembership = std::make_unique<cSplitsMembershipAdapter>(*rMain.Splits());
    m_pWindow = std::make_unique<frmNetworkMaster>();
    cNetworkMaster& network = m_pWindow->Network();
    network.SetSettings(rMain.Settings());
    network.SetSplits(m_pSplitsAdapter.get(), m_pMembership.get());
    // The adapter flushes this messenger's deferred log before it writes any line from another
    // source.
    m_pSplitsAdapter->SetMessenger(&network.Messenger());
    network.SetCaptionHandler([this]() { m_rMain.UpdateNetMasterCaption(); });
    m_pWindow->SetLogLinesHandler([this](const QString& text) { ShowMainLog(text); });
    // The comm test window is owned here, with the main window as its parent.
    m_pCommTest = std::make_unique<CommTestWindow>(&rMain);
    network.SetTestCommandHandler([this]() { m_pCommTest->TestCommandReceived(); });
}

NetworkWindowAdapter::~NetworkWindowAdapter()
{
    Unload();
    // The messenger goes with the window, before the collection's view.
    m_pSplitsAdapter->SetMessenger(nullptr);
}

void NetworkWindowAdapter::ShowMainLog(const QString& text)
{
    // The main window's box takes the same lines, bounded alike.
    QPlainTextEdit* pBox = m_rMain.txtLog();
    // When the main window has no log box, the line is not shown there.
    if (!pBox)
        return;
    LogBoxFeeder::AppendBounded(pBox, text, LogBoxFeeder::DefaultMaxLines);
}

bool NetworkWindowAdapter::HasMaster() const
{
    return m_pWindow->HasMaster();
}
bool NetworkWindowAdapter::LoadSettings()
{
    return m_pWindow->LoadSettings();
}
bool NetworkWindowAdapter::InitialiseNetworkSockets()
{
    return m_pWindow->InitialiseNetworkSockets();
}

// Combines into one snapshot the control server's state, the current client's name when a client
// exists (otherwise left as default), and the remote link's connected and active flags.
MasterLinkState NetworkWindowAdapter::LinkState() const
{
    cNetworkMaster& network = m_pWindow->Network();
    MasterLinkState state;
    state.ControlServerState = network.NetControl().ServerState();
    if (const qdNetControlClient* pClient = network.NetControl().CurrentClient())
        state.ControlClientName = pClient->ClientName();
    state.MasterLinkConnected = network.CommRemote().Connected();
    state.MasterLinkActive = network.CommRemote().Active();
    return state;
}

int NetworkWindowAdapter::NumberSlavesConnected() const
{
    return m_pWindow->GetNumberSlavesConnected();
}
int NetworkWindowAdapter::NumberSplitsConnected(bool IncludeOwn) const
{
    return m_pWindow->GetNumberSplitsConnected(IncludeOwn);
}

QString NetworkWindowAdapter::ConnectionHistory(int32_t CommReference) const
{
    return m_pWindow->GetConnectionInfo(CommReference).History;
}

// Unlike ConnectionHistory, this returns an empty ConnectionInfo when there is no window.
ConnectionInfo NetworkWindowAdapter::GetConnectionInfo(int32_t CommReference) const
{
    return m_pWindow ? m_pWindow->GetConnectionInfo(CommReference) : ConnectionInfo();
}

// The owner is not used; the window is shown in its normal state and raised.
void NetworkWindowAdapter::ShowWindow(QWidget*)
{
    m_pWindow->showNormal();
    m_pWindow->raise();
}

// The handlers are cleared first, so the window's own unload cannot log to or re-caption the main
// window.
void NetworkWindowAdapter::Unload()
{
    if (!m_pWindow)
        return;
    m_pWindow->SetLogLinesHandler({});
    m_pWindow->Network().SetCaptionHandler({});
    m_pWindow->Unload();
    m_pWindow->hide();
}

// This is the messenger that the program's deferred sender attaches to; it lives inside the
// window.
INetworkSender& NetworkWindowAdapter::Sender()
{
    return m_pWindow->Network().Messenger();
}

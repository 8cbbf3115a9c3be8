/*
 * Runs the network master's start-up and shut-down over the objects it owns. Start builds them in
 * a fixed order, each step using what the earlier ones made. The split collection needs the
 * sender, settings and adapters; the hardware targets need the splits and the network control; the
 * sender is attached once the network window exists. Any early stop closes the splash and the main
 * window and returns false. ShutDown runs only once and releases the objects in reverse, so
 * nothing is reported to an object that is already gone.
 */
#include "netmaster/app/NetworkMasterProgram.h"

#include "common/CommonModule.h"
#include "netmaster/app/HardwareActionTargets.h"
#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/settings/cSplitsSettingsAdapter.h"
#include "netmaster/splits/DeferredNetworkSender.h"
#include "netmaster/splits/HardwareLineActions.h"
#include "netmaster/splits/cSplits.h"
#include "netmaster/splits/cSplitsHardwareAdapter.h"
#include "netmaster/windows/IHardwareManager.h"
#include "netmaster/windows/INetworkWindow.h"
#include "netmaster/windows/KeepAwake.h"
#include "netmaster/windows/RenderServices.h"
#include "netmaster/windows/StartupRules.h"
#include "netmaster/windows/VelmarStartup.h"

NetworkMasterProgram::NetworkMasterProgram(ProgramServices Services) : m_Services(std::move(Services))
{
    m_pMain = std::make_unique<frmMain>(m_Services.Window);
    m_pMain->SetProgram(this);
}

NetworkMasterProgram::~NetworkMasterProgram()
{
    // The window's unload (once) saves its placement and then calls ShutDown.
    m_pMain->Unload();
    m_pMain.reset();
}

// Always returns false, so every failing step of Start can end with return StopStartup().
bool NetworkMasterProgram::StopStartup()
{
    m_pMain->CloseSplash();
    m_pMain->CloseFromCode();
    return false;
}

bool NetworkMasterProgram::Start()
{
    frmMain& window = *m_pMain;
    const StartupComponents& components = CurrentStartupComponents();
    InitDebugLevel();

    // The screen check comes before the splash, so a screen that is too narrow gets only the
    // warning.
    if (!StartupRules::ScreenWideEnough(components.ScreenWidth())) {
        Prompter::Current().MessageBox(StartupRules::ScreenWarningText(), QString::fromLatin1(frmMain::Title),
                                       Prompter::Icon::Warning, Prompter::Buttons::Ok, true, &window);
        return StopStartup();
    }

    window.ShowSplash();

    WriteDebug(QStringLiteral("Creating Renderers"));
    m_pRenderServices = std::make_unique<RenderServices>();
    window.UseRenderer(m_pRenderServices->Item(1));

    WriteDebug(QStringLiteral("Creating Settings Classes"));
    m_pSender = std::make_unique<DeferredNetworkSender>();
    m_pSettings = std::make_unique<cSettings>();
    // The hook captures this and is set only when a dialog maker was supplied; ShutDown clears it
    // under the same condition.
    if (m_Services.ShowSettingsDialog)
        cSettings::SetSettingsDialog(
            [this](cSettings& rSettings) { return m_Services.ShowSettingsDialog(rSettings, *m_pMain); });
    m_pSettingsAdapter = std::make_unique<cSplitsSettingsAdapter>(*m_pSettings);
    m_pHardwareAdapter = std::make_unique<cSplitsHardwareAdapter>();
    SplitsServices services;
    services.Sender = m_pSender.get();
    services.Hardware = m_pHardwareAdapter.get();
    services.View = &window;
    services.Settings = m_pSettingsAdapter.get();
    m_pSplits = std::make_unique<cSplits>(services);

    gEnterpriseMode = !gStandardMode;
    window.UseColourScheme(gEnterpriseMode);

    // A failed network initialisation stops start-up before the options, placement or hardware are
    // touched.
    if (!InitialiseVelmarNetwork(nullptr, true, StartupRules::ProductKey, QString()))
        return StopStartup();

    const QString strOptions = qdGeneralFunctions.StartupOptions();
    window.ApplyStartupOptions(strOptions);
    window.RestorePlacement();

    window.SetSplashStatus(QStringLiteral("Loading Hardware Manager..."));
    // The profile's hardware settings are read before the manager is made and loaded.
    ReadHardwareSettings(HardwareProfileKey(gProfileName), false);
    if (m_Services.MakeHardwareManager) {
        m_pHardwareManager = m_Services.MakeHardwareManager();
        if (m_pHardwareManager)
            m_pHardwareManager->Load();
    }
    // The callback checks m_pNetworkWindow when it is called, because that window is created later
    // in start-up and may never exist.
    m_pHardwareTargets = MakeHardwareActionTargets(*m_pSplits, *m_pSettings->NetworkControl, [this]() {
        if (m_pNetworkWindow)
            m_pNetworkWindow->InitialiseNetworkSockets();
    });
    m_pHardwareActions = std::make_unique<HardwareLineActions>(*m_pHardwareTargets);
    // From here, hardware line events reach ProcessHardware. ShutDown clears the global only if it
    // still points here.
    gHWCallback = this;
    SetHardwareItem(haMiscOutput, hlvFlash, 1, kHardwareAny, kHardwareAny, kHardwareAny, false);

    window.SetSplashStatus(QStringLiteral("Loading Network Master..."));
    if (m_Services.MakeNetworkWindow)
        m_pNetworkWindow = m_Services.MakeNetworkWindow(window);
    // Without a network window, the deferred sender stays unattached.
    if (m_pNetworkWindow)
        m_pSender->Attach(&m_pNetworkWindow->Sender());

    window.SetSplashStatus(QStringLiteral("Getting Velmar Network Settings..."));
    // When the profile cannot be read, the settings dialog is shown; cancelling it stops start-up.
    if (!m_pSettings->ReadSettings(gProfileName)) {
        if (!m_pSettings->DisplaySettings())
            return StopStartup();
    }

    window.ShowAtStartup();

    // The first break range is requested only after the window is shown.
    const auto range = StartupRules::InitialBreakRange(qdDateFunctions.NowSerialDate());
    m_pSplits->RequestBreaksRange(range.first, range.second);

    ApplySettings();

    window.FinishStartup(strOptions);
    return true;
}

void NetworkMasterProgram::ApplySettings()
{
    // Can run again after start-up. The keep-awake guard is created once but acquired on every
    // call.
    if (m_Services.MakeKeepAwake && !m_pKeepAwake)
        m_pKeepAwake = m_Services.MakeKeepAwake();
    if (m_pKeepAwake)
        m_pKeepAwake->Acquire();

    // The collection cues the current break locally, for crAll, only when no network window
    // reports a master.
    if (m_pSplits && !(m_pNetworkWindow && m_pNetworkWindow->HasMaster()))
        m_pSplits->BreakCueSD(qdDateFunctions.NowSerialDate(), false, true, true, true, crAll, false);

    if (m_pNetworkWindow)
        m_pNetworkWindow->LoadSettings();

    m_pMain->ShowSettings();
}

void NetworkMasterProgram::ShutDown()
{
    // A second call does nothing.
    if (m_bShutDown)
        return;
    m_bShutDown = true;

    // Hardware goes first, so no line event reaches actions that are being released.
    if (m_pHardwareManager) {
        m_pHardwareManager->Unload();
        m_pHardwareManager.reset();
    }
    if (gHWCallback == this)
        gHWCallback = nullptr;
    m_pHardwareActions.reset();
    m_pHardwareTargets.reset();

    // The network master window closes its links before the split collection
    // goes, since every closed link is reported to the collection.
    if (m_pNetworkWindow) {
        m_pNetworkWindow->Unload();
        // Detached before the window whose messenger it points at is destroyed.
        m_pSender->Attach(nullptr);
        m_pNetworkWindow.reset();
    }

    m_pMain->ReleaseRows();
    m_pSplits.reset();
    m_pSettingsAdapter.reset();
    m_pHardwareAdapter.reset();
    m_pSettings.reset();
    if (m_Services.ShowSettingsDialog)
        cSettings::SetSettingsDialog(nullptr);

    TerminateVelmarNetworkMaster();
    m_pKeepAwake.reset();
}

// Line events that arrive before the actions exist, or after shut-down, are dropped.
void NetworkMasterProgram::ProcessHardware(int16_t CardNumber, int16_t LineNumber)
{
    if (m_pHardwareActions)
        m_pHardwareActions->ProcessHardware(CardNumber, LineNumber);
}

#pragma once
// The network master's objects, built here and only here, in start-up order:
// the main window, the renderers, the settings and the split collection, the
// hardware manager with its line actions, the network master window, the
// keep-awake guard. Shut-down takes them down in the reverse order. The main
// window shows them (IMainWindowProgram) and runs no start-up of its own.
// User-interface thread only.

#include "netmaster/hardware/IHardware3Callback.h"
#include "netmaster/windows/IMainWindowProgram.h"
#include "netmaster/windows/frmMain.h"

#include <functional>
#include <memory>

class DeferredNetworkSender;
class HardwareLineActions;
class IHardwareActionTargets;
class KeepAwake;
class RenderServices;
class cSplitsHardwareAdapter;
class cSplitsSettingsAdapter;

// What the program is built from. Empty makers leave their part out (tests).
struct ProgramServices
{
    // The network master window, loaded hidden at start-up, over the main window.
    std::function<std::unique_ptr<INetworkWindow>(frmMain&)> MakeNetworkWindow;
    std::function<std::unique_ptr<IHardwareManager>()> MakeHardwareManager;
    std::function<std::unique_ptr<KeepAwake>()> MakeKeepAwake;
    // The settings dialog over the main window; True when saved. Also shown
    // at start-up when the profile's settings cannot be read.
    std::function<bool(cSettings& rSettings, frmMain& rOwner)> ShowSettingsDialog;
    // The windows the main window's menus open.
    MainWindowServices Window;
};

class NetworkMasterProgram : public IMainWindowProgram, public IHardware3Callback
{
public:
    // Builds the main window (not shown yet).
    explicit NetworkMasterProgram(ProgramServices Services);
    ~NetworkMasterProgram() override;

    NetworkMasterProgram(const NetworkMasterProgram&) = delete;
    NetworkMasterProgram& operator=(const NetworkMasterProgram&) = delete;

    // The start-up. False when it stopped: the main window is then unloaded
    // and the program ends.
    bool Start();

    frmMain& MainWindow() const { return *m_pMain; }

    cSplits* Splits() const override { return m_pSplits.get(); }
    cSettings* Settings() const override { return m_pSettings.get(); }
    INetworkWindow* NetworkWindow() const override { return m_pNetworkWindow.get(); }
    IHardwareManager* HardwareManager() const override { return m_pHardwareManager.get(); }
    void ApplySettings() override;
    void ShutDown() override;

    // Hardware lines: runs an input line's action (HardwareLineActions).
    void ProcessHardware(int16_t CardNumber, int16_t LineNumber) override;

private:
    bool StopStartup();

    ProgramServices m_Services;
    // Declared in start-up order, so they are destroyed in the reverse.
    std::unique_ptr<RenderServices> m_pRenderServices;
    std::unique_ptr<frmMain> m_pMain;
    std::unique_ptr<DeferredNetworkSender> m_pSender;
    std::unique_ptr<cSettings> m_pSettings;
    std::unique_ptr<cSplitsSettingsAdapter> m_pSettingsAdapter;
    std::unique_ptr<cSplitsHardwareAdapter> m_pHardwareAdapter;
    std::unique_ptr<cSplits> m_pSplits;
    std::unique_ptr<IHardwareManager> m_pHardwareManager;
    std::unique_ptr<IHardwareActionTargets> m_pHardwareTargets;
    std::unique_ptr<HardwareLineActions> m_pHardwareActions;
    std::unique_ptr<INetworkWindow> m_pNetworkWindow;
    std::unique_ptr<KeepAwake> m_pKeepAwake;
    bool m_bShutDown = false;
};

/*
 * Fills ProgramServices with the makers the shipped program uses. Each is a lambda that
 * NetworkMasterProgram runs later, during start-up. So installing the joystick and digital I/O
 * drivers happens only when the hardware manager is made, and the settings dialog is built each
 * time it is shown.
 */
#include "netmaster/app/ShippedProgramServices.h"

#include "netmaster/app/CommonWindows.h"
#include "netmaster/app/HardwareManagerAdapter.h"
#include "netmaster/app/NetworkWindowAdapter.h"
#include "netmaster/hardware/FifoDioDriver.h"
#include "netmaster/hardware/LinuxJoystickDriver.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/windows/DesktopActions.h"
#include "netmaster/windows/KeepAwake.h"
#include "netmaster/windows/Renderer.h"
#include "netmaster/windows/frmHardwareSettings3.h"
#include "netmaster/windows/frmSettings.h"

#include <QtGlobal>

ProgramServices ShippedProgramServices()
{
    ProgramServices services;
    services.MakeNetworkWindow = [](frmMain& rMain) -> std::unique_ptr<INetworkWindow> {
        return std::make_unique<NetworkWindowAdapter>(rMain);
    };
    services.MakeHardwareManager = []() -> std::unique_ptr<IHardwareManager> {
        // Joysticks on the Linux joystick devices; the digital I/O card is
        // simulated, driven through the folder that QUENDRA_DIO_SIM names
        // (FifoDioDriver.h), until a real driver is added.
        SetJoystickDriver(std::make_shared<LinuxJoystickDriver>());
        // The digital I/O driver is installed only when this variable is non-empty; otherwise no
        // driver is set here.
        const QString strDioSimulator = qEnvironmentVariable("QUENDRA_DIO_SIM");
        if (!strDioSimulator.isEmpty())
            SetDioDriver(std::make_shared<FifoDioDriver>(strDioSimulator));
        return std::make_unique<HardwareManagerAdapter>();
    };
    services.MakeKeepAwake = []() { return std::make_unique<KeepAwake>(); };
    // In the main window's colours.
    services.ShowSettingsDialog = [](cSettings& rSettings, frmMain& rOwner) {
        const Renderer* pRenderer = rOwner.GraphicsRenderer();
        // With no renderer, the dialog gets a default-constructed QColor.
        frmSettings dialog(rSettings, pRenderer ? pRenderer->BackColour() : QColor());
        dialog.exec();
        // True unless the dialog was cancelled, as ShowSettingsDialog expects.
        return !dialog.Cancelled;
    };

    MainWindowServices& window = services.Window;
    window.ShowHardwareSettings = [](QWidget* pOwner) {
        // If the owner is not the main window, the hardware settings open with no manager.
        auto* pMain = qobject_cast<frmMain*>(pOwner);
        frmHardwareSettings3::ShowModal(pMain ? pMain->HardwareManager() : nullptr, pOwner);
    };
    window.Desktop = std::make_shared<DesktopActions>();
    window.SettingsDialogAvailable = true;
    AddCommonWindows(window);
    return services;
}

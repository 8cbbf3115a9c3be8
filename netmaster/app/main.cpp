// VelmarNetMaster3: the network master program. The main window runs the
// start-up; closing it (or SIGTERM) runs the shut-down and ends the program.

#include "common/CommonModule.h"
#include "netmaster/app/HardwareManagerAdapter.h"
#include "netmaster/app/CommonWindows.h"
#include "netmaster/app/NetworkWindowAdapter.h"
#include "netmaster/hardware/FifoDioDriver.h"
#include "netmaster/hardware/LinuxJoystickDriver.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/windows/DesktopActions.h"
#include "netmaster/windows/KeepAwake.h"
#include "netmaster/windows/TerminationSignal.h"
#include "netmaster/windows/frmHardwareSettings3.h"
#include "netmaster/windows/Renderer.h"
#include "netmaster/windows/frmMain.h"
#include "netmaster/windows/frmSettings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmar Network Master"));
    QApplication::setApplicationVersion(QStringLiteral("3.6.0"));
    QApplication::setOrganizationName(QStringLiteral("Quendra"));
    QApplication::setQuitOnLastWindowClosed(false);
    SetModuleIdentity(QStringLiteral("VelmarNetMaster3"), QStringLiteral("Velmar Network Master"), true);
    SetCommandLine(CommandLineFromArgs(argc, argv));

    AskStandardMode();

    // Hardware lines: joysticks on the Linux joystick devices; the digital
    // I/O card is simulated, driven through the folder that QUENDRA_DIO_SIM
    // names (FifoDioDriver.h), until a real driver is added.
    SetJoystickDriver(std::make_shared<LinuxJoystickDriver>());
    const QString strDioSimulator = qEnvironmentVariable("QUENDRA_DIO_SIM");
    if (!strDioSimulator.isEmpty())
        SetDioDriver(std::make_shared<FifoDioDriver>(strDioSimulator));

    MainWindowServices services;
    services.MakeNetworkWindow = [](frmMain& rMain) -> std::unique_ptr<INetworkWindow> {
        return std::make_unique<NetworkWindowAdapter>(rMain);
    };
    services.MakeHardwareManager = []() -> std::unique_ptr<IHardwareManager> {
        return std::make_unique<HardwareManagerAdapter>();
    };
    services.ShowHardwareSettings = [](QWidget* pOwner) {
        auto* pMain = qobject_cast<frmMain*>(pOwner);
        frmHardwareSettings3::ShowModal(pMain ? pMain->HardwareManager() : nullptr, pOwner);
    };
    services.MakeKeepAwake = []() { return std::make_unique<KeepAwake>(); };
    services.Desktop = std::make_shared<DesktopActions>();
    services.SettingsDialogAvailable = true;
    AddCommonWindows(services);

    auto pMain = std::make_unique<frmMain>(std::move(services));
    QObject::connect(pMain.get(), &frmMain::Unloaded, &app, &QApplication::quit, Qt::QueuedConnection);
    // The settings dialog, in the main window's colours; also shown at
    // start-up when the profile's settings cannot be read.
    frmMain* pMainWindow = pMain.get();
    cSettings::SetSettingsDialog([pMainWindow](cSettings& settings) {
        const Renderer* pRenderer = pMainWindow->GraphicsRenderer();
        frmSettings dialog(settings, pRenderer ? pRenderer->BackColour() : QColor());
        dialog.exec();
        return !dialog.Cancelled;
    });
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::Terminate, pMain.get(), &frmMain::CloseFromCode);

    if (!pMain->Load())
        return 0;
    const int lResult = app.exec();
    pMain.reset();
    cSettings::SetSettingsDialog(nullptr);
    return lResult;
}

// VelmarNetMaster3: the network master program. The main window runs the
// start-up; closing it (or SIGTERM) runs the shut-down and ends the program.

#include "common/CommonModule.h"
#include "netmaster/windows/DesktopActions.h"
#include "netmaster/app/HardwareManagerStandIn.h"
#include "netmaster/windows/KeepAwake.h"
#include "netmaster/app/NetworkWindowAdapter.h"
#include "netmaster/windows/TerminationSignal.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/windows/frmMain.h"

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

    MainWindowServices services;
    services.MakeNetworkWindow = [](frmMain& rMain) -> std::unique_ptr<INetworkWindow> {
        return std::make_unique<NetworkWindowAdapter>(rMain);
    };
    services.MakeHardwareManager = []() -> std::unique_ptr<IHardwareManager> {
        return std::make_unique<HardwareManagerStandIn>();
    };
    services.MakeKeepAwake = []() { return std::make_unique<KeepAwake>(); };
    services.Desktop = std::make_shared<DesktopActions>();

    auto pMain = std::make_unique<frmMain>(std::move(services));
    QObject::connect(pMain.get(), &frmMain::Unloaded, &app, &QApplication::quit, Qt::QueuedConnection);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::Terminate, pMain.get(), &frmMain::CloseFromCode);

    if (!pMain->Load())
        return 0;
    const int lResult = app.exec();
    pMain.reset();
    return lResult;
}

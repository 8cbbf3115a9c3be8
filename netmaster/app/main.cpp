// VelmarNetMaster3: the network master program. NetworkMasterProgram builds
// its objects in start-up order; closing the main window (or SIGTERM) runs
// the shut-down and ends the program.

#include "common/CommonModule.h"
#include "inputbox/InputBoxPrompter.h"
#include "netmaster/app/NetworkMasterProgram.h"
#include "netmaster/app/ShippedProgramServices.h"
#include "netmaster/windows/TerminationSignal.h"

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

    // Questions that ask for text (such as "Select Port") use the input box
    // in the network master's look; typed passwords never reach a log.
    InputBoxPrompter inputBoxes(InputBoxStyle::NetworkMaster);

    AskStandardMode();

    NetworkMasterProgram program(ShippedProgramServices());
    frmMain& window = program.MainWindow();
    QObject::connect(&window, &frmMain::Unloaded, &app, &QApplication::quit, Qt::QueuedConnection);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::Terminate, &window, &frmMain::CloseFromCode);

    if (!program.Start())
        return 0;
    return app.exec();
}

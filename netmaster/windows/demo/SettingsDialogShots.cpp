// Test-only program for scripts/screenshot-settings: shows the settings
// dialog for a sample profile (in the folder QUENDRA_HOME names) and saves a
// picture of each of its tabs as <prefix>-general.png, -network.png and
// -priority.png.
#include "common/CommonModule.h"
#include "netmaster/network/settings/cSettings.h"
#include "common/helpers/IniFile.h"
#include "netmaster/windows/frmSettings.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Without the file-name prefix argument the program exits with 2. It returns 1 when any
    // picture could not be saved and 0 when all were saved.
    if (argc < 2)
        return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    SetModuleIdentity(QStringLiteral("VelmarNetMaster3"), QStringLiteral("Velmar Network Master"), true);

    const QString profile = QStringLiteral("Studio");
    // The sample profile's serial-profile folder gets two .ns3 files, each with a ProfileName
    // under General.
    const QString folder = cNetworkControl::SerialProfileFolderOf(profile);
    QDir().mkpath(folder);
    IniFile::WriteString(folder + "/codes.ns3", "General", "ProfileName", "Contact closure codes");
    IniFile::WriteString(folder + "/automation.ns3", "General", "ProfileName", "Automation system (XML)");

    cSettings settings;
    // Settings are read for the sample profile, then the network part is switched to serial master
    // mode on a COM port before the dialog is built from them.
    settings.ReadSettings(profile);
    cNetworkControl& control = *settings.NetworkControl;
    control.AllowSlaveConnections = true;
    control.MasterMode = mmSerial;
    control.SerialEnabled = true;
    control.SerialProfileName = QStringLiteral("codes.ns3");
    control.SerialMode = serCOMMPort;
    control.SerialPortNumber = 2;
    control.SerialCommHandshaking = 3;
    control.SerialCommSettings = QStringLiteral("9600,n,8,1");
    settings.SetPrioritySplitIPAddress(QStringLiteral("10.1.2.7"));

    frmSettings dialog(settings, QColor(224, 228, 236));
    dialog.show();
    // The tab widget is found by its object name.
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tbsSettings"));
    const char* names[] = {"general", "network", "priority"};
    int result = 0;
    // Half a second after the loop starts, each of the three tabs is made current in turn, events
    // are processed so it is drawn, and the whole dialog is grabbed.
    QTimer::singleShot(500, [&] {
        for (int tab = 0; tab < 3; ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            if (!dialog.grab().save(prefix + QLatin1Char('-') + QLatin1String(names[tab]) + QStringLiteral(".png")))
                result = 1;
        }
        // Quitting ends exec, and main then returns the result the saves left.
        app.quit();
    });
    app.exec();
    return result;
}

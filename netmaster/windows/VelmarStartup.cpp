/*
 * Runs start-up one step at a time, logging each step and showing it on the caption label when one
 * is given: options, localisation, screen check, profile choice, profile folder, playout interface
 * and communication-log folder. Outside objects and system reads come from a function-local
 * StartupComponents, built from the defaults on first use and replaceable through
 * SetStartupComponents. The playout interface is owned by a file-local unique_ptr, while
 * gPlayoutGeneral only points at it. TerminateVelmarNetworkMaster closes the interface and clears
 * both.
 */
#include "netmaster/windows/VelmarStartup.h"

#include "common/CommonModule.h"
#include "common/localisation/LocalisationFN.h"
#include "netmaster/windows/PlayoutGeneral.h"
#include "netmaster/windows/ProfileLibrary.h"
#include "netmaster/windows/StartupRules.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

QString gProfileName;
QString gProfileFolder;
IPlayoutGeneral* gPlayoutGeneral = nullptr;
IPlayoutAudio* gPlayoutAudio = nullptr;

std::optional<QString> StartupPlayoutFolder4()
{
    // Null until the playout interface is created, and again after shut-down.
    if (!gPlayoutGeneral)
        return std::nullopt;
    return gPlayoutGeneral->ProfileFolder(4);
}

namespace {
// Owns the playout interface; gPlayoutGeneral is the raw pointer the rest of the program reads.
std::unique_ptr<IPlayoutGeneral> g_pPlayoutGeneral;

StartupComponents& Components()
{
    // Built on the first call, so SetStartupComponents can replace it before start-up runs.
    static StartupComponents components = DefaultStartupComponents();
    return components;
}

void Step(QLabel* pCaption, const QString& strText)
{
    WriteDebug(strText);
    if (pCaption) {
        pCaption->setText(strText);
        // Repaint draws the new caption immediately rather than waiting for a later pass of the
        // event loop.
        pCaption->repaint();
    }
}

// Makes the folder with its parents; a failure is logged, and start-up goes on.
void MakeFolder(const QString& strFolder, const QString& strWhat)
{
    if (qdFileFunctions.FolderExists(strFolder))
        return;
    if (!qdFileFunctions.CreateFolder(strFolder))
        WriteDebug(QStringLiteral("Could not create the ") + strWhat + QStringLiteral(" '") + strFolder +
                   QStringLiteral("'; going on without it"));
}

bool Refuse(const QString& strProfile)
{
    QString strReason;
    // Returns true when the name is refused, after logging the reason and showing it in an error
    // box.
    if (IsSafeName(strProfile, &strReason))
        return false;
    WriteDebug(QStringLiteral("Profile name refused: ") + strReason, dbmStandard, qdOutdent);
    Prompter::Current().MessageBox(QStringLiteral("The profile '%1' cannot be used.\n\n%2").arg(strProfile, strReason),
                                   ModuleTitle(), Prompter::Icon::Critical, Prompter::Buttons::Ok);
    return true;
}
} // namespace

StartupComponents DefaultStartupComponents()
{
    StartupComponents components;
    components.MakeProfileLibrary = []() { return std::make_unique<ProfileLibrary>(); };
    components.MakePlayoutGeneral = []() { return std::make_unique<PlayoutGeneral>(); };
    components.ScreenWidth = []() {
        const QScreen* pScreen = QGuiApplication::primaryScreen();
        // With no primary screen the width is 0, which fails the screen check.
        return pScreen ? pScreen->geometry().width() : 0;
    };
    components.CommandLine = []() { return CommandLine(); };
    return components;
}

StartupComponents& CurrentStartupComponents()
{
    return Components();
}

void SetStartupComponents(StartupComponents NewComponents)
{
    Components() = std::move(NewComponents);
}

bool InitialiseVelmarNetwork(QLabel* pCaption, bool bOpen, const QString& strRegistryKey, const QString& strProfile)
{
    const StartupComponents& components = Components();
    InitDebugLevel();
    WriteDebug(QStringLiteral("Started InitialiseVelmarNetwork"), dbmStandard, qdIndent);

    const QString strCommandLine = components.CommandLine();
    const QString strOptions = StartupRules::StartupOptions(strCommandLine);
    // Kept for the rest of the program through qdGeneralFunctions, so later code can look up the
    // switches.
    qdGeneralFunctions.SetStartupOptions(strOptions);
    WriteDebug(QStringLiteral("Read StartupOptions ") + strOptions);

    WriteDebug(QStringLiteral("Initalising Localisation"));
    Localisation().InitLocalisation(true);

    if (!StartupRules::ScreenWideEnough(components.ScreenWidth())) {
        WriteDebug(QStringLiteral("VERY Low Screen resolution"), dbmStandard, qdOutdent);
        Prompter::Current().MessageBox(StartupRules::ScreenErrorText(), ModuleTitle(), Prompter::Icon::Critical,
                                       Prompter::Buttons::Ok);
        return false;
    }

    // A profile on the command line beats the caller's argument. Only when neither gives one is
    // the profile library's chooser shown, with the last-used profile as its suggestion.
    const StartupRules::ProfileChoice forced = StartupRules::ForcedProfile(strCommandLine, strProfile);
    if (forced.Source == StartupRules::ProfileSource::CommandLine) {
        WriteDebug(QStringLiteral("Command line forcing Profile '") + forced.Name + "'");
        gProfileName = forced.Name;
    } else if (forced.Source == StartupRules::ProfileSource::Argument) {
        WriteDebug(QStringLiteral("Forcing Profile (not via Command Line) '") + forced.Name + "'");
        gProfileName = forced.Name;
    } else {
        Step(pCaption, QStringLiteral("Creating Profile Library"));
        std::unique_ptr<IProfileLibrary> pLibrary = components.MakeProfileLibrary();
        // The last profile stored in the user hive under strRegistryKey, or DefaultProfile when
        // none is stored.
        const QString strSuggestion = qdSettingsFunctions.ReadRegistryString(
            hkCurrentUser, strRegistryKey, StartupRules::LastProfileValue, StartupRules::DefaultProfile);
        pLibrary->SetSuggestion(strSuggestion);
        WriteDebug(QStringLiteral("Getting Profile Name") +
                   (strSuggestion.isEmpty() ? QString() : QStringLiteral(" (Suggesting '") + strSuggestion + "')"));
        // An empty name from the chooser ends start-up with false.
        gProfileName = pLibrary->ChooseProfile(StartupRules::ProfilesKey, nullptr);
        if (gProfileName.isEmpty()) {
            WriteDebug(QStringLiteral("No Profile chosen so finished"), dbmStandard, qdOutdent);
            return false;
        }
        if (Refuse(gProfileName)) {
            gProfileName.clear();
            return false;
        }
        // The choice is remembered only after it has passed the name check.
        qdSettingsFunctions.WriteRegistryString(hkCurrentUser, strRegistryKey, StartupRules::LastProfileValue,
                                                gProfileName, StartupRules::DefaultProfile);
        WriteDebug(QStringLiteral("Profile Chosen: '") + gProfileName + "'");
    }
    // Names forced by the command line or the argument are checked here too, so every path passes
    // the name check before a folder is built from the name.
    if (Refuse(gProfileName)) {
        gProfileName.clear();
        return false;
    }

    gProfileFolder = StartupRules::ProfileFolderFor(gProfileName);
    WriteDebug(QStringLiteral("Checking/Creating All Users\\App Data\\Velmar Network v3 folder"));
    MakeFolder(gProfileFolder, QStringLiteral("profile folder"));

    Step(pCaption, QStringLiteral("Creating Playout Interface (General)"));
    g_pPlayoutGeneral = components.MakePlayoutGeneral();
    gPlayoutGeneral = g_pPlayoutGeneral.get();
    gPlayoutGeneral->SetDebugMode(qdGeneralFunctions.DebugMode());
    gPlayoutGeneral->SetEnterpriseMode(gEnterpriseMode);
    // bOpen is passed on unchanged; if the interface does not open the profile, start-up ends with
    // false.
    if (!gPlayoutGeneral->OpenProfile(gProfileName, true, bOpen)) {
        WriteDebug(QStringLiteral("Exit InitialiseVelmarNetwork : the playout interface did not open the profile"),
                   dbmStandard, qdOutdent);
        return false;
    }
    // The interface is given the application instance; false from it ends start-up.
    if (!gPlayoutGeneral->SetApplication(QCoreApplication::instance(), true)) {
        WriteDebug(QStringLiteral("Exit InitialiseVelmarNetwork : the playout interface refused the application"),
                   dbmStandard, qdOutdent);
        return false;
    }

    Step(pCaption, QStringLiteral("Creating Playout Interface (Audio)"));
    // May be null; the device format step is then skipped.
    gPlayoutAudio = gPlayoutGeneral->Audio();
    if (gPlayoutAudio) {
        IPlayoutAudioDevice* pFirst = gPlayoutAudio->Device(1);
        IPlayoutAudioDevice* pSecond = gPlayoutAudio->Device(2);
        // When device 1 shares its format, it takes device 2's first format text. Both devices
        // must exist for this to happen.
        if (pFirst && pSecond && pFirst->ShareFormat())
            pFirst->SetFormatText(0, pSecond->FormatText(0));
    }

    Step(pCaption, QStringLiteral("Creating Command Processor"));
    // Folder 4 of the interface just opened gives the communication-log folder.
    MakeFolder(StartupRules::CommLogFolderFor(gPlayoutGeneral->ProfileFolder(4)),
               QStringLiteral("communication-log folder"));

    WriteDebug(QStringLiteral("Finish OK"), dbmStandard, qdOutdent);
    return true;
}

void TerminateVelmarNetworkMaster()
{
    WriteDebug(QStringLiteral("Starting TerminateVelmarNetworkMaster"), dbmStandard, qdIndent);
    if (gPlayoutAudio) {
        WriteDebug(QStringLiteral("Closing Playout Interface (Audio)"));
        // The audio pointer is only cleared here; it came from the general interface, which is
        // closed next.
        gPlayoutAudio = nullptr;
    }
    if (gPlayoutGeneral) {
        WriteDebug(QStringLiteral("Closing Playout Interface (General)"));
        // Close is called while the object still exists; the global is cleared before the
        // unique_ptr destroys the object.
        gPlayoutGeneral->Close();
        gPlayoutGeneral = nullptr;
        g_pPlayoutGeneral.reset();
    }
    WriteDebug(QStringLiteral("Finish TerminateVelmarNetworkMaster"), dbmStandard, qdOutdent);
}

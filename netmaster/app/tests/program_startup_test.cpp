// The program started with its main window offscreen and three splits: its rows (the priority split's
// first), removing a split, the buttons, the master status, the quit
// question, the start-up switches, the row pop-up and the log box.

#include "common/CommonModule.h"
#include "netmaster/windows/KeepAwake.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/windows/StartupRules.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/splits/cSplits.h"
#include "netmaster/app/NetworkMasterProgram.h"
#include "netmaster/hardware/IHardware3Callback.h"
#include "netmaster/windows/frmMain.h"
#include "netmaster/windows/uSplit.h"
#include "netmaster/windows/tests/ui_fakes.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Each test builds the whole program through Load, with fake parts that record into log. A test
// may end and reload the program within one test.
class MainWindow : public ::testing::Test
{
protected:
    // Clears queued answers and shown questions left over from an earlier test.
    void SetUp() override { TestPrompter().Reset(); }
    void TearDown() override
    {
        // Ends the program before putting back the default start-up components, so every test
        // after this one starts from the defaults.
        EndProgram();
        SetStartupComponents(DefaultStartupComponents());
    }

    // Builds and loads the window; the command line carries the profile.
    bool Load(const QString& strExtra = QString(), int lScreenWidth = 1600)
    {
        // The profile is always "Test". Extra switches are appended; a width below 1000 makes
        // Start fail.
        UseFakeComponents(log, QStringLiteral("/Profile=Test ") + strExtra, QString(), lScreenWidth);
        ProgramServices services;
        services.Window.ShowSplash = false;
        // The program owns the network window; network is only a view of it and is valid until
        // EndProgram. bMasterConnected is read here, so it must be set before Load.
        services.MakeNetworkWindow = [this](frmMain&) {
            log.Calls << "Network made";
            auto pNetwork = std::make_unique<FakeNetworkWindow>(log);
            network = pNetwork.get();
            network->Master = bMasterConnected;
            return std::unique_ptr<INetworkWindow>(std::move(pNetwork));
        };
        services.MakeHardwareManager = [this]() { return std::make_unique<FakeHardwareManager>(log); };
        // One inhibitor, counted each time it is taken, to see whether staying awake is asked for
        // more than once.
        services.MakeKeepAwake = [this]() {
            return std::make_unique<KeepAwake>(
                std::vector<KeepAwake::Inhibitor>{{QStringLiteral("test"), [this]() {
                                                       ++lInhibitorsTaken;
                                                       return KeepAwake::Taken{true, {}, QString()};
                                                   }}});
        };
        services.Window.Desktop = desktop;
        services.Window.ShowDiagnostics = [this](QWidget*) { ++lDiagnosticsShown; };
        // The hardware settings service is given only when a test sets bHardwareSettings, which
        // leaves its menu item disabled otherwise.
        if (bHardwareSettings)
            services.Window.ShowHardwareSettings = [this](QWidget* pOwner) {
                hardwareSettingsOwners << pOwner;
                // The owner is cast to frmMain to record the hardware manager the window holds.
                hardwareSettingsManager = static_cast<frmMain*>(pOwner)->HardwareManager();
            };
        services.Window.ShowTextPreview = [this](const QString& strText, const QString& strCaption, QWidget*) {
            previews << strCaption + QStringLiteral(": ") + strText;
        };
        program = std::make_unique<NetworkMasterProgram>(std::move(services));
        // window is taken before Start, so it can still be checked when Start returns false.
        window = &program->MainWindow();
        window->resize(1200, 800);
        return program->Start();
    }

    // The rows are shown and placed with the window's next refresh: run it.
    void AddThreeSplits()
    {
        window->Splits()->AddSplit(3, QStringLiteral("North"), QStringLiteral("10.0.0.1"));
        window->Splits()->AddSplit(4, QStringLiteral("Centre"), QStringLiteral("10.0.0.2"));
        window->Splits()->AddSplit(5, QStringLiteral("South"), QStringLiteral("10.0.0.3"));
        // Rows are shown and placed only on refresh, so the tests run it at once.
        window->RefreshNow();
    }

    // Row tops in pixels (design twips / 15).
    int Top(int lRow) const { return window->SplitRow(lRow)->geometry().top(); }

    ComponentLog log;
    // Ends the program: the window unloads, then everything goes.
    void EndProgram()
    {
        // Destroying the program also destroys the window it owns, so the pointer is cleared right
        // after.
        program.reset();
        window = nullptr;
    }

    std::unique_ptr<NetworkMasterProgram> program;
    frmMain* window = nullptr;
    FakeNetworkWindow* network = nullptr;
    // Records programs the window starts, instead of really starting them.
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    int lInhibitorsTaken = 0;
    int lDiagnosticsShown = 0;
    QStringList previews;
    bool bMasterConnected = false;
    bool bHardwareSettings = false;
    QList<QWidget*> hardwareSettingsOwners;
    IHardwareManager* hardwareSettingsManager = nullptr;
};
} // namespace

// Without a priority split, the row top is 60 + 315*(n-1) twips: 60, 375 and 690, or 4, 25 and 46
// pixels. Each row is 285 twips (19 px) high.
TEST_F(MainWindow, ThreeSplitsShowThreeRowsInCollectionOrder)
{
    ASSERT_TRUE(Load());
    AddThreeSplits();
    ASSERT_EQ(window->LoadedRowCount(), 3);
    const char* names[] = {"10.0.0.1 North", "10.0.0.2 Centre", "10.0.0.3 South"};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(window->SplitRow(i)->isVisible()) << i;
        EXPECT_EQ(window->SplitRow(i)->NameText(), QString::fromLatin1(names[i - 1])) << i;
    }
    // No priority split: rows from 60 twips, 315 apart, 285 high.
    EXPECT_EQ(Top(1), 60 / 15);
    EXPECT_EQ(Top(2), 375 / 15);
    EXPECT_EQ(Top(3), 690 / 15);
    EXPECT_EQ(window->SplitRow(1)->height(), 285 / 15);
    EXPECT_FALSE(window->PrioritySeparator()->isVisible());
}

TEST_F(MainWindow, PrioritySplitRowComesFirst)
{
    ASSERT_TRUE(Load());
    window->Settings()->SetPrioritySplitIPAddress(QStringLiteral("10.0.0.2"));
    window->LoadSettings();
    AddThreeSplits();
    // The priority row is first and taller (315 twips, 21 px). The separator is at 405 twips and
    // the other rows start at 570, 315 apart.
    EXPECT_EQ(Top(2), 60 / 15);
    EXPECT_EQ(window->SplitRow(2)->height(), 315 / 15);
    EXPECT_EQ(Top(1), 570 / 15);
    EXPECT_EQ(Top(3), 885 / 15);
    EXPECT_TRUE(window->PrioritySeparator()->isVisible());
    EXPECT_EQ(window->PrioritySeparator()->geometry().top(), 405 / 15);

    // The priority split leaves: the first place stays empty, the others close up.
    window->Splits()->RemoveSplitByCommRef(4);
    window->RefreshNow();
    EXPECT_EQ(Top(1), 570 / 15);
    EXPECT_EQ(Top(2), 885 / 15);
    EXPECT_FALSE(window->SplitRow(3)->isVisible());
}

TEST_F(MainWindow, RemovingTheMiddleSplitMovesTheThirdUpAndHidesTheLastRow)
{
    ASSERT_TRUE(Load());
    AddThreeSplits();
    // The row count stays 3. South moves up into row 2 at 375 twips and row 3 is hidden.
    ASSERT_TRUE(window->Splits()->RemoveSplitByCommRef(4));
    window->RefreshNow();
    EXPECT_EQ(window->LoadedRowCount(), 3);
    EXPECT_TRUE(window->SplitRow(1)->isVisible());
    EXPECT_TRUE(window->SplitRow(2)->isVisible());
    EXPECT_FALSE(window->SplitRow(3)->isVisible());
    EXPECT_EQ(window->SplitRow(1)->NameText(), QStringLiteral("10.0.0.1 North"));
    EXPECT_EQ(window->SplitRow(2)->NameText(), QStringLiteral("10.0.0.3 South"));
    EXPECT_EQ(Top(2), 375 / 15);
}

TEST_F(MainWindow, ButtonsSendToEverySplitAndTellTheMaster)
{
    ASSERT_TRUE(Load());
    AddThreeSplits();
    struct Case
    {
        const char* Button;
        const char* FirstToMaster;
        const char* ToEachSplit; // empty: the splits are not sent anything by this button
    };
    const Case cases[] = {
        {"cmdPlayBreak", "LOG GO", ""},
        {"cmdCueBreak", "LOG RECUE", "LOG RECUE"},
        {"cmdDumpBreak", "LOG DUMP ", ""},
        {"cmdPreviousBreak", "LOG PREVIOUS", ""},
        {"cmdDumpGroups", "CG DUMPALL", "CG DUMPALL"},
    };
    for (const Case& c : cases) {
        // The recorder is cleared for each button, so ToMaster[0] is this button's first message.
        network->Recorder.Clear();
        QToolButton* pButton = window->CommandButton(QString::fromLatin1(c.Button));
        ASSERT_NE(pButton, nullptr) << c.Button;
        pButton->click();
        ASSERT_FALSE(network->Recorder.ToMaster.isEmpty()) << c.Button;
        EXPECT_TRUE(network->Recorder.ToMaster[0].startsWith(QString::fromLatin1(c.FirstToMaster)))
            << c.Button << ": " << network->Recorder.ToMaster[0];
        // Only buttons with a non-empty ToEachSplit are checked against splits 3, 4 and 5.
        if (*c.ToEachSplit) {
            const auto sent = network->Recorder.ByDestination();
            for (int32_t ref : {3, 4, 5}) {
                ASSERT_TRUE(sent.count(ref)) << c.Button << " to " << ref;
                EXPECT_TRUE(sent.at(ref).contains(QString::fromLatin1(c.ToEachSplit))) << c.Button << " to " << ref;
            }
        }
    }
}

TEST_F(MainWindow, MasterStatusFollowsModeAndLinks)
{
    ASSERT_TRUE(Load());
    cNetworkControl& control = *window->Settings()->NetworkControl;
    struct Case
    {
        int Mode;
        int ServerState;
        bool LinkConnected;
        bool LinkActive;
        const char* Text;
        QColor Colour; // invalid: the system's button colour
    };
    // Mode 0 is not configured and uses the button colour. In mode 1 the rows follow the server
    // state, whatever the link flags. In mode 2 connected and active give green, active alone
    // gives yellow, and neither gives red. Mode 3 gives an empty name in black.
    const Case cases[] = {
        {0, 3, true, true, " Master: (Not Configured)", QColor()},
        {1, 3, false, false, " Master: Connected to OnAir-1", QColor(0, 255, 0)},
        {1, 1, false, false, " Master: (No Velmar Connection)", QColor(255, 255, 0)},
        {1, 0, true, true, " Master: (Off)", QColor(255, 0, 0)},
        {2, 0, true, true, " Master: Connected to 10.9.0.1", QColor(0, 255, 0)},
        {2, 0, false, true, " Master: Not connected to 10.9.0.1", QColor(255, 255, 0)},
        {2, 3, false, false, " Master: (Off)", QColor(255, 0, 0)},
        {3, 3, true, true, " Master: ", QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        control.MasterMode = c.Mode;
        control.MasterAddress = QStringLiteral("10.9.0.1");
        network->Links.ControlServerState = c.ServerState;
        network->Links.ControlClientName = QStringLiteral("OnAir-1");
        network->Links.MasterLinkConnected = c.LinkConnected;
        network->Links.MasterLinkActive = c.LinkActive;
        // The caption must be recomputed and the window refreshed before the text and colour are
        // read.
        window->UpdateNetMasterCaption();
        window->RefreshNow();
        EXPECT_EQ(window->MasterStatusText(), QString::fromLatin1(c.Text)) << c.Text;
        if (c.Colour.isValid())
            EXPECT_EQ(window->MasterStatusColour(), c.Colour) << c.Text;
        else
            EXPECT_EQ(window->MasterStatusColour(), window->palette().color(QPalette::Button)) << c.Text;
    }
    // The counts come from the fake network window, with two spaces before the bracket.
    EXPECT_EQ(window->SlavesText(), QStringLiteral("Slaves: 0  (Splits: 0)"));
    network->Slaves = 2;
    network->SplitsConnected = 7;
    window->UpdateNetMasterCaption();
    window->RefreshNow();
    EXPECT_EQ(window->SlavesText(), QStringLiteral("Slaves: 2  (Splits: 7)"));
}

TEST_F(MainWindow, CloseBoxAnsweredNoKeepsTheProgramRunning)
{
    ASSERT_TRUE(Load());
    TestPrompter().QueueAnswer(Prompter::Answer::No);
    // QueryUnload returns true when the unload is cancelled: No keeps the window loaded.
    EXPECT_TRUE(window->QueryUnload(frmMain::UnloadMode::CloseBox));
    EXPECT_FALSE(window->IsUnloaded());
    ASSERT_EQ(TestPrompter().ShownItems().size(), 1);
    EXPECT_EQ(TestPrompter().ShownItems()[0].text,
              QStringLiteral("Are you sure you want to quit from Quendra Velmar Network Master v3.6?"));
    // No is the default button: Enter must not quit.
    EXPECT_EQ(int(TestPrompter().ShownItems()[0].buttons), int(Prompter::Buttons::YesNoDefaultNo));
    // Unloads from code are not questioned.
    EXPECT_FALSE(window->QueryUnload(frmMain::UnloadMode::FromCode));
    EXPECT_EQ(TestPrompter().ShownItems().size(), 1);
}

TEST_F(MainWindow, FileExitAnsweredYesShutsDownInOrderWithOneQuestion)
{
    ASSERT_TRUE(Load());
    AddThreeSplits();
    log.Calls.clear();
    TestPrompter().QueueAnswer(Prompter::Answer::Yes);
    window->FileExit();
    EXPECT_TRUE(window->IsUnloaded());
    EXPECT_EQ(TestPrompter().ShownItems().size(), 1);
    EXPECT_EQ(int(TestPrompter().ShownItems()[0].buttons), int(Prompter::Buttons::YesNoDefaultNo));
    EXPECT_EQ(window->Splits(), nullptr);
    EXPECT_EQ(gPlayoutGeneral, nullptr);
    // Shutdown order: hardware first, then network, then the window closes. Splits and the global
    // playout are gone afterwards.
    EXPECT_EQ(log.Calls, (QStringList{"Hardware Unload", "Network Unload", "Close"}));
    // The placement was saved.
    EXPECT_FALSE(qdSettingsFunctions
                     .ReadRegistryString(hkCurrentUser,
                                         StartupRules::ProductKey + QStringLiteral("\\WindowPlacement\\frmMain"),
                                         QStringLiteral("Width"), QString())
                     .isEmpty());
}

TEST_F(MainWindow, StartUpBuildsInOrderAndTheProgramTakesTheHardwareLinesWhileItRuns)
{
    // The global hardware callback is empty before start, is the program while it runs, and is
    // empty again after EndProgram.
    EXPECT_EQ(gHWCallback, nullptr);
    ASSERT_TRUE(Load());
    auto at = [this](const char* pCall) { return log.Calls.indexOf(QString::fromLatin1(pCall)); };
    ASSERT_GE(at("Hardware Load"), 0) << log.Calls.join(QLatin1Char('|')).toStdString();
    // Hardware loads before the network window is made, and the network loads its settings once
    // during start.
    EXPECT_LT(at("Hardware Load"), at("Network made"));
    EXPECT_LT(at("Network made"), at("Network LoadSettings"));
    EXPECT_EQ(log.Calls.count(QStringLiteral("Network LoadSettings")), 1);
    EXPECT_EQ(gHWCallback, program.get());
    EXPECT_TRUE(window->isVisible());

    EndProgram();
    EXPECT_EQ(gHWCallback, nullptr);
}

// Builds the program without Start. Its splits are null, and ending it must leave the hardware
// callback unset.
TEST_F(MainWindow, AProgramNeverStartedEndsCleanly)
{
    ProgramServices services;
    services.Window.ShowSplash = false;
    program = std::make_unique<NetworkMasterProgram>(std::move(services));
    EXPECT_EQ(program->Splits(), nullptr);
    EXPECT_EQ(program->MainWindow().Splits(), nullptr);
    EndProgram();
    EXPECT_EQ(gHWCallback, nullptr);
}

TEST_F(MainWindow, StartUpSwitchesInAnyCase)
{
    // Switch case is ignored: /nosettings hides the Settings menu and /DIAG shows diagnostics
    // once.
    ASSERT_TRUE(Load(QStringLiteral("/nosettings /DIAG")));
    EXPECT_FALSE(window->SettingsMenu()->menuAction()->isVisible());
    EXPECT_EQ(lDiagnosticsShown, 1);
    EndProgram();
    // log is reused across loads, so it is reset before the second program starts.
    log = ComponentLog();
    lDiagnosticsShown = 0;
    // /diagnostics is not taken as /DIAG: nothing is shown and the Settings menu is back.
    ASSERT_TRUE(Load(QStringLiteral("/diagnostics")));
    EXPECT_TRUE(window->SettingsMenu()->menuAction()->isVisible());
    EXPECT_EQ(lDiagnosticsShown, 0);
}

TEST_F(MainWindow, ScreenNarrowerThan1000PixelsStopsStartUpWithTheWarning)
{
    // A 999-pixel screen: Start fails after one warning, no playout is made, and the window is
    // unloaded.
    EXPECT_FALSE(Load(QString(), 999));
    ASSERT_EQ(TestPrompter().ShownItems().size(), 1);
    EXPECT_EQ(TestPrompter().ShownItems()[0].text, StartupRules::ScreenWarningText());
    EXPECT_EQ(log.PlayoutsMade, 0);
    EXPECT_TRUE(window->IsUnloaded());
}

TEST_F(MainWindow, LoadSettingsKeepsAwakeOnceAndCuesNowWithoutAMaster)
{
    ASSERT_TRUE(Load());
    window->LoadSettings();
    // Two more loads take the Network LoadSettings count to 3 (one at start plus two), while the
    // keep-awake inhibitor is still taken only once.
    window->LoadSettings();
    window->RefreshNow();
    EXPECT_EQ(lInhibitorsTaken, 1);
    EXPECT_EQ(window->Splits()->GetCurrentBreakDate().Date, qdDateFunctions.NowSerialDate().Date);
    EXPECT_TRUE(window->RangeText().startsWith(QStringLiteral("Requested Break Range: ")));
    EXPECT_TRUE(window->RangeText().contains(QStringLiteral(" Current Break: ")));
    EXPECT_EQ(log.Calls.count(QStringLiteral("Network LoadSettings")), 3);

    EndProgram();
    bMasterConnected = true;
    // With a master connected at start, no break is cued, so the current break date stays 0.
    ASSERT_TRUE(Load());
    EXPECT_EQ(window->Splits()->GetCurrentBreakDate().Date, 0);
}

TEST_F(MainWindow, RowPopupActsOnTheRowLastClicked)
{
    ASSERT_TRUE(Load());
    AddThreeSplits();
    // Button 2 on row 1, then row 2. The pop-up tag follows the last row, 2, and its split has
    // comm ref 4, hence "history of 4".
    window->SplitRowMouseUp(1, 2, 0, 5, 5);
    window->SplitRowMouseUp(2, 2, 0, 5, 5);
    window->SplitPopupMenu()->close();
    EXPECT_EQ(window->PopupTag(), 2);
    window->ShowHistory();
    EXPECT_EQ(previews, (QStringList{"Display Connection History: history of 4"}));
    EXPECT_TRUE(desktop->Programs.isEmpty());
}

TEST_F(MainWindow, LeftClickStartsTheMonitorWithAnArgumentListForPlainAddressesOnly)
{
    ASSERT_TRUE(Load());
    window->Splits()->AddSplit(3, QStringLiteral("North"), QStringLiteral("10.0.0.1"));
    window->Splits()->AddSplit(4, QStringLiteral("Odd"), QStringLiteral("-x /c rm"));

    // Without the monitor program nothing happens.
    window->SplitRowMouseUp(1, 1, 0, 5, 5);
    EXPECT_TRUE(desktop->Programs.isEmpty());

    const QString strMonitor =
        QuendraPaths::ProgramFilesFolder() + QStringLiteral("/Quendra/Velmar v3.5/Tools/Monitor/VelmarMonitor3.exe");
    // An empty file at the monitor path is enough for the click to start it.
    QDir().mkpath(QFileInfo(strMonitor).path());
    QFile file(strMonitor);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    window->SplitRowMouseUp(1, 1, 0, 5, 5);
    ASSERT_EQ(desktop->Programs.size(), 1);
    EXPECT_EQ(desktop->Programs[0], strMonitor);
    // The row's address is passed with port 6951 as a single argument.
    EXPECT_EQ(desktop->Arguments[0], (QStringList{"/Computer=10.0.0.1:6951"}));

    // Row 2's address "-x /c rm" is not a plain address, so nothing more is started.
    window->SplitRowMouseUp(2, 1, 0, 5, 5);
    EXPECT_EQ(desktop->Programs.size(), 1);
    file.remove();
}

TEST_F(MainWindow, CtrlASelectsTheWholeLogButCtrlShiftADoesNot)
{
    ASSERT_TRUE(Load());
    QPlainTextEdit* pLog = window->txtLog();
    pLog->setPlainText(QStringLiteral("line one\nline two"));
    pLog->moveCursor(QTextCursor::End);
    QKeyEvent ctrlShiftA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("A"));
    // Ctrl+Shift+A must not select all.
    QCoreApplication::sendEvent(pLog, &ctrlShiftA);
    EXPECT_FALSE(pLog->textCursor().hasSelection());
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(pLog, &ctrlA);
    // selectedText turns each newline into one U+2029 character, so a full selection has the same
    // length as the plain text.
    EXPECT_EQ(pLog->textCursor().selectedText().size(), pLog->toPlainText().size());
}

TEST_F(MainWindow, FileLocationsReopenTheProfileOnlyWhenConfirmed)
{
    ASSERT_TRUE(Load());
    // The global playout must be the fake, so the test can set its answer to the file locations
    // dialog.
    auto* pPlayout = dynamic_cast<FakePlayout*>(gPlayoutGeneral);
    ASSERT_NE(pPlayout, nullptr);
    QAction* pItem = window->findChild<QAction*>(QStringLiteral("mnuVelmarFileLocations"));
    ASSERT_NE(pItem, nullptr);

    log.Calls.clear();
    pItem->trigger();
    EXPECT_EQ(log.Calls, (QStringList{"FileLocations"}));

    log.Calls.clear();
    pPlayout->FileLocationsAnswer = true;
    pItem->trigger();
    // Only a confirmed dialog applies and reopens the "Test" profile.
    EXPECT_EQ(log.Calls, (QStringList{"FileLocations", "Apply Test", "Open Test 1 0"}));
}

TEST_F(MainWindow, MenuItemsOfWindowsNotInTheProgramAreDisabled)
{
    ASSERT_TRUE(Load());
    // None of these windows is given in the services by default, so their menu items are disabled.
    for (const char* pszName : {"mnuVelmarSettings", "mnuHardwareSettings", "mnuUpdateInfo", "mnuHelpAbout"}) {
        QAction* pItem = window->findChild<QAction*>(QString::fromLatin1(pszName));
        ASSERT_NE(pItem, nullptr) << pszName;
        EXPECT_FALSE(pItem->isEnabled()) << pszName;
    }
    // Given in the test's services, so enabled.
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("mnuDiagnostics"))->isEnabled());
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("mnuShowHistory"))->isEnabled());
}

TEST_F(MainWindow, HardwareCardSettingsOpensOverTheWindowWithTheRunningManager)
{
    bHardwareSettings = true;
    ASSERT_TRUE(Load());
    QAction* pItem = window->findChild<QAction*>(QStringLiteral("mnuHardwareSettings"));
    ASSERT_NE(pItem, nullptr);
    EXPECT_TRUE(pItem->isEnabled());
    pItem->trigger();
    // The dialog is owned by the main window and gets the hardware manager loaded at start.
    EXPECT_EQ(hardwareSettingsOwners, QList<QWidget*>{window});
    EXPECT_NE(hardwareSettingsManager, nullptr); // the manager start-up loaded, for Apply to reload
    EXPECT_EQ(hardwareSettingsManager, window->HardwareManager());
}

TEST_F(MainWindow, FirstRunOpensMaximisedAndASavedPlacementIsRestored)
{
    const QString strPlacement = StartupRules::ProductKey + QStringLiteral("\\WindowPlacement\\frmMain");
    // With no saved placement, the first run opens maximised.
    qdSettingsFunctions.DeleteRegistryKey(hkCurrentUser, strPlacement);
    ASSERT_TRUE(Load());
    EXPECT_TRUE(window->isMaximized());
    EndProgram();

    // Written after the first program has ended, so the second Load reads a 1100 by 700 window at
    // 10,10, not maximised.
    for (const char* pName : {"Left", "Top"})
        qdSettingsFunctions.WriteRegistryLong(hkCurrentUser, strPlacement, QString::fromLatin1(pName), 10);
    qdSettingsFunctions.WriteRegistryLong(hkCurrentUser, strPlacement, QStringLiteral("Width"), 1100);
    qdSettingsFunctions.WriteRegistryLong(hkCurrentUser, strPlacement, QStringLiteral("Height"), 700);
    qdSettingsFunctions.WriteRegistryLong(hkCurrentUser, strPlacement, QStringLiteral("Maximised"), 0);
    log = ComponentLog();
    ASSERT_TRUE(Load());
    EXPECT_FALSE(window->isMaximized());
}

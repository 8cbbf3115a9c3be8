// The start-up procedure against recording components: which profile is
// used, when the chooser is asked and "LastProfile" written, refusals, the
// folders, and the order of the shut-down procedure.

#include "common/CommonModule.h"
#include "netmaster/windows/KeepAwake.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/windows/StartupRules.h"
#include "netmaster/windows/VelmarStartup.h"
#include "netmaster/windows/tests/ui_fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Shared set-up for the start-up tests. SetUp deletes the product key, so LastProfile falls back
// to "(none)", and clears gProfileName. TearDown ends any start-up and puts the default components
// back, so no fake outlives its test's ComponentLog.
class StartupSequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPrompter().Reset();
        qdSettingsFunctions.DeleteRegistryKey(hkCurrentUser, StartupRules::ProductKey);
        // The debug mode is set before each test, because several tests look for messages in
        // DebugLogText.
        qdGeneralFunctions.SetDebugMode(5);
        gProfileName.clear();
    }
    void TearDown() override
    {
        TerminateVelmarNetworkMaster();
        SetStartupComponents(DefaultStartupComponents());
    }
    QString LastProfile() const
    {
        // "(none)" is the default for a missing value, which tells "never stored" apart from any
        // stored profile name.
        return qdSettingsFunctions.ReadRegistryString(hkCurrentUser, StartupRules::ProductKey,
                                                      StartupRules::LastProfileValue, QStringLiteral("(none)"));
    }
    bool Start(const QString& strArgument = QString())
    {
        return InitialiseVelmarNetwork(nullptr, true, StartupRules::ProductKey, strArgument);
    }
    ComponentLog log;
};
} // namespace

TEST_F(StartupSequence, CommandLineProfileSkipsTheChooserAndLeavesLastProfileAlone)
{
    // The command line's "Studio" beats both the argument "Argument" and the chooser's "Chosen",
    // so the chooser is never shown.
    UseFakeComponents(log, QStringLiteral("/profile=Studio"), QStringLiteral("Chosen"));
    ASSERT_TRUE(Start(QStringLiteral("Argument")));
    EXPECT_EQ(gProfileName, QStringLiteral("Studio"));
    EXPECT_EQ(log.ChooserShown, 0);
    EXPECT_EQ(LastProfile(), QStringLiteral("(none)"));
    EXPECT_EQ(gProfileFolder, StartupRules::ProfileFolderFor(QStringLiteral("Studio")));
    EXPECT_TRUE(QDir(gProfileFolder).exists());
    // The comm log folder is made inside playout folder 4. With FakePlayout that folder is
    // CommonAppData/playout/4.
    EXPECT_TRUE(QDir(StartupRules::CommLogFolderFor(gPlayoutGeneral->ProfileFolder(4))).exists());
    // FakePlayout logs the bools as numbers, so "1 1" means the profile was opened with create and
    // full open both true.
    EXPECT_TRUE(log.Calls.contains(QStringLiteral("Open Studio 1 1")));
}

TEST_F(StartupSequence, ArgumentProfileSkipsTheChooser)
{
    UseFakeComponents(log, QStringLiteral("/DEBUG"), QStringLiteral("Chosen"));
    ASSERT_TRUE(Start(QStringLiteral("Forced")));
    EXPECT_EQ(gProfileName, QStringLiteral("Forced"));
    EXPECT_EQ(log.ChooserShown, 0);
    EXPECT_EQ(LastProfile(), QStringLiteral("(none)"));
}

TEST_F(StartupSequence, ChooserSuggestsTheLastProfileAndStoresTheChoice)
{
    UseFakeComponents(log, QString(), QStringLiteral("Evening"));
    ASSERT_TRUE(Start());
    // With nothing stored, the chooser is first told to suggest "Profile1" and is then asked under
    // the Auralith profiles key.
    EXPECT_EQ(log.Calls.value(0), QStringLiteral("Suggest Profile1"));
    EXPECT_EQ(log.Calls.value(1), QStringLiteral("Choose Software\\Quendra\\Auralith\\Profiles"));
    EXPECT_EQ(gProfileName, QStringLiteral("Evening"));
    EXPECT_EQ(LastProfile(), QStringLiteral("Evening"));

    // A second start-up after shutting down must suggest the name the first run stored.
    TerminateVelmarNetworkMaster();
    // A fresh log, so value(0) is this run's first call and not the earlier run's.
    log = ComponentLog();
    UseFakeComponents(log, QString(), QStringLiteral("Evening"));
    ASSERT_TRUE(Start());
    EXPECT_EQ(log.Calls.value(0), QStringLiteral("Suggest Evening"));
}

TEST_F(StartupSequence, CancelledChooserEndsWithoutABoxAndWithoutThePlayoutInterface)
{
    // An empty chooser answer is treated as a cancel: nothing is stored, no playout object is made
    // and no box is shown.
    UseFakeComponents(log, QString(), QString());
    EXPECT_FALSE(Start());
    EXPECT_EQ(log.ChooserShown, 1);
    EXPECT_EQ(log.PlayoutsMade, 0);
    EXPECT_EQ(gPlayoutGeneral, nullptr);
    EXPECT_TRUE(TestPrompter().ShownItems().isEmpty());
    EXPECT_EQ(LastProfile(), QStringLiteral("(none)"));
    EXPECT_TRUE(DebugLogText().contains(QStringLiteral("No Profile chosen so finished")));
}

TEST_F(StartupSequence, ProfileNamesThatWouldLeaveTheProfilesFolderAreRefused)
{
    // Each name either climbs with ".." or holds a path separator. Each one must give exactly one
    // box that quotes the bad name, and it must do so before any playout object is made.
    const char* names[] = {"../Other", "a/b", "..", "x\\y"};
    for (const char* pszName : names) {
        TestPrompter().Reset();
        log = ComponentLog();
        UseFakeComponents(log, QStringLiteral("/Profile=") + QString::fromLatin1(pszName), QString());
        EXPECT_FALSE(Start()) << pszName;
        EXPECT_EQ(log.PlayoutsMade, 0) << pszName;
        ASSERT_EQ(TestPrompter().ShownItems().size(), 1) << pszName;
        EXPECT_TRUE(TestPrompter().ShownItems()[0].text.contains(QString::fromLatin1(pszName))) << pszName;
    }
    // "../Other" must not have made a folder next to Profiles.
    EXPECT_FALSE(
        QDir(QuendraPaths::CommonAppData() + QStringLiteral("/Quendra/Velmar Network v3/Tools/Master/Other")).exists());

    // The chooser's answer is checked the same way, and not stored.
    TestPrompter().Reset();
    log = ComponentLog();
    // The chooser's unsafe answer is refused as well, and LastProfile stays unwritten.
    UseFakeComponents(log, QString(), QStringLiteral("../../Escape"));
    EXPECT_FALSE(Start());
    EXPECT_EQ(LastProfile(), QStringLiteral("(none)"));
}

TEST_F(StartupSequence, PlayoutInterfaceThatDoesNotOpenStopsStartUp)
{
    // The width of 1600 passes the screen check, but OpenProfile returns false, so start-up fails
    // without showing any box.
    UseFakeComponents(log, QStringLiteral("/Profile=Studio"), QString(), 1600, false);
    EXPECT_FALSE(Start());
    EXPECT_TRUE(TestPrompter().ShownItems().isEmpty());
}

TEST_F(StartupSequence, NarrowScreenShowsTheErrorBox)
{
    // A width of 999 fails the check. Only the screen error box is shown, and no playout object is
    // made.
    UseFakeComponents(log, QStringLiteral("/Profile=Studio"), QString(), 999);
    EXPECT_FALSE(Start());
    ASSERT_EQ(TestPrompter().ShownItems().size(), 1);
    EXPECT_EQ(TestPrompter().ShownItems()[0].text, StartupRules::ScreenErrorText());
    EXPECT_EQ(log.PlayoutsMade, 0);
}

TEST_F(StartupSequence, AFolderThatCannotBeMadeIsLoggedAndStartUpGoesOn)
{
    // A file where the profile folder should be.
    const QString strFolder = StartupRules::ProfileFolderFor(QStringLiteral("Blocked"));
    // A plain file is created at the profile folder's path, so the folder cannot be made there.
    QDir().mkpath(QFileInfo(strFolder).path());
    QFile blocker(strFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    UseFakeComponents(log, QStringLiteral("/Profile=Blocked"), QString());
    // A folder that cannot be made only writes a debug-log line, and start-up still succeeds.
    EXPECT_TRUE(Start());
    EXPECT_TRUE(DebugLogText().contains(QStringLiteral("Could not create the profile folder '") +
                                        StartupRules::ProfileFolderFor(QStringLiteral("Blocked"))));
    // Removes the file so later runs can use the "Blocked" folder path.
    blocker.remove();
}

TEST_F(StartupSequence, ShutDownReleasesTheAudioSideBeforeClosingThePlayoutInterface)
{
    UseFakeComponents(log, QStringLiteral("/Profile=Studio"), QString());
    ASSERT_TRUE(Start());
    ASSERT_NE(gPlayoutAudio, nullptr);
    // FakePlayout::Close logs plain "Close" only when gPlayoutAudio is already null. So if "Close"
    // is the last call, the audio side was released first.
    TerminateVelmarNetworkMaster();
    EXPECT_EQ(log.Calls.last(), QStringLiteral("Close"));
    EXPECT_EQ(gPlayoutGeneral, nullptr);
    EXPECT_EQ(gPlayoutAudio, nullptr);
}

TEST(KeepAwakeInhibitors, TakenOnceHoweverOftenAndMissingOnesAreLogged)
{
    qdGeneralFunctions.SetDebugMode(5);
    int lScreenSaver = 0;
    int lReleased = 0;
    int lLogin = 0;
    {
        // Two inhibitors: the first is taken and has a release step, the second reports that it is
        // not available.
        KeepAwake awake({{QStringLiteral("screen saver"),
                          [&]() {
                              ++lScreenSaver;
                              return KeepAwake::Taken{true, [&]() { ++lReleased; }, QString()};
                          }},
                         {QStringLiteral("sleep and idle"), [&]() {
                              ++lLogin;
                              return KeepAwake::Taken{false, {}, QStringLiteral("no system bus")};
                          }}});
        // Acquire returns 1, the number of inhibitors taken. Repeated calls do not run either
        // taker again.
        EXPECT_EQ(awake.Acquire(), 1);
        EXPECT_EQ(awake.Acquire(), 1);
        EXPECT_EQ(awake.Acquire(), 1);
        EXPECT_EQ(lScreenSaver, 1);
        EXPECT_EQ(lLogin, 1);
        EXPECT_EQ(lReleased, 0);
    }
    // Leaving the scope destroys awake, which runs the taken inhibitor's release exactly once.
    EXPECT_EQ(lReleased, 1);
    EXPECT_TRUE(DebugLogText().contains(
        QStringLiteral("Keep awake: sleep and idle inhibitor not available (no system bus); going on without it")));
}

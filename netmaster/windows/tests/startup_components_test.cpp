// The project's own stand-ins that start-up creates: the playout interface's
// folders and command list, the profile library's store, the renderer's
// colour schemes, and the monitor program's places and arguments.

#include "netmaster/windows/MonitorLaunch.h"
#include "netmaster/windows/PlayoutGeneral.h"
#include "netmaster/windows/ProfileLibrary.h"
#include "netmaster/windows/RenderServices.h"
#include "netmaster/windows/StartupRules.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include "netmaster/windows/tests/ui_fakes.h"

#include <QDir>
#include <gtest/gtest.h>

// Each profile folder is looked up by number, 0 to 4, and a number past 4 gives an empty string.
// Opening with both flags true creates the folders on disk. Reopening with the last flag false
// re-reads Folders.ini in the profile root, so an entry stored under "Folders"/"4" replaces folder
// 4.
TEST(PlayoutStandIn, FoldersByNumberWithStoredOverrides)
{
    PlayoutGeneral playout;
    EXPECT_EQ(playout.ProfileFolder(4), QString()); // no profile open yet
    ASSERT_TRUE(playout.OpenProfile(QStringLiteral("North"), true, true));
    const QString strRoot = PlayoutGeneral::ProfileRoot(QStringLiteral("North"));
    EXPECT_EQ(playout.ProfileFolder(0), strRoot);
    EXPECT_EQ(playout.ProfileFolder(1), strRoot + QStringLiteral("/Audio"));
    EXPECT_EQ(playout.ProfileFolder(4), strRoot + QStringLiteral("/Data"));
    EXPECT_EQ(playout.ProfileFolder(5), QString());
    EXPECT_TRUE(QDir(playout.ProfileFolder(4)).exists());

    // The override is written straight into the profile's Folders.ini, so the next OpenProfile has
    // to find it there and not in the table it built in memory.
    const QString strElsewhere = QuendraPaths::Root() + QStringLiteral("/elsewhere");
    qdSettingsFunctions.WriteIniString(QStringLiteral("Folders"), QStringLiteral("4"), strElsewhere,
                                       strRoot + QStringLiteral("/Folders.ini"));
    ASSERT_TRUE(playout.OpenProfile(QStringLiteral("North"), true, false));
    EXPECT_EQ(playout.ProfileFolder(4), strElsewhere);
    // Re-reading the table makes no folder.
    EXPECT_FALSE(QDir(strElsewhere).exists());

    // After Close no profile is open, so folder 4 is empty again, just as before the first
    // OpenProfile.
    EXPECT_TRUE(playout.Close());
    EXPECT_EQ(playout.ProfileFolder(4), QString());
}

TEST(PlayoutStandIn, RefusesProfileNamesThatLeaveItsFolder)
{
    PlayoutGeneral playout;
    // "../../x" would climb two levels out of the profiles root. The empty name has no folder of
    // its own, so it is refused too.
    EXPECT_FALSE(playout.OpenProfile(QStringLiteral("../../x"), true, true));
    EXPECT_FALSE(playout.OpenProfile(QString(), true, true));
    // Both refusals leave the object with no open profile, so even folder 0, the root, comes back
    // empty.
    EXPECT_EQ(playout.ProfileFolder(0), QString());
}

TEST(PlayoutStandIn, CommandListAndAudioFormats)
{
    PlayoutGeneral playout;
    QStringList commands = playout.CommandList();
    EXPECT_FALSE(commands.isEmpty());
    // removeDuplicates returns how many entries it removed, so zero means each command is listed
    // once.
    EXPECT_EQ(commands.removeDuplicates(), 0);
    IPlayoutAudio* pAudio = playout.Audio();
    ASSERT_NE(pAudio, nullptr);
    // Audio devices are numbered from 1. Devices 1 and 2 exist and 3 does not, so two devices are
    // offered.
    ASSERT_NE(pAudio->Device(1), nullptr);
    ASSERT_NE(pAudio->Device(2), nullptr);
    EXPECT_EQ(pAudio->Device(3), nullptr);
    EXPECT_TRUE(pAudio->Device(1)->ShareFormat());
}

TEST(ProfileLibraryStore, ListsProfilesAddedAndRefusesUnsafeNames)
{
    const QString strKey = QStringLiteral("Software\\Test\\Profiles");
    // The key must start with no profiles, so the later list holds only what this test adds.
    EXPECT_TRUE(ProfileLibrary::ListProfiles(strKey).isEmpty());
    EXPECT_TRUE(ProfileLibrary::AddProfile(strKey, QStringLiteral("studio b")));
    EXPECT_TRUE(ProfileLibrary::AddProfile(strKey, QStringLiteral("Studio A")));
    // Adding a name that is already there still returns true, and the final list holds it only
    // once.
    EXPECT_TRUE(ProfileLibrary::AddProfile(strKey, QStringLiteral("Studio A")));
    EXPECT_FALSE(ProfileLibrary::AddProfile(strKey, QStringLiteral("..")));
    EXPECT_FALSE(ProfileLibrary::AddProfile(strKey, QStringLiteral("a\\b")));
    // Both names are listed once each, with "Studio A" first. The names refused above, one
    // climbing out and one holding a backslash, are not in the list.
    EXPECT_EQ(ProfileLibrary::ListProfiles(strKey), (QStringList{"Studio A", "studio b"}));
}

TEST(RendererColours, SchemeChangeRaisesFactorsChanged)
{
    RenderServices services;
    Renderer* pRenderer = services.Item(1);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(services.Item(2), nullptr);
    int lChanges = 0;
    // lChanges counts each FactorsChanged emission, so the checks below see exactly one signal per
    // scheme change.
    QObject::connect(pRenderer, &Renderer::FactorsChanged, [&]() { ++lChanges; });
    const QColor standardBack = pRenderer->BackColour();
    pRenderer->SetColourScheme(Renderer::EnterpriseScheme);
    EXPECT_EQ(lChanges, 1);
    EXPECT_NE(pRenderer->BackColour(), standardBack);
    // Going back to the standard scheme raises a second signal and restores the exact back colour
    // first read.
    pRenderer->SetColourScheme(Renderer::StandardScheme);
    EXPECT_EQ(lChanges, 2);
    EXPECT_EQ(pRenderer->BackColour(), standardBack);
}

TEST(RendererColours, FormBackColourIsTheWindowColourOfEachScheme)
{
    RenderServices services;
    Renderer* pRenderer = services.Item(1);
    ASSERT_NE(pRenderer, nullptr);
    const QColor standardForm = pRenderer->FormBackColour();
    EXPECT_NE(standardForm, pRenderer->BackColour()); // a window stands apart from its panels
    // QColor lightness runs from 0 to 255, so 128 splits the light looks from the dark ones.
    EXPECT_GT(standardForm.lightness(), 128);         // the standard look is light
    pRenderer->SetColourScheme(Renderer::EnterpriseScheme);
    EXPECT_NE(pRenderer->FormBackColour(), pRenderer->BackColour());
    EXPECT_LT(pRenderer->FormBackColour().lightness(), 128); // the enterprise look is dark
    pRenderer->SetColourScheme(Renderer::StandardScheme);
    EXPECT_EQ(pRenderer->FormBackColour(), standardForm);
}

TEST(MonitorProgram, PlacesInOrderAndArguments)
{
    // Places are built from the program-files root "/pf" and the program's own folder "/app/bin".
    // The ".." segments are kept as written, not resolved, and the expected order is the order of
    // the list.
    const QStringList places = MonitorProgramCandidates(QStringLiteral("/pf"), QStringLiteral("/app/bin"));
    EXPECT_EQ(places,
              (QStringList{
                  "/pf/Quendra/Velmar v3.5/Tools/Monitor/VelmarMonitor3.exe",
                  "/app/bin/../../Monitor/VelmarMonitor3.exe",
                  "/app/bin/../../../Velmar v3.5/Tools/Monitor/VelmarMonitor3.exe",
                  "/app/bin/../../../../../Velmar/v3.5/Trunk/Tools/Monitor/VelmarMonitor3.exe",
              }));
    // The address is passed through unchanged, with ":6951" appended after it.
    EXPECT_EQ(MonitorArguments(QStringLiteral("10.1.2.3")), (QStringList{"/Computer=10.1.2.3:6951"}));
}

TEST(MonitorProgram, OnlyPlainHostAddressesAreUsed)
{
    struct Case
    {
        const char* Address;
        bool Plain;
    };
    // Every address that is refused holds something the accepted ones lack: it is empty, starts
    // with "-", or holds "/", "=", a blank, ";", "$", brackets or quotes.
    const Case cases[] = {
        {"10.1.2.3", true},        {"::1", true},         {"split-north.example", true},
        {"host7", true},           {"", false},           {"-x", false},
        {"/Computer=evil", false}, {"a b", false},        {"host;rm -rf", false},
        {"$(reboot)", false},      {"\"quoted\"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainHostAddress(QString::fromLatin1(c.Address)), c.Plain) << c.Address;
}

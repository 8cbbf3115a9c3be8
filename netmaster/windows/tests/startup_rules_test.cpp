// The start-up rules as pure functions: which profile wins, the first
// requested break range, the switches and the screen check.

#include "netmaster/windows/StartupRules.h"
#include "common/helpers/cqdDateFunctions.h"
#include "netmaster/windows/tests/ui_fakes.h"

#include <gtest/gtest.h>

using namespace StartupRules;

namespace {
// At and Text go through qdDateFunctions in both directions. The ranges are therefore compared as
// text, in the same form as the case strings.
SerialDate At(const char* pszText)
{
    return qdDateFunctions.TextToSerialDate(QString::fromLatin1(pszText));
}
QString Text(const SerialDate& sd)
{
    return qdDateFunctions.SerialDateToText(sd, 2);
}
} // namespace

TEST(StartupRules, ProfilePrecedence)
{
    struct Case
    {
        const char* Name;
        const char* CommandLine;
        const char* Argument;
        const char* Expected;
        ProfileSource Source;
    };
    // Order of precedence: a /Profile= value on the command line, then the argument, then none,
    // which means the chooser is asked. The switch matches in any case and its value stops at the
    // next blank. An empty value, or a longer switch such as /ProfileX, does not count.
    const Case cases[] = {
        {"command line wins over the argument", "/Profile=Studio", "Other", "Studio", ProfileSource::CommandLine},
        {"switch in any case", "/DEBUG /pRoFiLe=Late", "", "Late", ProfileSource::CommandLine},
        {"value ends at the next blank", "/Profile=North /diag", "", "North", ProfileSource::CommandLine},
        {"argument without a switch", "/DEBUG", "Forced", "Forced", ProfileSource::Argument},
        {"empty switch value falls to the argument", "/Profile=", "Forced", "Forced", ProfileSource::Argument},
        {"a longer switch is not /Profile", "/ProfileX=Wrong", "", "", ProfileSource::None},
        {"nothing: ask the chooser", "", "", "", ProfileSource::None},
    };
    for (const Case& c : cases) {
        const ProfileChoice choice = ForcedProfile(QString::fromLatin1(c.CommandLine), QString::fromLatin1(c.Argument));
        EXPECT_EQ(choice.Name, QString::fromLatin1(c.Expected)) << c.Name;
        EXPECT_EQ(int(choice.Source), int(c.Source)) << c.Name;
    }
}

TEST(StartupRules, InitialBreakRangeFrom15MinutesBeforeTheMinuteToTheEndOfTheNextHour)
{
    struct Case
    {
        const char* Name;
        const char* Now;
        const char* Start;
        const char* End;
    };
    // Worked example: at 10:37:25 the seconds are dropped, giving 10:37, and 15 minutes earlier is
    // 10:22:00. The range ends at the last second of the next hour, 11:59:59. At 00:05:30 the
    // start crosses back to 23:50 the day before, and at 23:59:59 on 31 December the end lands in
    // the next year.
    const Case cases[] = {
        {"the example", "2026-03-10T10:37:25", "2026-03-10T10:22:00", "2026-03-10T11:59:59"},
        {"fraction of a second", "2026-03-10T10:37:25.75", "2026-03-10T10:22:00", "2026-03-10T11:59:59"},
        {"on the hour", "2026-03-10T14:00:00", "2026-03-10T13:45:00", "2026-03-10T15:59:59"},
        {"late evening ends the next day", "2026-03-10T23:40:00", "2026-03-10T23:25:00", "2026-03-11T00:59:59"},
        {"just after midnight starts the day before", "2026-03-11T00:05:30", "2026-03-10T23:50:00",
         "2026-03-11T01:59:59"},
        {"last second of the year", "2026-12-31T23:59:59", "2026-12-31T23:44:00", "2027-01-01T00:59:59"},
    };
    for (const Case& c : cases) {
        const auto range = InitialBreakRange(At(c.Now));
        EXPECT_EQ(Text(range.first), QString::fromLatin1(c.Start)) << c.Name;
        EXPECT_EQ(Text(range.second), QString::fromLatin1(c.End)) << c.Name;
    }
}

TEST(StartupRules, SwitchesMatchInAnyCaseAndAsWholeSwitches)
{
    struct Case
    {
        const char* CommandLine;
        const char* Switch;
        bool Expected;
    };
    // A switch must stand whole and begin a blank-separated word. So /diag does not match
    // "/diagnostics", nor "/Profile=X/diag" where it is glued to the value before it.
    const Case cases[] = {
        {"/nosettings", "/NOSETTINGS", true},
        {"/Profile=A /NoSettings", "/NOSETTINGS", true},
        {"/DIAG", "/diag", true},
        {"/Diag /Profile=B", "/diag", true},
        {"/diagnostics", "/diag", false},
        {"/Profile=X/diag", "/diag", false},
        {"/NOSETTINGSX", "/NOSETTINGS", false},
        {"", "/diag", false},
    };
    for (const Case& c : cases) {
        // HasStartupSwitch is given StartupOptions' form of the line, not the raw line, and the
        // switch is written in either case.
        const QString strOptions = StartupOptions(QString::fromLatin1(c.CommandLine));
        EXPECT_EQ(HasStartupSwitch(strOptions, QString::fromLatin1(c.Switch)), c.Expected)
            << c.CommandLine << " / " << c.Switch;
    }
    // StartupOptions upper-cases the whole line, the profile value included, and puts a blank in
    // front. Every switch, the first one too, then follows a blank.
    EXPECT_EQ(StartupOptions(QStringLiteral("/diag /Profile=Abc")), QStringLiteral(" /DIAG /PROFILE=ABC"));
}

TEST(StartupRules, ScreenCheckAcceptsExactly1000PixelsAndMore)
{
    // The width limit is 1000 pixels: 999 fails and 1000 passes.
    EXPECT_FALSE(ScreenWideEnough(999));
    EXPECT_TRUE(ScreenWideEnough(1000));
    EXPECT_TRUE(ScreenWideEnough(1600));
    EXPECT_EQ(ScreenWarningText(),
              QStringLiteral("Velmar Network Master will only run in 1024x768 screen resolution or higher."));
    // The error text is checked only at its two ends, so its middle part may change.
    EXPECT_TRUE(ScreenErrorText().startsWith(
        QStringLiteral("You must have your display set to at least 1024x768 to use Velmar Network Master\n\n")));
    EXPECT_TRUE(ScreenErrorText().endsWith(
        QStringLiteral("\n\nQuendra strongly recommend you use a resolution of 1024x768 or higher")));
}

TEST(StartupRules, FoldersOfTheProfile)
{
    // The profile folder is CommonAppData plus a fixed path plus the profile name as given, blank
    // included.
    EXPECT_EQ(ProfileFolderFor(QStringLiteral("Studio A")),
              QuendraPaths::CommonAppData() +
                  QStringLiteral("/Quendra/Velmar Network v3/Tools/Master/Profiles/Studio A"));
    // The comm log folder is just "Velmar Network Master" appended to the folder it is given.
    EXPECT_EQ(CommLogFolderFor(QStringLiteral("/data/4")), QStringLiteral("/data/4/Velmar Network Master"));
}

// The single-word command set: commands with blank-separated arguments,
// gated like their word-set forms (except "AD_CUE"), never passed up to a
// higher network master, and answered in the same single-word form.
#include "netmaster/network/tests/interp_fixture.h"

#include "common/DebugLog.h"

#include <gtest/gtest.h>

namespace {

// Same UTF-8 wrapper as in the report tests, kept local to this unnamed namespace.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The day number of the current break (2026-12-14) as the commands write it.
QString Day()
{
    // Date of the current break's time stamp, so rows build their day arguments without writing
    // the number out.
    return QString::number(At("2026-12-14T10:00:00").Date);
}

// One single-word row. The fields after Calls and Answers set the gates, the break-running flag,
// the failure flag, the master mode and whether the split list is empty.
struct WordCase
{
    const char* Name;
    QString Message;
    bool Handled = true;
    QStringList Calls = {};
    QStringList Answers = {}; // to the source (5)
    // Becomes RespondLogPlayCommands. With it off, AD_PLAY is refused, while CART_GROUP, tested
    // with both gates off, still plays.
    bool PlayGate = true;
    // Becomes RespondLogOtherCommands, which gates AD_RECUE, AD_DUMP and AD_PREVIOUS; AD_CUE
    // ignores both gates.
    bool OtherGate = true;
    // Sets Splits.Running. Only AD_CUE is tested with it, and it is refused while a break runs.
    bool Running = false;
    bool Fail = false;
    int32_t Mode = mmOnAirConnects;
    // Empties Splits.Names, which leaves SERVICE_NAME? with nothing to answer, so it is not
    // handled.
    bool NoSplits = false;
};

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << c.Name;
}

class InterpSingleWord : public ::testing::TestWithParam<WordCase>
{ };

TEST_P(InterpSingleWord, CarriesOutOrAnswers)
{
    const WordCase& c = GetParam();
    InterpNetwork net;
    net.Control().MasterMode = c.Mode;
    net.Control().RespondLogPlayCommands = c.PlayGate;
    net.Control().RespondLogOtherCommands = c.OtherGate;
    net.Splits.Running = c.Running;
    net.Splits.SplitRefs = {5};
    net.Splits.Names = c.NoSplits ? QStringList{} : QStringList{"North", "South"};
    net.Splits.CurrentBreak = At("2026-12-14T10:00:00");
    // The 10:00 break and group 12 hold shortest 30, longest 62.5 and -1 as priority. The
    // GroupInfo rows show that order: -1 leaves PriorityLength out of the answer, while group 7's
    // 15 is reported.
    net.Splits.BreakLengths[S("2026-12-14T10:00:00")] = MergedBreak{{}, 30.0f, 62.5f, -1.0f};
    net.Splits.GroupLengths[12] = MergedBreak{{}, 30.0f, 62.5f, -1.0f};
    net.Splits.GroupLengths[7] = MergedBreak{{}, 10.0f, 20.5f, 15.0f};
    // The comma in this name comes back as {2C} inside the quoted Description.
    net.Settings.CartGroup(12)->GroupName = S("Jingles, loud");

    // The source is always 5, the split connection, so the answers are read back from SentTo(5).
    EXPECT_EQ(net.Process(c.Message, 5, c.Fail), c.Handled);
    EXPECT_EQ(net.Splits.Calls, c.Calls);
    EXPECT_EQ(net.SentTo(5), c.Answers);
    // Every send must be an answer to 5, so any relay or upward message makes the count differ.
    EXPECT_EQ(net.Links.Sends.size(), size_t(c.Answers.size())) << "nothing goes up or around";
}

// 37800 seconds after midnight is 10:30:00 (10.5 × 3600). That is half an hour after the current
// break at 36000, so the rows using it cue before playing.
const QString kCueHalfPast = S("BreakCueSD(2026-12-14T10:30:00,1,0,0,1,5,0)");

// Times are a day number and seconds after midnight, or seconds alone on the current day. AD_PLAY
// for the current 10:00 break plays without a cue, while AD_CUE cues even that one. A day beyond
// 32 bits or a group beyond 16 bits is refused. Length answers put longest before shortest, as in
// 62.5 30. Seconds 0 finds no break and answers 0 0 0. GET_CARTGROUP_LENGTH echoes 012 as written.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpSingleWord,
    ::testing::Values(
        // --- Breaks ----------------------------------------------------------------------
        WordCase{.Name = "AdPlayAlonePlaysCurrent", .Message = S("AD_PLAY"), .Calls = {"BreakPlay(0,5)"}},
        WordCase{.Name = "AdPlayCurrentBreakNeedsNoCue",
                 .Message = S("AD_PLAY ") + Day() + S(" 36000"),
                 .Calls = {"BreakPlay(0,5)"}},
        WordCase{.Name = "AdPlayOtherBreakCuesThenPlays",
                 .Message = S("AD_PLAY ") + Day() + S(" 37800"),
                 .Calls = {kCueHalfPast, "BreakPlay(0,5)"}},
        WordCase{.Name = "AdPlaySecondsAloneOnCurrentDay",
                 .Message = S("ad_play 37800"),
                 .Calls = {kCueHalfPast, "BreakPlay(0,5)"}},
        WordCase{.Name = "AdPlayNonNumericRefused", .Message = S("AD_PLAY soon"), .Handled = false},
        WordCase{.Name = "AdPlayDayBeyond32BitRefused", .Message = S("AD_PLAY 99999999999 37800"), .Handled = false},
        WordCase{.Name = "AdPlayGatedByPlayFlag", .Message = S("AD_PLAY"), .Handled = false, .PlayGate = false},
        WordCase{
            .Name = "AdPlayNeverSentUp", .Message = S("AD_PLAY"), .Calls = {"BreakPlay(0,5)"}, .Mode = mmNetworkMaster},
        WordCase{.Name = "AdCueCuesEvenTheCurrentBreak",
                 .Message = S("AD_CUE ") + Day() + S(" 36000"),
                 .Calls = {"BreakCueSD(2026-12-14T10:00:00,1,0,0,1,5,0)"}},
        WordCase{.Name = "AdCueSecondsAlone", .Message = S("AD_CUE 37800"), .Calls = {kCueHalfPast}},
        WordCase{.Name = "AdCueNotGated",
                 .Message = S("AD_CUE 37800"),
                 .Calls = {kCueHalfPast},
                 .PlayGate = false,
                 .OtherGate = false},
        WordCase{.Name = "AdCueRefusedWhileBreakRuns", .Message = S("AD_CUE 37800"), .Handled = false, .Running = true},
        WordCase{.Name = "AdCueWithoutBreakRefused", .Message = S("AD_CUE"), .Handled = false},
        WordCase{.Name = "AdReCueArgumentsIgnored", .Message = S("AD_RECUE 1 2"), .Calls = {"BreakReCueCurrent(0,5)"}},
        WordCase{.Name = "AdReCueGated", .Message = S("AD_RECUE"), .Handled = false, .OtherGate = false},
        WordCase{.Name = "AdDumpCuesNext", .Message = S("AD_DUMP"), .Calls = {"BreakDump(0,1,5)"}},
        WordCase{.Name = "AdDumpGated", .Message = S("AD_DUMP"), .Handled = false, .OtherGate = false},
        WordCase{.Name = "AdPrevious", .Message = S("AD_PREVIOUS"), .Calls = {"BreakCuePrevious(0,5)"}},
        WordCase{.Name = "AdPreviousGated", .Message = S("AD_PREVIOUS"), .Handled = false, .OtherGate = false},

        // --- Cart groups and kill -------------------------------------------------------------
        WordCase{.Name = "CartGroupPlays",
                 .Message = S("CART_GROUP 12"),
                 .Calls = {"CartGroupPlay(12,0,5)"},
                 .PlayGate = false,
                 .OtherGate = false},
        WordCase{.Name = "CartGroupCue", .Message = S("CART_GROUP_CUE 7"), .Calls = {"CartGroupCue(7,0,5)"}},
        WordCase{.Name = "CartGroupDump", .Message = S("CART_GROUP_DUMP 5"), .Calls = {"CartGroupDump(5,0,5)"}},
        WordCase{.Name = "CartGroupDumpAllAnyArgument",
                 .Message = S("CART_GROUP_DUMPALL now"),
                 .Calls = {"CartGroupDumpAll(0,5)"}},
        WordCase{.Name = "CartGroupBeyond16BitRefused", .Message = S("CART_GROUP 65548"), .Handled = false},
        WordCase{.Name = "Kill", .Message = S("KILL"), .Calls = {"KillAllOutput(0,5)"}},
        WordCase{.Name = "KillAsFailureNotHandled", .Message = S("KILL"), .Handled = false, .Fail = true},

        // --- Questions ---------------------------------------------------------------------------
        WordCase{.Name = "ServiceNameIsSplitOne", .Message = S("SERVICE_NAME?"), .Answers = {"SERVICE_NAME North"}},
        WordCase{.Name = "ServiceNameWithoutSplitNotHandled",
                 .Message = S("SERVICE_NAME?"),
                 .Handled = false,
                 .NoSplits = true},
        WordCase{.Name = "BreakLengthLongestBeforeShortest",
                 .Message = S("GET_BREAK_LENGTH ") + Day() + S(" 36000"),
                 .Answers = {S("BREAK_LENGTH ") + Day() + S(" 36000 62.5 30")}},
        WordCase{.Name = "BreakLengthWithoutDayTakesCurrentDay",
                 .Message = S("GET_BREAK_LENGTH 0"),
                 .Answers = {S("BREAK_LENGTH ") + Day() + S(" 0 0 0")}},
        WordCase{.Name = "CartLengthNeverHandled", .Message = S("GET_CART_LENGTH 5"), .Handled = false},
        WordCase{.Name = "GroupLengthEchoesTheGroupAsWritten",
                 .Message = S("GET_CARTGROUP_LENGTH 012"),
                 .Answers = {"CARTGROUP_LENGTH 012 62.5 30"}},
        WordCase{.Name = "GroupInfoWithoutPriority",
                 .Message = S("GET_CARTGROUP_INFO Group=12"),
                 .Answers = {"CARTGROUP_INFO Group=12 Length=62.5 Description=\"Jingles{2C} loud\" ShortestLength=30 "
                             "LongestLength=62.5"}},
        WordCase{.Name = "GroupInfoWithPriority",
                 .Message = S("GET_CARTGROUP_INFO Group=7"),
                 .Answers = {"CARTGROUP_INFO Group=7 Length=20.5 Description=\"\" ShortestLength=10 "
                             "LongestLength=20.5 PriorityLength=15"}},
        WordCase{
            .Name = "GroupInfoOutsideRangeNotHandled", .Message = S("GET_CARTGROUP_INFO Group=401"), .Handled = false},
        WordCase{.Name = "GroupInfoWithoutGroupNotHandled", .Message = S("GET_CARTGROUP_INFO"), .Handled = false}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.Name); });

TEST(InterpSingleWordRelay, DisplayGroupRangeGoesToEveryOtherConnection)
{
    InterpNetwork net;
    // DISPLAY_GROUP_RANGE is handled by passing it on with a line end added, with 0 and the source
    // 5 as the other two values.
    EXPECT_TRUE(net.Process(S("DISPLAY_GROUP_RANGE 3"), 5));
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"DISPLAY_GROUP_RANGE 3\r\n", 0, 5}}));
}

TEST(InterpSingleWordRelay, CartLengthIsNeitherAnsweredNorRelayed)
{
    InterpNetwork net;
    // Process returns false and sends nothing, unlike the relayed DISPLAY_GROUP_RANGE.
    EXPECT_FALSE(net.Process(S("GET_CART_LENGTH 5"), 5));
    EXPECT_TRUE(net.Links.Sends.empty());
}

} // namespace

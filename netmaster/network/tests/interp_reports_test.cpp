// Reports of splits: "SET" answers with their lists and status, and the
// "LOG", "CG" and "CGR" progress and edit reports. Each reaches the split on
// the message's connection (5 here); the same report from a connection that
// carries no split (4) changes nothing.
#include "netmaster/network/tests/interp_fixture.h"

#include <gtest/gtest.h>

namespace {

// Wraps QString::fromUtf8 so each table row can give its message as a plain literal.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// One row of the report table. A row that sets only Name and Message claims the report comes from
// the split's connection, is handled, and leaves both the split calls and the link sends empty,
// because every other field defaults to that outcome.
struct ReportCase
{
    const char* Name;
    const char* Message;
    // Connection the report arrives on. 5 is the only entry the test puts in SplitRefs, so 4
    // stands for a connection with no split; some rows also use 2 and -1.
    int32_t Source = 5;
    // Expected return of Process. Several no-split rows still expect true, so true here does not
    // mean that a split was reached.
    bool Handled = true;
    // Expected split calls as recorded strings, in order. In the SetLogStatus, SetBreaksRange and
    // SetCGStatus strings the commas of the report become semicolons, while SetCurrentZorbaneItems
    // keeps them.
    QStringList Calls = {};
    // Expected link sends, compared as a whole vector. In the relay rows the third value of each
    // send follows the message's Source, 5 or -1.
    std::vector<LinkSend> Sends = {};
    // Passed as the third argument of Process. With it set, SET and LOG PLAYCOMPLETE are not
    // handled, yet CARTGROUPRANGE EDITED still asks again.
    bool Fail = false;
    // Written into Control().MasterMode before processing. Under mmNetworkMaster a group-list edit
    // goes out as CG EDITED with a line end and 2 as its second value, instead of the bare CG
    // EDITED with -1.
    int32_t Mode = mmOnAirConnects;
};

// Lets gtest print a failing parameter by its Name rather than as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.Name;
}

class InterpReport : public ::testing::TestWithParam<ReportCase>
{ };

// Each row runs on a fresh InterpNetwork, so calls and sends from one row never leak into the
// next.
TEST_P(InterpReport, ReachesTheReportingSplit)
{
    const ReportCase& c = GetParam();
    InterpNetwork net;
    // Only connection 5 carries a split; the rows with Source 4 rely on 4 being absent here.
    net.Splits.SplitRefs = {5};
    // The split's break range. LOG EDITED from the split asks for exactly this range again, so the
    // RequestSplitBreaksRange string in that row repeats these two times.
    net.Splits.RangeStart = At("2026-12-14T09:45:00");
    net.Splits.RangeEnd = At("2026-12-14T12:00:00");
    net.Control().MasterMode = c.Mode;

    // Handled, calls and sends are checked independently, so a row can expect true with no effect
    // at all, as the no-split SET rows do.
    EXPECT_EQ(net.Process(S(c.Message), c.Source, c.Fail), c.Handled);
    EXPECT_EQ(net.Splits.Calls, c.Calls);
    EXPECT_EQ(net.Links.Sends, c.Sends);
}

// Rows show the parsing rules. Keywords match in any case, and synonyms such as BLSR and
// breaklengths, CG and CARTGROUP, or IN, LENGTH and INFO reach the same call. Non-numeric or
// digit-grouped lengths become -1, and a single group without a title is named Group N. A title is
// trimmed and {2C} turns back into a comma. Group 401 is ignored and 65548 refused. A group list
// first clears the split's groups and skips empty entries, and in every row it tells the master CG
// EDITED, even when it has no entries or comes from a connection with no split.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpReport,
    ::testing::Values(
        // --- "SET" with status and break lists -------------------------------------------
        ReportCase{.Name = "LogStatus",
                   .Message = "SET LOG STATUS,5,2026-12-14T10:00:00,0,0,0",
                   .Calls = {"SetLogStatus(5,STATUS;5;2026-12-14T10:00:00;0;0;0)"}},
        ReportCase{.Name = "LogStatusFromNoSplitStillHandled",
                   .Message = "SET LOG STATUS,5,2026-12-14T10:00:00,0,0,0",
                   .Source = 4},
        ReportCase{.Name = "BreakListShort",
                   .Message = "SET LOG BLSR,2026-12-14T10:00:00|30|60",
                   .Calls = {"SetBreaksRange(5,BLSR;2026-12-14T10:00:00|30|60)"}},
        ReportCase{.Name = "BreakListLong",
                   .Message = "set log breaklengths,2026-12-14T10:00:00|30|60|-1",
                   .Calls = {"SetBreaksRange(5,breaklengths;2026-12-14T10:00:00|30|60|-1)"}},
        ReportCase{.Name = "OneBreakLengthTakesNothing", .Message = "SET LOG BL,2026-12-14T10:00:00,30,60,-1"},
        ReportCase{.Name = "LogTimeTakesNothing", .Message = "SET LOG TIME 2026-12-14T10:00:00"},
        ReportCase{.Name = "TimeTakesNothing", .Message = "SET TIME 2026-12-14T10:00:00"},
        ReportCase{.Name = "SetAloneHandled", .Message = "SET"},
        ReportCase{.Name = "UnknownReportHandled", .Message = "SET FOO BAR,1"},
        ReportCase{.Name = "SetAsFailureNotHandled", .Message = "SET LOG STATUS,5", .Handled = false, .Fail = true},
        ReportCase{.Name = "CurrentItemsRelayedThenKept",
                   .Message = "SET LOG CURRENTITEMS,NOW=a,NEXT=b",
                   .Calls = {"SetCurrentZorbaneItems(CURRENTITEMS,NOW=a,NEXT=b)"},
                   .Sends = {{"SET LOG CURRENTITEMS,NOW=a,NEXT=b\r\n", 0, 5}}},
        ReportCase{.Name = "CurrentItemSynonym",
                   .Message = "SET LOG CURRENTITEM,x",
                   .Source = -1,
                   .Calls = {"SetCurrentZorbaneItems(CURRENTITEM,x)"},
                   .Sends = {{"SET LOG CURRENTITEM,x\r\n", 0, -1}}},
        ReportCase{.Name = "CartGroupStatus",
                   .Message = "SET CG STATUS,1,5,12,0,0,0",
                   .Calls = {"SetCGStatus(5,STATUS;1;5;12;0;0;0)"}},
        ReportCase{.Name = "RangeStatusIsCartGroupStatus",
                   .Message = "SET CGR STATUS,2,11,7,0,0,0",
                   .Calls = {"SetCGStatus(5,STATUS;2;11;7;0;0;0)"}},

        // --- One cart group ------------------------------------------------------------------
        ReportCase{.Name = "OneGroupWithoutTitle",
                   .Message = "SET CG IN,12,30,60",
                   .Calls = {"SetCartGroupInfo(5,12,Group 12,30,60,-1)"}},
        ReportCase{.Name = "OneGroupShortestNotNumeric",
                   .Message = "SET CARTGROUP LENGTH,12,abc,60",
                   .Calls = {"SetCartGroupInfo(5,12,Group 12,-1,60,-1)"}},
        ReportCase{.Name = "OneGroupTitleTrimmedAndUnescaped",
                   .Message = "SET CG INFO,7,12.5,20, Hits{2C} new ,15.5",
                   .Calls = {"SetCartGroupInfo(5,7,Hits, new,12.5,20,15.5)"}},
        ReportCase{.Name = "OneGroupGroupedDigitsNotNumeric",
                   .Message = "SET CG GL,7,1 000,20",
                   .Calls = {"SetCartGroupInfo(5,7,Group 7,-1,20,-1)"}},
        ReportCase{.Name = "OneGroupTooFewItems", .Message = "SET CG IN,12,30"},
        ReportCase{.Name = "OneGroupOutsideRange", .Message = "SET CG IN,401,30,60"},
        ReportCase{.Name = "OneGroupFromNoSplit", .Message = "SET CG IN,12,30,60", .Source = 4},
        ReportCase{.Name = "OneGroupReportsNothingToMaster",
                   .Message = "SET CG IN,12,30,60",
                   .Calls = {"SetCartGroupInfo(5,12,Group 12,30,60,-1)"},
                   .Mode = mmNetworkMaster},

        // --- Whole cart-group list --------------------------------------------------------------
        ReportCase{.Name = "GroupListReplacesAndTellsMaster",
                   .Message = "SET CG INS,7|30|60|Seven|55,7|,8|10|20",
                   .Calls = {"ClearCartGroupInfo(5)", "SetCartGroupInfo(5,7,Seven,30,60,55)",
                             "SetCartGroupInfo(5,8,,10,20,-1)"},
                   .Sends = {{"CG EDITED", -1, 0}}},
        ReportCase{.Name = "GroupListEmptyEntrySkipped",
                   .Message = "SET CARTGROUP INFOS,,9|1|2|Nine",
                   .Calls = {"ClearCartGroupInfo(5)", "SetCartGroupInfo(5,9,Nine,1,2,-1)"},
                   .Sends = {{"CG EDITED", -1, 0}}},
        ReportCase{.Name = "GroupListNonNumericFieldsAreNone",
                   .Message = "SET CG GLS,9|x|2|Nine|y",
                   .Calls = {"ClearCartGroupInfo(5)", "SetCartGroupInfo(5,9,Nine,-1,2,-1)"},
                   .Sends = {{"CG EDITED", -1, 0}}},
        ReportCase{
            .Name = "GroupListKeywordOnlyStillTellsMaster", .Message = "SET CG INS", .Sends = {{"CG EDITED", -1, 0}}},
        ReportCase{.Name = "GroupListFromNoSplitTellsMasterOnly",
                   .Message = "SET CG INS,7|30|60",
                   .Source = 4,
                   .Sends = {{"CG EDITED", -1, 0}}},
        ReportCase{.Name = "GroupListToHigherNetworkMaster",
                   .Message = "SET CG LENGTHS,7|30|60",
                   .Calls = {"ClearCartGroupInfo(5)", "SetCartGroupInfo(5,7,,30,60,-1)"},
                   .Sends = {{"CG EDITED\r\n", 2, 0}},
                   .Mode = mmNetworkMaster},

        // --- Break progress -------------------------------------------------------------------
        ReportCase{.Name = "BreakNearEnd",
                   .Message = "LOG PLAYENDING 2026-12-14T10:00:00,12.5",
                   .Calls = {"NotifyBreakNearEnd(5,2026-12-14T10:00:00,12.5)"}},
        ReportCase{
            .Name = "BreakNearEndWithoutSeconds", .Message = "LOG PLAYENDING 2026-12-14T10:00:00", .Handled = false},
        ReportCase{.Name = "BreakNearEndFromNoSplit",
                   .Message = "LOG PLAYENDING 2026-12-14T10:00:00,12",
                   .Source = 4,
                   .Handled = false},
        ReportCase{.Name = "BreakReachedExtro",
                   .Message = "LOG PLAYED 2026-12-14T10:00:00",
                   .Calls = {"NotifyBreakReachedExtro(5,2026-12-14T10:00:00)"}},
        ReportCase{.Name = "BreakCompleted",
                   .Message = "log playcomplete 2026-12-14T10:00:00",
                   .Calls = {"NotifyBreakPlayCompleted(5,2026-12-14T10:00:00)"}},
        ReportCase{.Name = "BreakReportNotSentUpInSlaveMode",
                   .Message = "LOG PLAYED 2026-12-14T10:00:00",
                   .Calls = {"NotifyBreakReachedExtro(5,2026-12-14T10:00:00)"},
                   .Mode = mmNetworkMaster},
        ReportCase{.Name = "BreakCompletedAsFailureNotHandled",
                   .Message = "LOG PLAYCOMPLETE 2026-12-14T10:00:00",
                   .Handled = false,
                   .Fail = true},
        ReportCase{.Name = "BreakDumpedFromAnyone", .Message = "LOG DUMPED 2026-12-14T10:00:00", .Source = 4},
        ReportCase{.Name = "LogEditedByMasterAsksNothing", .Message = "LOG EDITED", .Source = 2},
        ReportCase{.Name = "LogEditedBySplitAsksItAgain",
                   .Message = "LOG EDITED",
                   .Calls = {"RequestSplitBreaksRange(5,2026-12-14T09:45:00,2026-12-14T12:00:00)"}},
        ReportCase{.Name = "LogEditedByNoSplitNotHandled", .Message = "LOG EDITED", .Source = 4, .Handled = false},

        // --- Cart-group progress ----------------------------------------------------------------
        ReportCase{
            .Name = "GroupNearEnd", .Message = "CG PLAYENDING 12,5.5", .Calls = {"NotifyCartGroupNearEnd(5,12,5.5)"}},
        ReportCase{
            .Name = "GroupReachedExtro", .Message = "CG PLAYED 12", .Calls = {"NotifyCartGroupReachedExtro(5,12)"}},
        ReportCase{.Name = "GroupReachedExtroNeedsAWholeNumber", .Message = "CG PLAYED 12abc", .Handled = false},
        ReportCase{.Name = "GroupReachedExtroBeyond16BitRefused", .Message = "CG PLAYED 65548", .Handled = false},
        ReportCase{.Name = "GroupCompleted",
                   .Message = "CARTGROUP PLAYCOMPLETE 12",
                   .Calls = {"NotifyCartGroupPlayCompleted(5,12)"}},
        ReportCase{.Name = "GroupCompletedFromNoSplit", .Message = "CG PLAYCOMPLETE 12", .Source = 4, .Handled = false},
        ReportCase{.Name = "GroupDumped", .Message = "CG DUMPED 7", .Calls = {"NotifyCartGroupDumped(5,7)"}},
        ReportCase{
            .Name = "GroupDumpedAllAnyCase", .Message = "CG DUMPED all", .Calls = {"NotifyCartGroupDumpedAll(5)"}},
        ReportCase{
            .Name = "GroupDumpedAllCued", .Message = "CG DUMPED ALLCUED", .Calls = {"NotifyCartGroupDumpedAllCued(5)"}},
        ReportCase{.Name = "GroupDumpedFromNoSplitHandled", .Message = "CG DUMPED 7", .Source = 4},
        ReportCase{
            .Name = "GroupListEditedAsksAgain", .Message = "CG EDITED", .Sends = {{"GET CG INS,INUSE\r\n", 5, 0}}},
        ReportCase{.Name = "RangeEditedAsksAgain", .Message = "CGR EDITED", .Sends = {{"GET CGR INS\r\n", 5, 0}}},
        ReportCase{.Name = "RangeEditedAsFailureStillAsks",
                   .Message = "CARTGROUPRANGE EDITED",
                   .Sends = {{"GET CGR INS\r\n", 5, 0}},
                   .Fail = true},
        ReportCase{.Name = "RangeOtherWordNotHandled", .Message = "CGR PLAY 1", .Handled = false}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.Name); });

// --- Range titles ----------------------------------------------------------------

struct RangeFixture : InterpNetwork
{
    // Two splits, on connections 5 and 6, each with an address; connection 4 still carries none.
    RangeFixture()
    {
        Splits.SplitRefs = {5, 6};
        // These addresses let the priority test pick split 6 by matching SetPrioritySplitIPAddress
        // against 10.0.0.6.
        Splits.Addresses = {{5, QStringLiteral("10.0.0.5")}, {6, QStringLiteral("10.0.0.6")}};
    }
    // Global title of a cart-group range as stored in Settings; it stays empty until some report
    // names the range.
    QString Range(int index) const { return Settings.CartGroupRangeName(index); }
};

// Two entries fall below the minimum of three, so the message is handled, yet neither the split
// nor Settings changes and no CGR EDITED goes out.
TEST(InterpRangeList, FewerThanThreeEntriesIgnored)
{
    RangeFixture net;
    EXPECT_TRUE(net.Process(S("SET CGR INS,1|News,2|Ads"), 5));
    EXPECT_TRUE(net.Splits.Calls.isEmpty());
    EXPECT_TRUE(net.Range(1).isEmpty());
    EXPECT_TRUE(net.Links.Sends.empty());
}

TEST(InterpRangeList, WithoutPrioritySplitAnySplitNamesTheRangesOnce)
{
    RangeFixture net;
    // Four entries, one of them empty. The empty one is skipped, {7C} becomes a bar inside a
    // title, and range 25 is accepted. Each named range is set on split 5 and in Settings, and one
    // CGR EDITED reports the change.
    EXPECT_TRUE(net.Process(S("SET CGR INS,1|News,,3|Ads{7C}Promo,25|Far"), 5));
    EXPECT_EQ(net.Splits.Calls,
              (QStringList{"SetCartGroupRange(5,1,News)", "SetCartGroupRange(5,3,Ads|Promo)",
                           "SetCartGroupRange(5,25,Far)"}));
    EXPECT_EQ(net.Range(1), S("News"));
    EXPECT_EQ(net.Range(3), S("Ads|Promo"));
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"CGR EDITED", -1, 0}}));

    // The same titles again, in another case: nothing changed, nothing reported.
    net.Links.Sends.clear();
    // This comes from split 6, with the same titles in other case. Range(1) keeps its first
    // spelling and no CGR EDITED goes out, so titles compare without regard to case. The empty
    // title for range 4, which had none, counts as no change either.
    EXPECT_TRUE(net.Process(S("SET CARTGROUPRANGE INFOS,1|NEWS,3|ads{7c}promo,4|"), 6));
    EXPECT_EQ(net.Range(1), S("News"));
    EXPECT_TRUE(net.Links.Sends.empty());
}

TEST(InterpRangeList, WhilePrioritySplitConnectedOnlyItNamesTheRanges)
{
    RangeFixture net;
    // With Priority on and the priority address set to split 6, only reports from 6 change
    // Settings and reach the master.
    net.Splits.Priority = true;
    net.Settings.SetPrioritySplitIPAddress(QStringLiteral("10.0.0.6"));

    // From split 5, its own three ranges are still set on the split, but Settings keeps no title
    // and nothing goes to the master.
    EXPECT_TRUE(net.Process(S("SET CGR INS,1|Other,2|Titles,3|Here"), 5));
    EXPECT_EQ(net.Splits.Calls.size(), 3) << "the split's own titles still change";
    EXPECT_TRUE(net.Range(1).isEmpty());
    EXPECT_TRUE(net.Links.Sends.empty());

    // The same kind of list from split 6 names the ranges globally and sends one CGR EDITED.
    EXPECT_TRUE(net.Process(S("SET CGR INS,1|News,2|Sport,3|Weather"), 6));
    EXPECT_EQ(net.Range(2), S("Sport"));
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"CGR EDITED", -1, 0}}));
}

TEST(InterpRangeList, FromNoSplitChangesNothing)
{
    RangeFixture net;
    // Connection 4 carries no split, so the list is handled but nothing at all changes.
    EXPECT_TRUE(net.Process(S("SET CGR INS,1|News,2|Sport,3|Weather"), 4));
    EXPECT_TRUE(net.Splits.Calls.isEmpty());
    EXPECT_TRUE(net.Range(1).isEmpty());
    EXPECT_TRUE(net.Links.Sends.empty());
}

} // namespace

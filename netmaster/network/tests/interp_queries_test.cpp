// Questions ("GET", "REQUEST") and their answers: each answer goes to the
// source only, in the short or long keyword form the question used; break
// lengths outside the requested range are asked of the splits first.
#include "netmaster/network/tests/interp_fixture.h"

#include "common/FormatIsoDateTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Short helper that turns a UTF-8 literal into a QString.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The network of every case: two splits, a current break at 10:00, the
// splits asked for 09:45 to 12:00, merged lengths for two breaks and two
// cart groups, three range titles and two cart-group names.
void Prepare(InterpNetwork& net)
{
    net.Splits.Names = {"North", "South"};
    // Connection 5 is a split and the source of every question in the table.
    net.Splits.SplitRefs = {5};
    net.Splits.CurrentBreak = At("2026-12-14T10:00:00");
    net.Splits.RangeStart = At("2026-12-14T09:45:00");
    net.Splits.RangeEnd = At("2026-12-14T12:00:00");
    // Each merged break holds its time and three lengths, answered in that order, e.g.
    // "30,62.5,-1".
    net.Splits.BreakLengths[S("2026-12-14T10:00:00")] = MergedBreak{At("2026-12-14T10:00:00"), 30.0f, 62.5f, -1.0f};
    net.Splits.BreakLengths[S("2026-12-14T10:30:00")] = MergedBreak{At("2026-12-14T10:30:00"), 45.25f, 60.0f, 58.0f};
    // The breaks returned for any span question, in this order.
    net.Splits.SpanBreaks = {net.Splits.BreakLengths[S("2026-12-14T10:00:00")],
                             net.Splits.BreakLengths[S("2026-12-14T10:30:00")]};
    net.Splits.GroupLengths[12] = MergedBreak{{}, 30.0f, 62.5f, -1.0f};
    net.Splits.GroupLengths[7] = MergedBreak{{}, 10.0f, 20.5f, 15.0f};
    net.Splits.CurrentItems = S("NOW=Song|NEXT=Ad");
    // The comma in this name shows the {2C} escape in answers.
    net.Settings.CartGroup(12)->GroupName = S("Jingles, loud");
    net.Settings.CartGroup(7)->GroupName = S("Seven");
    net.Settings.SetCartGroupRangeName(1, S("News"));
    // The '|' in this range name shows the {7C} escape, since '|' separates fields inside a list
    // item.
    net.Settings.SetCartGroupRangeName(3, S("Ads|Promo"));
}

// One question, whether it is handled, the answers expected on connection 5 in order, and the
// calls expected on the split collection. The fields after Answers set up special states. Rows
// fill them by position, so the field order matters.
struct QueryCase
{
    const char* Name;
    const char* Message;
    bool Handled = true;
    QStringList Answers; // to the source (5), in order
    QStringList Calls = {};
    std::set<int16_t> InUse = {};
    bool SpanAvailable = true;
    bool EmptySpan = false;
    bool Fail = false;
    bool NoSplits = false;
};

void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Builds the expected answer when no range is filtered: all 20 ranges as ",n|name", with an empty
// name for ranges 2 and 4 to 20 and {7C} for the '|' in range 3.
QString AllRanges()
{
    QString text = S("SET CGR INS");
    for (int range = 1; range <= 20; ++range) {
        text += QStringLiteral(",%1|").arg(range);
        if (range == 1)
            text += S("News");
        if (range == 3)
            text += S("Ads{7C}Promo");
    }
    return text;
}

class InterpQuery : public ::testing::TestWithParam<QueryCase>
{ };

TEST_P(InterpQuery, AnswersTheSourceInTheFormAsked)
{
    const QueryCase& c = GetParam();
    InterpNetwork net;
    Prepare(net);
    net.Splits.GroupsInUse = c.InUse;
    net.Splits.SpanAvailable = c.SpanAvailable;
    if (c.EmptySpan)
        net.Splits.SpanBreaks.clear();
    if (c.NoSplits)
        net.Splits.Names.clear();

    // c.Fail is passed as the failure-report flag, which must make Process return false.
    EXPECT_EQ(net.Process(S(c.Message), 5, c.Fail), c.Handled);
    EXPECT_EQ(net.SentTo(5), c.Answers);
    // The number of sends equals the number of answers, so nothing goes anywhere but the source.
    EXPECT_EQ(net.Links.Sends.size(), size_t(c.Answers.size())) << "answers go to the source only";
    EXPECT_EQ(net.Splits.Calls, c.Calls);
}

// GET and REQUEST are read alike, and each answer keeps the short or long keyword of its question.
// BL rewrites its date to the "T" form, while BLS echoes each item as received. An unknown or
// unreadable break answers 0,0,-1. The splits are asked for 09:45 to 12:00, and a date outside
// that range sends no answer. Instead the request is stored with its flag (0 for listed, 1 for
// span) and source 5, and the range from the earliest to the latest readable date is asked for:
// 13:00, junk and 10:00 ask for 10:00 to 13:00. A span is answered with the list keyword. Groups
// 0, 401 and 65548 are refused; 65548 wrapped to 16 bits would be the prepared group 12. A group
// with no lengths, like 3, answers 0,0. Listed groups skip refused numbers and non-numbers, and a
// list that keeps none answers the keyword alone.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpQuery,
    ::testing::Values(
        // --- Network master, splits, log -------------------------------------------
        QueryCase{"NetMasterConfig", "GET SYS NM", true, {"SET SYS NM,1,,"}},
        QueryCase{"NetMasterConfigLong", "REQUEST SYSTEM NETMASTER", true, {"SET SYS NM,1,,"}},
        QueryCase{"SplitCount", "GET SPLITS COUNT", true, {"SET SPLITS COUNT,2"}},
        QueryCase{"ServicesCountAll", "GET SERVICES COUNTALL", true, {"SET SPLITS COUNTALL,2,0"}},
        QueryCase{"SplitNames", "get splits names", true, {"SET SPLITS NAMES,North,South"}},
        QueryCase{"SplitNamesWithoutSplits",
                  "GET SPLITS NAMES",
                  true,
                  {"SET SPLITS NAMES"},
                  {},
                  {},
                  true,
                  false,
                  false,
                  true},
        QueryCase{"LogTimeIsTheCurrentBreak", "GET LOG TIME", true, {"SET LOG TIME 2026-12-14T10:00:00"}},
        QueryCase{"LogStatus", "GET LOG STATUS", true, {"SET LOG STATUS,18,2026-12-14T10:00:00,0,0,0"}},
        QueryCase{"CurrentItems", "GET LOG CURRENTITEMS", true, {"SET LOG CURRENTITEMS,NOW=Song|NEXT=Ad"}},
        QueryCase{"CartGroupStatusBothPlayers",
                  "GET CG STATUS",
                  true,
                  {"SET CG STATUS,1,18,0,0,0,0", "SET CG STATUS,2,18,0,0,0,0"}},

        // --- One break ---------------------------------------------------------------
        QueryCase{"BreakLengthShortFormRewritesTheDate",
                  "GET LOG BL,2026-12-14 10:00",
                  true,
                  {"SET LOG BL,2026-12-14T10:00:00,30,62.5,-1"}},
        QueryCase{"BreakLengthLongForm",
                  "GET LOG BREAKLENGTH,2026-12-14T10:30:00",
                  true,
                  {"SET LOG BREAKLENGTH,2026-12-14T10:30:00,45.25,60,58"}},
        QueryCase{"BreakLengthUnknownBreakGivesWhatWasPassedIn",
                  "GET LOG BL,2026-12-14T11:00:00",
                  true,
                  {"SET LOG BL,2026-12-14T11:00:00,0,0,-1"}},
        QueryCase{"BreakLengthWithoutDateNotHandled", "GET LOG BL", false, {}},

        // --- Listed breaks -----------------------------------------------------------
        QueryCase{"BreakLengthsEchoDatesAsReceived",
                  "GET LOG BLS,2026-12-14T10:00:00,2026-12-14 10:30",
                  true,
                  {"SET LOG BLS,2026-12-14T10:00:00|30|62.5|-1,2026-12-14 10:30|45.25|60|58"}},
        QueryCase{"BreakLengthsLongForm",
                  "REQUEST LOG BREAKLENGTHS,2026-12-14T10:30:00",
                  true,
                  {"SET LOG BREAKLENGTHS,2026-12-14T10:30:00|45.25|60|58"}},
        QueryCase{"BreakLengthsItemThatIsNoDate",
                  "GET LOG BLS,junk,2026-12-14T10:00:00",
                  true,
                  {"SET LOG BLS,junk|0|0|-1,2026-12-14T10:00:00|30|62.5|-1"}},
        QueryCase{"BreakLengthsOutsideRangeAskTheSplitsFirst",
                  "GET LOG BLS,2026-12-14T13:00:00,junk,2026-12-14T10:00:00",
                  true,
                  {},
                  {"SetLastRequestedBreaks(BLS;2026-12-14T13:00:00;junk;2026-12-14T10:00:00,0,5)",
                   "RequestBreaksRange(2026-12-14T10:00:00,2026-12-14T13:00:00)"}},
        QueryCase{"BreakLengthsBeforeRangeAskTheSplitsFirst",
                  "GET LOG BREAKLENGTHS,2026-12-14T09:00:00",
                  true,
                  {},
                  {"SetLastRequestedBreaks(BREAKLENGTHS;2026-12-14T09:00:00,0,5)",
                   "RequestBreaksRange(2026-12-14T09:00:00,2026-12-14T09:00:00)"}},
        QueryCase{"BreakLengthsWithoutBreaksNotHandled", "GET LOG BLS", false, {}},

        // --- Breaks of a span ------------------------------------------------------------
        QueryCase{"SpanAnsweredWithListKeyword",
                  "GET LOG BLSR,2026-12-14T09:50:00,2026-12-14T11:00:00",
                  true,
                  {"SET LOG BLS,2026-12-14T10:00:00|30|62.5|-1,2026-12-14T10:30:00|45.25|60|58"}},
        QueryCase{"SpanLongForm",
                  "GET LOG BREAKLENGTHSRANGE,2026-12-14T09:50:00,2026-12-14T11:00:00",
                  true,
                  {"SET LOG BREAKLENGTHS,2026-12-14T10:00:00|30|62.5|-1,2026-12-14T10:30:00|45.25|60|58"}},
        QueryCase{"SpanWithoutBreaksGivesKeywordAlone",
                  "GET LOG BLSR,2026-12-14T09:50:00,2026-12-14T09:55:00",
                  true,
                  {"SET LOG BLS"},
                  {},
                  {},
                  true,
                  true},
        QueryCase{"SpanTheCollectionCannotGiveNotHandled",
                  "GET LOG BLSR,2026-12-14T09:50:00,2026-12-14T11:00:00",
                  false,
                  {},
                  {},
                  {},
                  false},
        QueryCase{"SpanOutsideRangeAskTheSplitsFirst",
                  "GET LOG BLSR,2026-12-14T10:00:00,2026-12-14T14:00:00",
                  true,
                  {},
                  {"SetLastRequestedBreaks(BLSR;2026-12-14T10:00:00;2026-12-14T14:00:00,1,5)",
                   "RequestBreaksRange(2026-12-14T10:00:00,2026-12-14T14:00:00)"}},
        QueryCase{"SpanWithoutEndNotHandled", "GET LOG BLSR,2026-12-14T10:00:00", false, {}},

        // --- One answer per cart group ----------------------------------------------------
        QueryCase{"GroupLengthShort", "GET CG GL,12", true, {"SET CG GL,12,30,62.5"}},
        QueryCase{"GroupLengthLong", "GET CARTGROUP LENGTH,12", true, {"SET CARTGROUP LENGTH,12,30,62.5"}},
        QueryCase{"GroupInfoShortEscapesTheName", "GET CG IN,12", true, {"SET CG IN,12,30,62.5,Jingles{2C} loud,-1"}},
        QueryCase{"GroupInfoLong", "GET CARTGROUP INFO,7", true, {"SET CARTGROUP INFO,7,10,20.5,Seven,15"}},
        QueryCase{"GroupOutsideRangeNotHandled", "GET CG IN,401", false, {}},
        QueryCase{"GroupZeroNotHandled", "GET CG GL,0", false, {}},
        QueryCase{"GroupBeyond16BitNotHandled", "GET CG GL,65548", false, {}},
        QueryCase{"GroupsInUseOneMessageEach",
                  "GET CG GL,INUSE",
                  true,
                  {"SET CG GL,3,0,0", "SET CG GL,12,30,62.5"},
                  {},
                  {3, 12}},
        QueryCase{"NoGroupInUseNotHandled", "GET CG IN,INUSE", false, {}},

        // --- One answer for several cart groups ---------------------------------------
        QueryCase{"GroupLengthsInUse", "GET CG GLS,INUSE", true, {"SET CG GLS,3|0|0,12|30|62.5"}, {}, {3, 12}},
        QueryCase{"GroupInfosListedSkippingOutOfRange",
                  "GET CG INS,12,401,x,7",
                  true,
                  {"SET CG INS,12|30|62.5|Jingles{2C} loud|-1,7|10|20.5|Seven|15"}},
        QueryCase{"GroupLengthsLongNoneQualifies", "GET CARTGROUP LENGTHS,999", true, {"SET CARTGROUP LENGTHS"}},
        QueryCase{"GroupInfosLongInUse",
                  "GET CARTGROUP INFOS,INUSE",
                  true,
                  {"SET CARTGROUP INFOS,7|10|20.5|Seven|15"},
                  {},
                  {7}},

        // --- Cart-group ranges ---------------------------------------------------------------
        QueryCase{"RangesAllTwenty", "GET CGR INS", true, {AllRanges()}},
        QueryCase{"RangesInUseOnlyNamed", "GET CGR INS,INUSE", true, {"SET CGR INS,1|News,3|Ads{7C}Promo"}},
        QueryCase{"RangesLongForm",
                  "GET CARTGROUPRANGE INFOS,INUSE",
                  true,
                  {"SET CARTGROUPRANGE INFOS,1|News,3|Ads{7C}Promo"}},

        // --- Not answered --------------------------------------------------------------------
        QueryCase{"UnknownKeywordNotHandled", "GET LOG WHATEVER", false, {}},
        QueryCase{"UnknownSecondWordNotHandled", "GET FOO BAR", false, {}},
        QueryCase{"QuestionWithoutKeywordNotHandled", "GET SPLITS", false, {}},
        QueryCase{"FailureReportOfAQuestionNotHandled", "GET LOG STATUS", false, {}, {}, {}, true, false, true}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.Name); });

// Both forms are answered with the present time, within 2 seconds. Only the question enters the
// log; the time reply is kept out.
TEST(InterpQueryTime, AnsweredAlikeAndKeptOutOfTheLog)
{
    for (const char* question : {"GET TIME", "REQUEST TIME"}) {
        InterpNetwork net;
        const SerialDate before = qdDateFunctions.NowSerialDate();
        EXPECT_TRUE(net.Process(S(question), 5));
        const QStringList answers = net.SentTo(5);
        ASSERT_EQ(answers.size(), 1) << question;
        ASSERT_TRUE(answers.at(0).startsWith(S("SET TIME "))) << answers.at(0).toStdString();
        const SerialDate told = qdDateFunctions.TextToSerialDate(answers.at(0).mid(9));
        EXPECT_LE(std::abs(qdDateFunctions.DifferenceSeconds(told, before)), 2.0);
        EXPECT_EQ(net.Splits.ComLogFile, QStringList{S("PrcMsg:[F:x]:") + S(question)})
            << "only the question is logged";
    }
}

// Any other answer is logged after its question.
TEST(InterpQueryTime, OtherAnswersAreLogged)
{
    InterpNetwork net;
    Prepare(net);
    EXPECT_TRUE(net.Process(S("GET SPLITS COUNT"), 5));
    EXPECT_EQ(net.Splits.ComLogFile,
              (QStringList{"PrcMsg:[F:x]:GET SPLITS COUNT", "MsgOut:[T:005]:SET SPLITS COUNT,2"}));
}

// Only the word GET passes the loop gate, so REQUEST is refused even for the same question.
TEST(InterpQueryLoop, QuestionsAreAnsweredWhileALoopIsDetected)
{
    InterpNetwork net;
    Prepare(net);
    net.State.LoopDetected = true;
    EXPECT_TRUE(net.Process(S("GET SPLITS COUNT"), 5));
    EXPECT_FALSE(net.Process(S("REQUEST SPLITS COUNT"), 5)) << "only the word GET passes the loop gate";
    EXPECT_EQ(net.SentTo(5), QStringList{"SET SPLITS COUNT,2"});
}

// An answer to the on-air program goes to destination -1, not back to its source.
TEST(InterpQueryOnAir, AnswersToTheOnAirProgramGoOnTheControlServer)
{
    InterpNetwork net;
    Prepare(net);
    EXPECT_TRUE(net.Process(S("GET CG GL,12"), crOnAirProgram));
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"SET CG GL,12,30,62.5", -1, 0}}));
}

// Upward totals: the 2 own splits plus the 3 behind connection 4 give 5. The slave itself plus the
// 1 it reports give 2 slaves.
TEST(InterpQueryCounts, CountAllAddsThePeersBehindTheConnections)
{
    InterpNetwork net;
    Prepare(net);
    ConnectionInfo& slave = net.State.Connections[4];
    slave.AppName = S("VelmarNetMaster3");
    slave.IsNetworkPeer = true;
    slave.NumberSplits = 3;
    slave.NumberSlaves = 1;
    EXPECT_TRUE(net.Process(S("GET SPLITS COUNTALL"), 5));
    // Own 2 and 3 behind the slave; the slave and the one behind it.
    EXPECT_EQ(net.SentTo(5), QStringList{"SET SPLITS COUNTALL,5,2"});
}

} // namespace

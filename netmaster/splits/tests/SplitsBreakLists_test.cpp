// The break range asked of the splits, length questions that wait for the
// splits' break lists, and the merges of one break and of a range of breaks.
#include "netmaster/splits/tests/SplitsNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Break times on one day, shared by the lists and questions below.
const char* const kTen = "2026-03-02T10:00:00";
const char* const kHalfTen = "2026-03-02T10:30:00";
const char* const kEleven = "2026-03-02T11:00:00";

// Builds one break entry of a BLSR list: the break time, then its lengths separated by '|'.
QString Entry(const char* pszDate, const char* pszLengths)
{
    return QLatin1String(pszDate) + QLatin1Char('|') + QLatin1String(pszLengths);
}

// --- the requested range ---------------------------------------------------------

TEST(SplitsBreaksRange, ValidRangeIsAskedOfEverySplit)
{
    Network net;
    net.Add(3, kFullList, QStringLiteral("10.0.0.3"));
    net.Add(4, kFullList, QStringLiteral("10.0.0.4"));
    // Drops the sends made while adding the splits, so only the request's own sends are checked.
    net.Clear();
    const int iRefreshes = net.View.LogRangeUpdates;

    // Same day, end earlier in the day than the start: only days are compared.
    EXPECT_TRUE(net.Splits.RequestBreaksRange(Date("2026-03-02T12:00:00"), Date("2026-03-02T09:00:00")));
    const QString ask = QStringLiteral("GET LOG BLSR,2026-03-02T12:00:00,2026-03-02T09:00:00");
    // One GET LOG goes to each split's connection. The third field is AddToLog, and these requests
    // are not logged.
    EXPECT_EQ(net.Sender.ToNetwork, (std::vector<NetworkSend>{{ask, 3, false}, {ask, 4, false}}));
    // The split is marked as owing its break list until SetBreaksRange delivers it.
    EXPECT_TRUE(net.Splits.Split(1)->BreaksRequested);
    EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.BreaksRangeStartDate(), Date("2026-03-02T12:00:00")));
    EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.BreaksRangeEndDate(), Date("2026-03-02T09:00:00")));
    // The view's log range is refreshed once per accepted request.
    EXPECT_EQ(net.View.LogRangeUpdates, iRefreshes + 1);
}

TEST(SplitsBreaksRange, InvalidRangeChangesNothing)
{
    const struct
    {
        const char* Name;
        SerialDate Start, End;
    } cases[] = {
        {"start without a day", SerialDate{}, Date(kTen)},
        {"end on an earlier day", Date(kTen), Date("2026-03-01T23:00:00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Network net;
        net.Add(3, kFullList, QStringLiteral("10.0.0.3"));
        // A valid range is stored first, so the test can show that a refused request leaves it in
        // place.
        ASSERT_TRUE(net.Splits.RequestBreaksRange(Date(kTen), Date(kEleven)));
        net.Clear();
        EXPECT_FALSE(net.Splits.RequestBreaksRange(c.Start, c.End));
        EXPECT_TRUE(net.Sender.ToNetwork.empty());
        EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.BreaksRangeStartDate(), Date(kTen)));
        EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.BreaksRangeEndDate(), Date(kEleven)));
    }
}

// --- questions waiting for the lists --------------------------------------------------

// Two splits with addresses: one with 30/45 at 10:30, one with 28/40 at 10:30.
struct TwoSplits : Network
{
    TwoSplits()
    {
        // Connections 3 and 4 become splits 1 and 2, in the order they are added.
        Add(3, {"BLSR", Entry(kHalfTen, "30|45")}, QStringLiteral("10.0.0.3"));
        Add(4, {"BLSR", Entry(kHalfTen, "28|40")}, QStringLiteral("10.0.0.4"));
        Clear();
    }
    // Asking every split for 10:00 to 11:00 is what makes each split owe a list, and so what holds
    // the questions back.
    void AskAll() { Splits.RequestBreaksRange(Date(kTen), Date(kEleven)); }
    void ListArrives(int16_t iSplit)
    {
        // Each split answers with the same list it was added with.
        Splits.Split(iSplit)->SetBreaksRange({"BLSR", Entry(kHalfTen, iSplit == 1 ? "30|45" : "28|40")});
    }
    // The answers sent to a connection.
    QStringList To(int32_t lRef) const
    {
        QStringList result;
        for (const NetworkSend& send : Sender.ToNetwork)
            if (send.Destination == lRef) {
                // Every answer to an asker must be logged.
                EXPECT_TRUE(send.AddToLog);
                result << send.Message;
            }
        return result;
    }
};

// 10:30 merges to the smaller shortest (28 of 30 and 28) and the larger longest (45 of 45 and 40).
// The time written without seconds is held by neither split and gives 0|0. With no priority host,
// the priority is -1.
const QString kAnswerHalfTenAndTen = QStringLiteral("SET LOG BLS,2026-03-02T10:30:00|28|45|-1,2026-03-02T10:00|0|0|-1");

TEST(SplitsBreakQuestions, AnsweredOnceTheLastListArrives)
{
    TwoSplits net;
    // Connection 7 asks a list question (not a range). The answer waits while any split owes its
    // list.
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kHalfTen, "2026-03-02T10:00"}, false, 7));
    net.AskAll();
    net.Clear();

    net.ListArrives(1);
    EXPECT_TRUE(net.To(7).isEmpty()) << "split 2 still owes its list";
    EXPECT_TRUE(net.Sender.ToMaster.isEmpty());

    net.ListArrives(2);
    EXPECT_EQ(net.To(7), QStringList{kAnswerHalfTenAndTen}) << "each date echoed as the asker wrote it";
    EXPECT_TRUE(net.Sender.ToMaster.isEmpty()) << "an answered question is no edit";

    net.Clear();
    // A list that arrives when no question waits for it counts as a log edit, and the master is
    // told so.
    net.ListArrives(1);
    EXPECT_TRUE(net.To(7).isEmpty()) << "answered once";
    EXPECT_EQ(net.Sender.ToMaster, QStringList{"LOG EDITED"});
}

TEST(SplitsBreakQuestions, EveryAskerGetsItsOwnAnswer)
{
    TwoSplits net;
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kHalfTen, "2026-03-02T10:00"}, false, 7));
    net.AskAll();
    // A second asker, crOnAirProgram, gets its answer from the same two lists.
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kEleven}, false, crOnAirProgram));
    net.AskAll();
    net.Clear();
    net.ListArrives(1);
    net.ListArrives(2);
    EXPECT_EQ(net.To(7), QStringList{kAnswerHalfTenAndTen});
    EXPECT_EQ(net.To(crOnAirProgram), QStringList{"SET LOG BLS,2026-03-02T11:00:00|0|0|-1"});
}

TEST(SplitsBreakQuestions, LaterQuestionOfTheSameAskerReplacesItsEarlierOne)
{
    TwoSplits net;
    // Three identical questions from connection 7, then a different one. Only the last is
    // answered, and only once.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kHalfTen, "2026-03-02T10:00"}, false, 7));
        net.AskAll();
    }
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kEleven}, false, 7));
    net.AskAll();
    net.Clear();
    net.ListArrives(1);
    net.ListArrives(2);
    EXPECT_EQ(net.To(7), QStringList{"SET LOG BLS,2026-03-02T11:00:00|0|0|-1"});
}

TEST(SplitsBreakQuestions, LastSplitOwingAListLeaving)
{
    TwoSplits net;
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kHalfTen}, false, 7));
    net.AskAll();
    net.ListArrives(1);
    net.Clear();
    // Split 2, the last one owing a list, leaves. The question is answered at once from split 1
    // alone: 30|45.
    ASSERT_TRUE(net.Splits.RemoveSplitByCommRef(4));
    EXPECT_EQ(net.To(7), QStringList{"SET LOG BLS,2026-03-02T10:30:00|30|45|-1"});
}

TEST(SplitsBreakQuestions, SplitLeavingWhileAnotherStillOwesKeepsTheQuestion)
{
    TwoSplits net;
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kHalfTen}, false, 7));
    net.AskAll();
    net.Clear();
    // Split 1 still owes its list, so the question stays open until that list arrives.
    ASSERT_TRUE(net.Splits.RemoveSplitByCommRef(4));
    EXPECT_TRUE(net.To(7).isEmpty());
    net.ListArrives(1);
    EXPECT_EQ(net.To(7), QStringList{"SET LOG BLS,2026-03-02T10:30:00|30|45|-1"});
}

TEST(SplitsBreakQuestions, QuestionOfAClosedConnectionIsDropped)
{
    TwoSplits net;
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kHalfTen}, false, 7));
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kHalfTen}, false, 8));
    net.AskAll();
    // Connection 7's question is dropped. Connection 8's still gets the merge of both splits:
    // 28|45.
    net.Splits.ConnectionClosed(7);
    net.Clear();
    net.ListArrives(1);
    net.ListArrives(2);
    EXPECT_TRUE(net.To(7).isEmpty()) << "the reference may belong to a new connection by now";
    EXPECT_EQ(net.To(8), QStringList{"SET LOG BLS,2026-03-02T10:30:00|28|45|-1"});
}

TEST(SplitsBreakQuestions, WithNoSplitTheQuestionIsAnsweredAtOnce)
{
    Network net;
    ASSERT_TRUE(net.Splits.SetLastRequestedBreaks({"BLS", kHalfTen}, false, 7));
    // With no splits, nothing is owed, so the question is answered at once and logged.
    EXPECT_EQ(net.Sender.ToNetwork, (std::vector<NetworkSend>{{"SET LOG BLS,2026-03-02T10:30:00|0|0|-1", 7, true}}));
    net.Clear();
    EXPECT_TRUE(net.Splits.RequestBreaksRange(Date(kTen), Date(kEleven)));
    EXPECT_TRUE(net.Sender.ToNetwork.empty()) << "answered once";
}

TEST(SplitsBreakQuestions, QuestionWithoutADateIsRefused)
{
    Network net;
    EXPECT_FALSE(net.Splits.SetLastRequestedBreaks({}, false, 7));
    // A question needs at least one date after its tag.
    EXPECT_FALSE(net.Splits.SetLastRequestedBreaks({"BLS"}, false, 7));
    EXPECT_TRUE(net.Sender.ToNetwork.empty());
}

TEST(SplitsBreakQuestions, AnswerTexts)
{
    const struct
    {
        const char* Name;
        QStringList Question;
        bool IsRange;
        QString Answer;
    } cases[] = {
        {"range question",
         {"BLSR", kTen, kEleven},
         true,
         "SET LOG BLS,2026-03-02T10:00:00|0|45|-1,2026-03-02T10:30:00|24|25|-1,2026-03-02T11:00:00|90|90|-1"},
        {"range question without breaks", {"BLSR", "2026-03-03T10:00:00", "2026-03-03T11:00:00"}, true, "SET LOG BLS"},
        {"two dates asked as a list are answered date by date",
         {"BLS", kTen, kEleven},
         false,
         "SET LOG BLS,2026-03-02T10:00:00|30|45|-1,2026-03-02T11:00:00|60|90|-1"},
        {"a range question with three dates is answered date by date",
         {"BLSR", kTen, kHalfTen, kEleven},
         true,
         "SET LOG BLS,2026-03-02T10:00:00|30|45|-1,2026-03-02T10:30:00|20|25|-1,2026-03-02T11:00:00|60|90|-1"},
        {"a text that is no date",
         {"BLS", kTen, "soon", kEleven},
         false,
         "SET LOG BLS,2026-03-02T10:00:00|30|45|-1,soon|0|0|-1,2026-03-02T11:00:00|60|90|-1"},
    };
    // Split 1: 10:00 30|45, 10:30 20|25, 11:00 60|90; split 2 as below. A
    // range merges each split's length of a break (its longest here).
    const QStringList secondList = {"BLSR", Entry(kHalfTen, "20|24"), Entry(kEleven, "60|90")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Network net;
        net.Add(3, kFullList, QStringLiteral("10.0.0.3"));
        net.Add(4, secondList, QStringLiteral("10.0.0.4"));
        // Connection 9's question waits because the request below makes both splits owe a list.
        ASSERT_TRUE(net.Splits.SetLastRequestedBreaks(c.Question, c.IsRange, 9));
        net.Splits.RequestBreaksRange(Date(kTen), Date(kEleven));
        net.Clear();
        net.Splits.Split(1)->SetBreaksRange(kFullList);
        net.Splits.Split(2)->SetBreaksRange(secondList);
        // Only after both lists arrive is there exactly one answer, and it is logged.
        EXPECT_EQ(net.Sender.ToNetwork, (std::vector<NetworkSend>{{c.Answer, 9, true}}));
    }
}

// --- merging one break -------------------------------------------------------------------

struct SplitBreak
{
    const char* Address;
    const char* Lengths; // "shortest|longest[|priority]", or nullptr: the split lacks the break
};

// One merge case: each split's address and break, and the merged lengths expected at 10:30.
struct LengthsCase
{
    const char* Name;
    std::vector<SplitBreak> Splits;
    float Shortest, Longest, Priority;
};

// Set as the priority address in the settings. Only splits at this address give a priority length.
const char* const kPriorityHost = "10.0.0.1";

// Runs the merge with the splits in the given order and in the reverse order.
template <typename Merge> void ExpectSameInBothOrders(const LengthsCase& c, Merge merge)
{
    for (bool bReversed : {false, true}) {
        SCOPED_TRACE(bReversed ? "reversed order" : "given order");
        std::vector<SplitBreak> splits = c.Splits;
        if (bReversed)
            std::reverse(splits.begin(), splits.end());
        Network net;
        net.Settings.PriorityAddress = QLatin1String(kPriorityHost);
        // Each split gets its own connection, starting at 3.
        int32_t lRef = 3;
        for (const SplitBreak& split : splits) {
            // Every split also holds a 10:00 break, so it still has a list when it lacks the 10:30
            // one.
            QStringList list{"BLSR", Entry(kTen, "5|6")};
            if (split.Lengths)
                list << Entry(kHalfTen, split.Lengths);
            net.Add(lRef++, list, QLatin1String(split.Address));
        }
        merge(net.Splits, c);
    }
}

// Shortest is the smallest shortest above 0. Longest is the largest longest. Priority comes from
// the priority host, as its priority length or else its longest, and the larger is taken when that
// host has two splits.
const std::vector<LengthsCase> kSingleBreakCases = {
    {"shortest lengths 0 and 25: 0 is not set", {{"10.0.0.3", "0|30"}, {"10.0.0.4", "25|40"}}, 25, 40, -1},
    {"two splits", {{"10.0.0.3", "30|45"}, {"10.0.0.4", "28|40"}}, 28, 45, -1},
    {"negative shortest is not set either", {{"10.0.0.3", "-1|30"}, {"10.0.0.4", "12|20"}}, 12, 30, -1},
    {"every shortest unset", {{"10.0.0.3", "0|30"}, {"10.0.0.4", "0|20"}}, 0, 30, -1},
    {"a split without the break takes no part", {{"10.0.0.3", "30|45"}, {"10.0.0.4", nullptr}}, 30, 45, -1},
    {"no split holds it", {{"10.0.0.3", nullptr}, {"10.0.0.4", nullptr}}, 0, 0, -1},
    {"a split without an address takes no part", {{"", "10|90|80"}, {"10.0.0.4", "28|40"}}, 28, 40, -1},
    {"priority split with a priority length", {{kPriorityHost, "20|30|25"}, {"10.0.0.4", "28|40"}}, 20, 40, 25},
    {"priority split without one gives its longest",
     {{kPriorityHost, "20|30|-1"}, {"10.0.0.4", "28|40|35"}},
     20,
     40,
     30},
    {"two services on the priority host: the longer",
     {{kPriorityHost, "20|30|25"}, {kPriorityHost, "20|30|-1"}},
     20,
     30,
     30},
};

TEST(SplitsMergeOneBreak, ResultDoesNotDependOnTheOrderOfTheSplits)
{
    for (const LengthsCase& c : kSingleBreakCases) {
        SCOPED_TRACE(c.Name);
        ExpectSameInBothOrders(c, [](cSplits& splits, const LengthsCase& c) {
            // Outputs are preset to 99 so the test shows that each one is written.
            float fShortest = 99.0f, fLongest = 99.0f, fPriority = 99.0f;
            // True even when no split holds the break, which gives 0, 0 and -1.
            EXPECT_TRUE(splits.GetBreakLengths(Date(kHalfTen), fShortest, fLongest, fPriority));
            EXPECT_EQ(fShortest, c.Shortest);
            EXPECT_EQ(fLongest, c.Longest);
            EXPECT_EQ(fPriority, c.Priority);
        });
    }
}

TEST(SplitsMergeOneBreak, DateWithoutADayIsRefused)
{
    Network net;
    net.Add(3, kFullList, QStringLiteral("10.0.0.3"));
    float fShortest = 1.0f, fLongest = 2.0f, fPriority = 3.0f;
    // A date without a day is refused, and the outputs are left as they were.
    EXPECT_FALSE(net.Splits.GetBreakLengths(SerialDate{}, fShortest, fLongest, fPriority));
    EXPECT_EQ(fShortest, 1.0f);
    EXPECT_EQ(fLongest, 2.0f);
    EXPECT_EQ(fPriority, 3.0f);
}

// --- merging a range of breaks --------------------------------------------------------------

struct Merged
{
    const char* Date;
    float Shortest, Longest, Priority;
};

// Fatal assertions here return only from this helper. The calling test then carries on with its
// remaining checks.
void ExpectMerged(const std::optional<std::vector<MergedBreak>>& result, const std::vector<Merged>& expected)
{
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].Date);
        EXPECT_TRUE(qdDateFunctions.IsSame((*result)[i].BreakDate, Date(expected[i].Date)));
        EXPECT_EQ((*result)[i].Shortest, expected[i].Shortest);
        EXPECT_EQ((*result)[i].Longest, expected[i].Longest);
        EXPECT_EQ((*result)[i].Priority, expected[i].Priority);
    }
}

TEST(SplitsMergeRange, EveryBreakOfAnySplitEarliestFirst)
{
    // Split 1 holds 10:00 and 10:30, split 2 only 10:30.
    Network net;
    net.Add(3, {"BLSR", Entry(kTen, "10|40"), Entry(kHalfTen, "10|30")}, QStringLiteral("10.0.0.3"));
    net.Add(4, {"BLSR", Entry(kHalfTen, "10|20")}, QStringLiteral("10.0.0.4"));
    // Unlike the single merge, a split lacking a break makes its shortest 0. The split lengths are
    // the longests: 40 alone at 10:00, and 30 and 20 at 10:30.
    ExpectMerged(net.Splits.GetBreakLengthsRange(Date(kTen), Date(kEleven)),
                 {{kTen, 0, 40, -1}, {kHalfTen, 20, 30, -1}});
    // The end is included, breaks outside are not.
    ExpectMerged(net.Splits.GetBreakLengthsRange(Date("2026-03-02T10:00:01"), Date(kHalfTen)),
                 {{kHalfTen, 20, 30, -1}});
}

TEST(SplitsMergeRange, AnyNumberOfSplitsInAnyOrder)
{
    // Five splits; the fifth alone holds 11:00; the priority split's length is
    // its priority length when it has one.
    const std::vector<std::pair<const char*, QStringList>> splits = {
        {"10.0.0.3", {"BLSR", Entry(kTen, "1|40"), Entry(kHalfTen, "1|30")}},
        {"10.0.0.4", {"BLSR", Entry(kTen, "1|35"), Entry(kHalfTen, "1|20")}},
        {kPriorityHost, {"BLSR", Entry(kTen, "1|45|33"), Entry(kHalfTen, "1|25")}},
        {"10.0.0.6", {"BLSR", Entry(kTen, "1|50"), Entry(kHalfTen, "1|28")}},
        {"10.0.0.7", {"BLSR", Entry(kTen, "1|38"), Entry(kHalfTen, "1|22"), Entry(kEleven, "1|60")}},
    };
    // At 10:00 the priority host's length is its priority 33, not 45, so the lengths 40, 35, 33,
    // 50 and 38 give 33|50. At 10:30 that host has no priority length, so its 25 is both its
    // length and the priority.
    const std::vector<Merged> expected = {{kTen, 33, 50, 33}, {kHalfTen, 20, 30, 25}, {kEleven, 0, 60, -1}};
    for (bool bReversed : {false, true}) {
        SCOPED_TRACE(bReversed ? "reversed order" : "given order");
        Network net;
        net.Settings.PriorityAddress = QLatin1String(kPriorityHost);
        int32_t lRef = 3;
        auto ordered = splits;
        if (bReversed)
            std::reverse(ordered.begin(), ordered.end());
        for (const auto& [address, list] : ordered)
            net.Add(lRef++, list, QLatin1String(address));
        ExpectMerged(net.Splits.GetBreakLengthsRange(Date(kTen), Date(kEleven)), expected);
    }
}

TEST(SplitsMergeRange, FullListOfASplitIsMergedToItsLastBreak)
{
    // As many breaks as a list can hold, one a second from midnight: the last
    // is break number 32767 at 09:06:06.
    QStringList list = {QStringLiteral("BLSR")};
    // Break i is i seconds after midnight, written as two-digit hours, minutes and seconds.
    for (int i = 0; i < cSplit::MaxBreaks; ++i)
        list << QStringLiteral("2026-03-02T%1:%2:%3|10|20")
                    .arg(i / 3600, 2, 10, QLatin1Char('0'))
                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'));
    Network net;
    // Add returns the new split, which keeps every entry of the full list.
    ASSERT_EQ(net.Add(3, list, QStringLiteral("10.0.0.3"))->NumberBreaks(), cSplit::MaxBreaks);
    const auto merged = net.Splits.GetBreakLengthsRange(Date("2026-03-02T00:00:00"), Date("2026-03-02T23:00:00"));
    ASSERT_TRUE(merged.has_value());
    ASSERT_EQ(merged->size(), static_cast<size_t>(cSplit::MaxBreaks));
    EXPECT_TRUE(qdDateFunctions.IsSame(merged->back().BreakDate, Date("2026-03-02T09:06:06")));
    // A lone split's longest is both the smallest and the largest length, so the shortest is 20.
    EXPECT_EQ(merged->back().Shortest, 20.0f);
    EXPECT_EQ(merged->back().Longest, 20.0f);
}

TEST(SplitsMergeRange, NoListWithoutSplitsOrForAnInvalidRange)
{
    Network net;
    // With no splits there is no list at all. A valid range holding no breaks gives an empty list
    // instead.
    EXPECT_FALSE(net.Splits.GetBreakLengthsRange(Date(kTen), Date(kEleven)).has_value());
    net.Add(3, kFullList, QStringLiteral("10.0.0.3"));
    EXPECT_FALSE(net.Splits.GetBreakLengthsRange(SerialDate{}, Date(kEleven)).has_value());
    EXPECT_FALSE(net.Splits.GetBreakLengthsRange(Date(kTen), Date("2026-03-01T11:00:00")).has_value());
    const auto empty = net.Splits.GetBreakLengthsRange(Date("2026-03-03T10:00:00"), Date("2026-03-03T11:00:00"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(SplitsBreaksChanged, MasterIsToldTheLogWasEdited)
{
    Network net;
    // The master is told LOG EDITED and the call returns true.
    EXPECT_TRUE(net.Splits.NotifyMasterBreaksChanged(0));
    EXPECT_EQ(net.Sender.ToMaster, QStringList{"LOG EDITED"});
}

} // namespace

// Network-wide cart-group commands: the player choice, the fan-out to the
// splits, what the master hears, the "Group Active" outputs, and the merged
// lengths and names of the groups.
#include "netmaster/splits/tests/SplitsNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// Builds the expected "Group Active" call for one group. The group goes in the first data slot,
// the other three slots take AnyActionData and OutputsOnly is false. Value 1 switches the line on
// and 0 switches it off. Passing AnyActionData as the group gives the every-group form that the
// dump-all and kill cases expect.
HardwareCall GroupActive(int32_t GroupNo, int32_t Value)
{
    return {258,
            Value,
            GroupNo,
            ISplitsHardware::AnyActionData,
            ISplitsHardware::AnyActionData,
            ISplitsHardware::AnyActionData,
            false};
}

// Splits on connections 3 and 4 whose players stand as their status reports say.
struct TwoSplitNetwork : Network
{
    // Each inner vector of reports is one split, added in order on connections 3, 4 and onwards.
    // The default makes two splits with no reports. Every report must be accepted by SetCGStatus.
    // The recorders are cleared last, so a test sees only what its own commands cause.
    explicit TwoSplitNetwork(const std::vector<std::vector<QStringList>>& reports = {{}, {}})
    {
        int32_t lRef = 3;
        for (const std::vector<QStringList>& splitReports : reports) {
            // Each split gets the full break list and an address built from its connection number.
            // The collection numbers them 1 and 2, so Split(1) is connection 3 and Split(2) is
            // connection 4.
            cSplit* pSplit = Add(lRef, kFullList, QStringLiteral("10.0.0.%1").arg(lRef));
            ++lRef;
            for (const QStringList& report : splitReports)
                EXPECT_TRUE(pSplit->SetCGStatus(report));
        }
        Clear();
    }
};

// Builds a player status line: player, status and group, then three zero fields for the near-end,
// extro and completed flags.
QStringList Report(int iPlayer, enLogStatus status, int iGroup)
{
    return {"STATUS", QString::number(iPlayer), QString::number(status), QString::number(iGroup), "0", "0", "0"};
}

// Each case sets the players of the two splits by status reports, then plays group 7 from the
// on-air program. A split whose player already has the group cued gets only the play; the other
// gets cue then play. In "player 1 busy on one split", player 1 plays group 3 on connection 3, so
// player 2 is the first player free on both splits and becomes Available.
TEST(SplitsCartGroupPlay, PlayerChoice)
{
    const QString cue = QStringLiteral("CG CUE 7");
    const QString play = QStringLiteral("CG PLAY 7");
    const struct
    {
        const char* Name;
        std::vector<std::vector<QStringList>> Reports; // per split
        int16_t Available;                             // GetAvailableCartGroupPlayer
        // 0 when no player has group 7 cued on any split.
        int16_t CuedIn;                                // IsCartGroupCued(7)
        bool Played;
        std::map<int32_t, QStringList> ToSplits;
    } cases[] = {
        {"all free", {{}, {}}, 1, 0, true, {{3, {cue, play}}, {4, {cue, play}}}},
        {"player 1 busy on one split",
         {{Report(1, lsPlaying, 3)}, {}},
         2,
         0,
         true,
         {{3, {cue, play}}, {4, {cue, play}}}},
        {"a player stopped with a group counts as free",
         {{Report(1, lsStopped, 3)}, {}},
         1,
         0,
         true,
         {{3, {cue, play}}, {4, {cue, play}}}},
        {"cued in player 2 on split 1: split 1 is only played",
         {{Report(2, lsCued, 7)}, {}},
         1,
         2,
         true,
         {{3, {play}}, {4, {cue, play}}}},
        {"each player busy somewhere", {{Report(1, lsPlaying, 3)}, {Report(2, lsCued, 4)}}, 0, 0, false, {}},
        {"each player busy somewhere, but the group is cued",
         {{Report(1, lsPlaying, 3)}, {Report(2, lsCued, 7)}},
         0,
         2,
         true,
         {{3, {cue, play}}, {4, {play}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TwoSplitNetwork net(c.Reports);
        EXPECT_EQ(net.Splits.GetAvailableCartGroupPlayer(), c.Available);
        EXPECT_EQ(net.Splits.IsCartGroupCued(7), c.CuedIn);
        EXPECT_EQ(net.Splits.CartGroupPlay(7, true, crOnAirProgram), c.Played);
        EXPECT_EQ(net.Sender.ByDestination(), c.ToSplits);
        // No case sends to the master, even though the second argument of CartGroupPlay is true.
        EXPECT_TRUE(net.Sender.ToMaster.isEmpty());
        if (c.Played) {
            // The player that takes the group is the cued one if any, else the free one. "cued in
            // player 2" gives 2, while "all free" has CuedIn 0 and so uses Available 1.
            const int16_t iPlayer = c.CuedIn != 0 ? c.CuedIn : c.Available;
            for (int16_t i = 1; i <= 2; ++i) {
                EXPECT_EQ(net.Splits.Split(i)->CGActive(iPlayer), 7) << "split " << i;
                EXPECT_EQ(net.Splits.Split(i)->CGStatus(iPlayer), lsPlaying) << "split " << i;
            }
            // One play switches group 7's line on once, not once per split.
            EXPECT_EQ(net.Hardware.Calls, std::vector<HardwareCall>{GroupActive(7, 1)});
        } else {
            EXPECT_TRUE(net.Hardware.Calls.empty()) << "a refused play switches no output on";
        }
    }
}

// With no split connected, player 1 is still offered and a cue of group 12 is accepted; nothing
// reaches the master.
TEST(SplitsCartGroupPlay, NoSplitWithoutAPlayer)
{
    Network net;
    EXPECT_EQ(net.Splits.GetAvailableCartGroupPlayer(), 1);
    EXPECT_TRUE(net.Splits.CartGroupCue(12, true, crAll));
    EXPECT_TRUE(net.Sender.ToMaster.isEmpty());
    EXPECT_TRUE(net.Hardware.Calls.empty()) << "a cue switches no output";
}

// Source 4 is the split on connection 4 itself. The command goes only to connection 3, yet
// Split(2)'s own record still moves to cued and then to playing. The Clear between the steps keeps
// the play's messages apart from the cue's.
TEST(SplitsCartGroupPlay, CueAndPlayFollowTheFanOutRule)
{
    TwoSplitNetwork net;
    EXPECT_TRUE(net.Splits.CartGroupCue(7, true, 4));
    EXPECT_EQ(net.Sender.ByDestination(), (std::map<int32_t, QStringList>{{3, {"CG CUE 7"}}}));
    EXPECT_EQ(net.Splits.Split(2)->CGStatus(1), lsCued) << "the source's image follows";
    net.Clear();
    EXPECT_TRUE(net.Splits.CartGroupPlay(7, true, 4));
    EXPECT_EQ(net.Sender.ByDestination(), (std::map<int32_t, QStringList>{{3, {"CG PLAY 7"}}}));
    EXPECT_EQ(net.Splits.Split(2)->CGStatus(1), lsPlaying);
}

// Each of groups 0, 401 and -1 is given a settings name first, so the refusal comes from the
// number alone. Every command returns false and sends nothing. GetCartGroupLength also returns
// false, yet it still writes 0, 0 and -1 over the 9 sentinels.
TEST(SplitsCartGroups, GroupNumbersOutsideOneToFourHundredAreRefused)
{
    for (int16_t iGroup : {0, 401, -1}) {
        SCOPED_TRACE(iGroup);
        TwoSplitNetwork net;
        net.Settings.GroupNames[iGroup] = QStringLiteral("named");
        EXPECT_FALSE(net.Splits.CartGroupPlay(iGroup, true, crAll));
        EXPECT_FALSE(net.Splits.CartGroupCue(iGroup, true, crAll));
        EXPECT_FALSE(net.Splits.CartGroupDump(iGroup, true, crAll));
        EXPECT_FALSE(net.Splits.IsCartGroupInUse(iGroup, false));
        float fShortest = 9, fLongest = 9, fPriority = 9;
        EXPECT_FALSE(net.Splits.GetCartGroupLength(iGroup, fShortest, fLongest, fPriority));
        EXPECT_EQ(fShortest, 0.0f);
        EXPECT_EQ(fLongest, 0.0f);
        EXPECT_EQ(fPriority, -1.0f);
        EXPECT_TRUE(net.Sender.ToNetwork.empty());
        EXPECT_TRUE(net.Sender.ToMaster.isEmpty());
        EXPECT_TRUE(net.Hardware.Calls.empty());
    }
}

// --- dumps and kill ------------------------------------------------------------

TEST(SplitsCartGroups, DumpsAndKill)
{
    // AnyActionData in the group slot with value 0 switches every group's "Group Active" line off.
    const HardwareCall allOff = GroupActive(ISplitsHardware::AnyActionData, 0);
    // Every case starts with group 7 playing in player 1 on both splits, then runs one command. A
    // source other than crAll keeps the command away from that connection. A master-told dump
    // echoes its command to the master ahead of the result, while kill sends the master nothing.
    // Only the dump of group 7 itself clears player 1's group to 0.
    const struct
    {
        const char* Name;
        std::function<bool(cSplits&)> Command;
        std::map<int32_t, QStringList> ToSplits;
        QStringList ToMaster;
        std::vector<HardwareCall> Outputs;
        int16_t GroupInPlayer1After; // on every split
    } cases[] = {
        {"dump, master not told",
         [](cSplits& s) { return s.CartGroupDump(7, false, crAll); },
         {{3, {"CG DUMP 7"}}, {4, {"CG DUMP 7"}}},
         {"CG DUMPED 7"},
         {GroupActive(7, 0)},
         0},
        {"dump from split 4, master told",
         [](cSplits& s) { return s.CartGroupDump(7, true, 4); },
         {{3, {"CG DUMP 7"}}},
         {"CG DUMP 7", "CG DUMPED 7"},
         {GroupActive(7, 0)},
         0},
        {"dump of another group",
         [](cSplits& s) { return s.CartGroupDump(8, false, crAll); },
         {{3, {"CG DUMP 8"}}, {4, {"CG DUMP 8"}}},
         {"CG DUMPED 8"},
         {GroupActive(8, 0)},
         7},
        {"dump all",
         [](cSplits& s) { return s.CartGroupDumpAll(true, crOnAirProgram); },
         {{3, {"CG DUMPALL"}}, {4, {"CG DUMPALL"}}},
         {"CG DUMPALL", "CG DUMPED ALL"},
         {allOff},
         7},
        {"dump all cued",
         [](cSplits& s) { return s.CartGroupDumpAllCued(false, 3); },
         {{4, {"CG DUMPALLCUED"}}},
         {"CG DUMPED ALLCUED"},
         {},
         7},
        {"kill",
         [](cSplits& s) { return s.KillAllOutput(true, crAll); },
         {{3, {"KILL"}}, {4, {"KILL"}}},
         {},
         {allOff},
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TwoSplitNetwork net;
        // A failing ASSERT_TRUE returns from the whole test, so a failed setup play also skips
        // every later case.
        ASSERT_TRUE(net.Splits.CartGroupPlay(7, false, crAll));
        net.Clear();
        EXPECT_TRUE(c.Command(net.Splits));
        EXPECT_EQ(net.Sender.ByDestination(), c.ToSplits);
        EXPECT_EQ(net.Sender.ToMaster, c.ToMaster);
        EXPECT_EQ(net.Hardware.Calls, c.Outputs);
        for (int16_t i = 1; i <= 2; ++i)
            EXPECT_EQ(net.Splits.Split(i)->CGActive(1), c.GroupInPlayer1After) << "split " << i;
    }
}

// Once group 7 has been dumped, a split still reporting it dumped or completed sends nothing to
// the master and changes no output. The dump itself already sent CG DUMPED 7 and switched the line
// off.
TEST(SplitsCartGroups, DumpedGroupsLaterReportsStayQuiet)
{
    TwoSplitNetwork net;
    ASSERT_TRUE(net.Splits.CartGroupPlay(7, false, crAll));
    ASSERT_TRUE(net.Splits.CartGroupDump(7, false, crAll));
    net.Clear();
    net.Splits.Split(1)->NotifyCartGroupDumped(7);
    net.Splits.Split(2)->NotifyCartGroupPlayCompleted(7);
    EXPECT_TRUE(net.Sender.ToMaster.isEmpty());
    EXPECT_TRUE(net.Hardware.Calls.empty());
}

// --- in use, lengths and names -----------------------------------------------------

TEST(SplitsCartGroups, InUseByNameOrByItems)
{
    TwoSplitNetwork net;
    net.Settings.GroupNames[5] = QStringLiteral("Named only");
    net.Splits.Split(2)->SetCartGroupInfo(6, QStringLiteral("Held"), 2.0f, 3.0f, -1.0f);
    net.Splits.Split(1)->SetCartGroupInfo(8, QStringLiteral("Empty"), 0.0f, 3.0f, -1.0f);
    // SetCartGroupInfo also gives the settings a name for the group, as WhoNamesAGroup shows.
    // Erasing it tests group 8 by its items alone.
    net.Settings.GroupNames.erase(8);
    EXPECT_TRUE(net.Splits.IsCartGroupInUse(5, false));
    EXPECT_FALSE(net.Splits.IsCartGroupInUse(5, true)) << "the name alone is not enough";
    EXPECT_TRUE(net.Splits.IsCartGroupInUse(6, true));
    EXPECT_FALSE(net.Splits.IsCartGroupInUse(8, true)) << "a shortest length of 0 holds no items";
    EXPECT_FALSE(net.Splits.IsCartGroupInUse(9, false));
}

// The last three fields are the merged values GetCartGroupLength must give.
struct GroupLengthsCase
{
    const char* Name;
    std::vector<std::pair<const char*, std::array<float, 3>>> Splits; // address, shortest/longest/priority
    float Shortest, Longest, Priority;
};

// Each case runs with the splits in the given order and in reversed order, which swaps their
// connections and list positions, and must merge the same way. Shortest is the least shortest
// above 0 and longest is the greatest longest. Priority is the priority split's priority length,
// or its longest when that is -1, and -1 when no priority split exists. In "priority split without
// one", 20, 30, -1 and 28, 40, 35 merge to 20, 40, 30, so the other split's 35 is unused.
TEST(SplitsCartGroups, MergedLengthsDoNotDependOnTheOrderOfTheSplits)
{
    const char* const priority = "10.0.0.1";
    const GroupLengthsCase cases[] = {
        {"shortest 0 is not set", {{"10.0.0.3", {0, 30, -1}}, {"10.0.0.4", {25, 40, -1}}}, 25, 40, -1},
        {"smallest and largest", {{"10.0.0.3", {30, 45, -1}}, {"10.0.0.4", {28, 40, -1}}}, 28, 45, -1},
        {"no split holds it", {{"10.0.0.3", {0, 0, -1}}, {"10.0.0.4", {0, 0, -1}}}, 0, 0, -1},
        {"priority split's priority length", {{priority, {20, 30, 25}}, {"10.0.0.4", {28, 40, 35}}}, 20, 40, 25},
        {"priority split without one: its longest", {{priority, {20, 30, -1}}, {"10.0.0.4", {28, 40, 35}}}, 20, 40, 30},
    };
    for (const GroupLengthsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (bool bReversed : {false, true}) {
            SCOPED_TRACE(bReversed ? "reversed order" : "given order");
            auto splits = c.Splits;
            if (bReversed)
                std::reverse(splits.begin(), splits.end());
            Network net;
            net.Settings.PriorityAddress = QLatin1String(priority);
            int32_t lRef = 3;
            for (const auto& [address, lengths] : splits) {
                cSplit* pSplit = net.Add(lRef++, kFullList, QLatin1String(address));
                pSplit->SetCartGroupInfo(12, QStringLiteral("G"), lengths[0], lengths[1], lengths[2]);
            }
            float fShortest = 9, fLongest = 9, fPriority = 9;
            EXPECT_TRUE(net.Splits.GetCartGroupLength(12, fShortest, fLongest, fPriority));
            EXPECT_EQ(fShortest, c.Shortest);
            EXPECT_EQ(fLongest, c.Longest);
            EXPECT_EQ(fPriority, c.Priority);
        }
    }
}

// While no split on the priority address is connected, a split's title becomes the group's
// settings name. Once the priority split is connected, another split's title no longer changes
// that name, even before the priority split has reported, though that split's own record still
// takes the title. The priority split's title then replaces the name.
TEST(SplitsCartGroups, WhoNamesAGroup)
{
    Network net;
    net.Settings.PriorityAddress = QStringLiteral("10.0.0.1");
    cSplit* pOther = net.Add(3, kFullList, QStringLiteral("10.0.0.3"));
    pOther->SetCartGroupInfo(12, QStringLiteral("From the other"), 1, 2, -1);
    EXPECT_EQ(net.Settings.CartGroupName(12), QStringLiteral("From the other")) << "no priority split connected";

    cSplit* pPriority = net.Add(4, kFullList, QStringLiteral("10.0.0.1"));
    pOther->SetCartGroupInfo(12, QStringLiteral("Ignored"), 3, 4, -1);
    EXPECT_EQ(net.Settings.CartGroupName(12), QStringLiteral("From the other"));
    EXPECT_EQ(pOther->CartGroupSplit(12)->ItemTitle, QStringLiteral("Ignored")) << "the split's own record follows";
    pPriority->SetCartGroupInfo(12, QStringLiteral("From the priority split"), 1, 2, -1);
    EXPECT_EQ(net.Settings.CartGroupName(12), QStringLiteral("From the priority split"));
}

} // namespace

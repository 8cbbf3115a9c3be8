// One split's cart groups: its records and range titles, its two players,
// the commands it sends and the reports it passes on to the collection.
#include "netmaster/splits/tests/SplitsFakes.h"
#include "netmaster/splits/cSplit.h"

#include <gtest/gtest.h>

namespace {

// A split on connection 7, position 1, behind a recording collection.
struct LoneSplit
{
    RecordingOwner Owner;
    RecordingSender Sender;
    RecordingListener Listener;
    // Declared after Owner and Sender because members are initialised in declaration order, so
    // both pointers handed to cSplit already refer to constructed objects.
    cSplit Split{&Owner, &Sender};

    LoneSplit()
    {
        // Every command the split sends goes to this connection reference, which is why Sent()
        // reads destination 7.
        Split.CommReference = 7;
        Split.SetSplitNumber(1);
        Owner.Split = &Split;
        Split.AddListener(&Listener);
        // Drops whatever events the setup itself produced, so each test sees only the events its
        // own calls cause.
        Listener.Events.clear();
    }
    // ByDestination groups the recorded sends by connection. Only the messages sent to this
    // split's connection are returned, in the order they were sent.
    QStringList Sent() const { return Sender.ByDestination()[7]; }
};

// Player 0 means "choose one". A cue takes the first free player. A play takes the player the
// group is already cued in. Each call returns the chosen player, or 0 when there is none.
TEST(SplitCartGroupCommands, PlayerChoice)
{
    LoneSplit s;
    EXPECT_EQ(s.Split.CartGroupCue(7, 0, true), 1);
    EXPECT_EQ(s.Split.CartGroupPlay(7, 0, true), 1) << "the player it is cued in";
    EXPECT_EQ(s.Split.CartGroupCue(8, 0, true), 2) << "the next free player";
    // Player 1 now plays group 7 and player 2 has group 8 cued, so neither player is free.
    EXPECT_EQ(s.Split.CartGroupCue(9, 0, true), 0) << "no free player";
    EXPECT_EQ(s.Split.CartGroupPlay(9, 0, true), 0);
    // The two refused calls add nothing to the sent commands and fire no events.
    EXPECT_EQ(s.Sent(), (QStringList{"CG CUE 7", "CG PLAY 7", "CG CUE 8"}));
    EXPECT_EQ(s.Listener.PlayerEvents(), (QStringList{"Player 1 7 1", "Player 1 7 2", "Player 2 8 1"}));
    EXPECT_EQ(s.Split.CGStatus(1), lsPlaying);
    EXPECT_EQ(s.Split.IsCartGroupPlaying(7), 1);
    EXPECT_EQ(s.Split.IsCartGroupCued(8), 2);
    EXPECT_EQ(s.Split.IsCartGroupInPlayer(8), 2);
    // Every command sent with notification on is marked to be logged.
    for (const NetworkSend& send : s.Sender.ToNetwork)
        EXPECT_TRUE(send.AddToLog);
}

// A named player wins over the player the group is cued in. Player numbers other than 1 and 2 are
// refused.
TEST(SplitCartGroupCommands, NamedPlayerIsUsedEvenWhenTheGroupIsCuedElsewhere)
{
    LoneSplit s;
    ASSERT_EQ(s.Split.CartGroupCue(7, 1, true), 1);
    EXPECT_EQ(s.Split.CartGroupPlay(7, 2, true), 2);
    EXPECT_EQ(s.Split.CGActive(2), 7);
    EXPECT_EQ(s.Split.CGStatus(2), lsPlaying);
    EXPECT_EQ(s.Split.CartGroupPlay(7, 3, true), 0) << "no player 3";
}

// Groups must lie in 1 to 400, as the status report cases also show. A failed send makes the call
// return 0 and leaves the split's image of its players untouched.
TEST(SplitCartGroupCommands, RefusedWithoutAChange)
{
    const struct
    {
        const char* Name;
        int16_t Group;
        bool SendFails;
    } cases[] = {
        {"group 0", 0, false}, {"group 401", 401, false}, {"negative group", -3, false}, {"the send fails", 7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoneSplit s;
        if (c.SendFails)
            s.Sender.FailingDestinations.insert(7);
        EXPECT_EQ(s.Split.CartGroupCue(c.Group, 0, true), 0);
        // Naming player 1 does not get round either refusal.
        EXPECT_EQ(s.Split.CartGroupPlay(c.Group, 1, true), 0);
        EXPECT_EQ(s.Split.CGActive(1), 0);
        EXPECT_EQ(s.Split.CGStatus(1), lsStopped);
        EXPECT_TRUE(s.Listener.PlayerEvents().isEmpty());
    }
}

// With notification off, cue and play still return the player and update the image. The dump-all
// calls return false.
TEST(SplitCartGroupCommands, WithoutNotifyNetworkOnlyTheImageChanges)
{
    LoneSplit s;
    EXPECT_EQ(s.Split.CartGroupCue(7, 0, false), 1);
    EXPECT_EQ(s.Split.CartGroupPlay(7, 0, false), 1);
    EXPECT_FALSE(s.Split.CartGroupDumpAll(false));
    EXPECT_FALSE(s.Split.CartGroupDumpAllCued(false));
    s.Split.KillAllOutput(false);
    // This local dump still frees player 1, which is why CGActive reads 0 at the end.
    s.Split.CartGroupDump(7, false);
    EXPECT_TRUE(s.Sender.ToNetwork.empty());
    EXPECT_EQ(s.Split.CGActive(1), 0);
}

TEST(SplitCartGroupCommands, DumpFreesEveryPlayerHoldingTheGroup)
{
    LoneSplit s;
    s.Split.CartGroupCue(7, 1, true);
    s.Split.CartGroupPlay(7, 2, true);
    // The near-end flag is set so the test can show that the dump clears it too.
    s.Split.SetCGNearEnd(2, true);
    // From here every send fails. The dump must still be sent and must still free the players.
    s.Sender.FailingDestinations.insert(7);
    s.Listener.Events.clear();
    // Both players hold group 7, player 1 with it cued and player 2 with it playing, so the dump
    // has to free both.
    s.Split.CartGroupDump(7, true);
    EXPECT_EQ(s.Split.CGActive(1), 0);
    EXPECT_EQ(s.Split.CGActive(2), 0);
    EXPECT_EQ(s.Split.CGStatus(2), lsStopped);
    EXPECT_FALSE(s.Split.CGNearEnd(2));
    EXPECT_EQ(s.Listener.PlayerEvents(), (QStringList{"Player 1 0 0", "Player 2 0 0"}));
    EXPECT_EQ(s.Sent().last(), QStringLiteral("CG DUMP 7")) << "sent although earlier sends failed";
}

TEST(SplitCartGroupCommands, DumpAllAndKillOnlyTellTheSplit)
{
    LoneSplit s;
    s.Split.CartGroupPlay(7, 1, true);
    // The split is given a break list and a log status so the kill has a break to dump locally.
    s.Split.SetBreaksRange({"BLSR", "2026-03-02T10:30:00|20|25"});
    s.Split.SetLogStatus({"STATUS", "5", "2026-03-02T10:30:00", "0", "0", "0"});
    EXPECT_TRUE(s.Split.CartGroupDumpAll(true));
    EXPECT_TRUE(s.Split.CartGroupDumpAllCued(true));
    s.Split.KillAllOutput(true);
    // mid(1) skips the CG PLAY sent by the setup.
    EXPECT_EQ(s.Sent().mid(1), (QStringList{"CG DUMPALL", "CG DUMPALLCUED", "KILL"}));
    // Dump-all frees nothing by itself. The players are freed only when NotifyCartGroupDumpedAll
    // reports back.
    EXPECT_EQ(s.Split.CGActive(1), 7) << "players are freed by the split's dumped report";
    EXPECT_EQ(s.Split.LogStatus(), lsStopped) << "the kill dumps the break locally";
}

// --- the split's status report of one player ------------------------------------

TEST(SplitCartGroupReports, StatusReport)
{
    // The report items are the tag "S", the player, the status, the group and three flags (near
    // end, extro, completed). Refused reports must leave player 1 exactly as the setup left it.
    const struct
    {
        const char* Name;
        QStringList Report;
        bool Applied;
        int16_t Group; // of player 1 afterwards
        int32_t Status;
        QStringList Events;
    } cases[] = {
        {"cued group 12", {"S", "1", "11", "12", "0", "0", "0"}, true, 12, lsCued, {"Player 1 12 1"}},
        {"other status stored, no event", {"S", "1", "7", "12", "0", "0", "0"}, true, 12, 7, {}},
        {"a free player", {"S", "1", "18", "0", "0", "0", "0"}, true, 0, lsStopped, {"Player 1 0 0"}},
        {"the last group", {"S", "1", "5", "400", "0", "0", "0"}, true, 400, lsPlaying, {"Player 1 400 2"}},
        {"group 401", {"S", "1", "5", "401", "0", "0", "0"}, false, 3, lsCued, {}},
        {"negative group", {"S", "1", "5", "-1", "0", "0", "0"}, false, 3, lsCued, {}},
        {"group beyond 16 bits", {"S", "1", "5", "65548", "0", "0", "0"}, false, 3, lsCued, {}},
        {"player 3", {"S", "3", "5", "12", "0", "0", "0"}, false, 3, lsCued, {}},
        {"player 0", {"S", "0", "5", "12", "0", "0", "0"}, false, 3, lsCued, {}},
        {"status 0", {"S", "1", "0", "12", "0", "0", "0"}, false, 3, lsCued, {}},
        {"six items", {"S", "1", "5", "12", "0", "0"}, false, 3, lsCued, {}},
    };
    // Each case starts with group 3 cued in player 1 without notification. A refused report
    // therefore still shows group 3 and lsCued.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoneSplit s;
        s.Split.CartGroupCue(3, 1, false);
        s.Listener.Events.clear();
        // A report is refused for an out-of-range group or player, a status of 0, or fewer than
        // seven items.
        EXPECT_EQ(s.Split.SetCGStatus(c.Report), c.Applied);
        EXPECT_EQ(s.Split.CGActive(1), c.Group);
        EXPECT_EQ(s.Split.CGStatus(1), c.Status);
        EXPECT_EQ(s.Listener.PlayerEvents(), c.Events);
        // With all three flags clear, nothing reaches the collection.
        EXPECT_TRUE(s.Owner.Calls.isEmpty());
    }
}

TEST(SplitCartGroupReports, StatusReportFlags)
{
    LoneSplit s;
    // Preset flags on player 2 show that a report with the flags clear resets them.
    s.Split.SetCGNearEnd(2, true);
    s.Split.SetCGReachedExtro(2, true);
    ASSERT_TRUE(s.Split.SetCGStatus({"S", "2", "5", "12", "0", "0", "0"}));
    EXPECT_FALSE(s.Split.CGNearEnd(2)) << "a clear flag clears the player's";
    EXPECT_FALSE(s.Split.CGReachedExtro(2));
    s.Listener.Events.clear();

    // All three flags are set. Each is passed to the collection, in the order near end, extro,
    // completed. One event fires for the status and one for each flag.
    ASSERT_TRUE(s.Split.SetCGStatus({"S", "2", "5", "12", "1", "1", "1"}));
    EXPECT_EQ(s.Owner.Calls,
              (QStringList{"CGNearEnd 1 2 0.01 group 12", "CGExtro 1 2 group 12", "CGCompleted 1 2 group 12"}));
    EXPECT_EQ(s.Listener.PlayerEvents(),
              (QStringList{"Player 2 12 2", "Player 2 12 3", "Player 2 12 4", "Player 2 12 5"}));
}

TEST(SplitCartGroupReports, CompletionReachesTheCollectionBeforeThePlayerIsFreed)
{
    const struct
    {
        const char* Name;
        // A pointer to member lets each case send a different report against the same setup.
        void (cSplit::*Report)(int16_t);
        QStringList OwnerCalls;
        QStringList Events;
    } cases[] = {
        {"completed",
         &cSplit::NotifyCartGroupPlayCompleted,
         {"CGNearEnd 1 2 0.1 group 7", "CGNearEnd 1 2 0.1 group 7", "CGExtro 1 2 group 7", "CGCompleted 1 2 group 7"},
         {"Player 2 7 3", "Player 2 7 3", "Player 2 7 4", "Player 2 7 5"}},
        {"dumped counts as played to its end",
         &cSplit::NotifyCartGroupDumped,
         {"CGNearEnd 1 2 0.1 group 7", "CGNearEnd 1 2 0.1 group 7", "CGExtro 1 2 group 7", "CGCompleted 1 2 group 7"},
         {"Player 2 7 3", "Player 2 7 3", "Player 2 7 4", "Player 2 7 5"}},
        {"play failed counts as finished",
         &cSplit::NotifyCartGroupPlayFailed,
         {"CGCompleted 1 2 group 7"},
         {"Player 2 7 6"}},
        {"cue failed is not passed on", &cSplit::NotifyCartGroupCueFailed, {}, {"Player 2 7 6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoneSplit s;
        // Group 5 goes into player 1 and group 7 into player 2, both without notification, so the
        // owner has seen nothing yet.
        s.Split.CartGroupCue(5, 1, false);
        s.Split.CartGroupPlay(7, 2, false);
        s.Listener.Events.clear();
        (s.Split.*c.Report)(7);
        EXPECT_EQ(s.Owner.Calls, c.OwnerCalls);
        EXPECT_EQ(s.Listener.PlayerEvents(), c.Events);
        EXPECT_EQ(s.Split.CGActive(2), 0);
        EXPECT_EQ(s.Split.CGStatus(2), lsStopped);
        EXPECT_EQ(s.Split.CGActive(1), 5) << "the other player is left alone";

        // Once the player is freed, group 7 is in no player, so repeating the report, or sending a
        // near end, reaches nobody.
        s.Owner.Calls.clear();
        (s.Split.*c.Report)(7);
        s.Split.NotifyCartGroupNearEnd(7, 2.0f);
        EXPECT_TRUE(s.Owner.Calls.isEmpty()) << "a group in no player is ignored";
    }
}

TEST(SplitCartGroupReports, ProgressOfAGroupThatIsOnlyStoppedInAPlayerIsIgnored)
{
    LoneSplit s;
    // This report leaves group 7 in player 1 with a stopped status, as in the "a free player"
    // case's status code.
    ASSERT_TRUE(s.Split.SetCGStatus({"S", "1", "18", "7", "0", "0", "0"}));
    s.Owner.Calls.clear();
    s.Split.NotifyCartGroupNearEnd(7, 3.0f);
    s.Split.NotifyCartGroupReachedExtro(7);
    s.Split.NotifyCartGroupPlayCompleted(7);
    // Group 401 is out of range and is ignored as well.
    s.Split.NotifyCartGroupNearEnd(401, 3.0f);
    EXPECT_TRUE(s.Owner.Calls.isEmpty());
}

TEST(SplitCartGroupReports, DumpedAllFreesEveryPlayerAndDumpedAllCuedTheCuedOnes)
{
    for (bool bOnlyCued : {false, true}) {
        SCOPED_TRACE(bOnlyCued ? "all cued" : "all");
        LoneSplit s;
        s.Split.CartGroupPlay(7, 1, false);
        // Player 2 holds a cued group with its near-end flag set, to show that either dumped
        // report clears the flags of the players it frees.
        s.Split.CartGroupCue(8, 2, false);
        s.Split.SetCGNearEnd(2, true);
        s.Listener.Events.clear();
        if (bOnlyCued)
            s.Split.NotifyCartGroupDumpedAllCued();
        else
            s.Split.NotifyCartGroupDumpedAll();
        // DumpedAllCued leaves the playing group in player 1 alone.
        EXPECT_EQ(s.Split.CGActive(1), bOnlyCued ? 7 : 0);
        EXPECT_EQ(s.Split.CGActive(2), 0);
        EXPECT_FALSE(s.Split.CGNearEnd(2));
        EXPECT_EQ(s.Listener.PlayerEvents(),
                  bOnlyCued ? QStringList{"Player 2 0 0"} : (QStringList{"Player 1 0 0", "Player 2 0 0"}));
        EXPECT_TRUE(s.Owner.Calls.isEmpty());
    }
}

// --- records and range titles ---------------------------------------------------------

TEST(SplitCartGroupRecords, InfoIsStoredAndOfferedAsTheGroupsName)
{
    LoneSplit s;
    // Arguments after the title are the shortest, longest and priority lengths, in the order
    // GetCartGroupLengths returns them.
    s.Split.SetCartGroupInfo(12, QStringLiteral("Jingles"), 0.5f, 30.0f, -1.0f);
    s.Split.SetCartGroupInfo(13, QStringLiteral("Idents"), 0.0f, 10.0f, -1.0f);
    // Out of range: ignored, with no title passed on and no event.
    s.Split.SetCartGroupInfo(401, QStringLiteral("Nothing"), 1.0f, 1.0f, 1.0f);
    // Each title is passed to the collection together with the split number.
    EXPECT_EQ(s.Owner.Calls, (QStringList{"Title 1 12 Jingles", "Title 1 13 Idents"}));
    EXPECT_EQ(s.Listener.Events, (QStringList{"Group 12", "Group 13"}));
    // Only group 12 counts, because group 13's shortest length is 0.
    EXPECT_EQ(s.Split.NumberCartGroups(), 1) << "a shortest length of 0 holds no items";
    ASSERT_NE(s.Split.CartGroupSplit(12), nullptr);
    EXPECT_EQ(s.Split.CartGroupSplit(12)->ItemTitle, QStringLiteral("Jingles"));
    // Groups outside 1 to 400 have no record.
    EXPECT_EQ(s.Split.CartGroupSplit(0), nullptr);
    EXPECT_EQ(s.Split.CartGroupSplit(401), nullptr);
}

TEST(SplitCartGroupRecords, Lengths)
{
    LoneSplit s;
    s.Split.SetCartGroupInfo(12, QStringLiteral("A"), 5.0f, 30.0f, -1.0f);
    s.Split.SetCartGroupInfo(13, QStringLiteral("B"), 5.0f, 30.0f, 0.0f);
    // A priority length of 0 or more is returned. A negative one falls back to the longest length.
    EXPECT_EQ(s.Split.GetCartGroupLength(12), 30.0f) << "no priority length: the longest";
    EXPECT_EQ(s.Split.GetCartGroupLength(13), 0.0f) << "a priority length of 0 is one";
    EXPECT_EQ(s.Split.GetCartGroupLength(401), 0.0f);
    float fShortest = 1, fLongest = 2, fPriority = 3;
    // For an invalid group the call returns false and leaves the outputs as they were.
    EXPECT_FALSE(s.Split.GetCartGroupLengths(0, fShortest, fLongest, fPriority));
    EXPECT_EQ(fShortest, 1.0f);
    EXPECT_TRUE(s.Split.GetCartGroupLengths(12, fShortest, fLongest, fPriority));
    EXPECT_EQ(fShortest, 5.0f);
    EXPECT_EQ(fLongest, 30.0f);
    EXPECT_EQ(fPriority, -1.0f);
}

TEST(SplitCartGroupRecords, RangeTitlesOneToTwenty)
{
    LoneSplit s;
    // Range titles exist for 1 to 20. Setting outside that range is ignored, and reading outside
    // it gives an empty text.
    s.Split.SetCartGroupRange(1, QStringLiteral("Morning"));
    s.Split.SetCartGroupRange(20, QStringLiteral("Night"));
    s.Split.SetCartGroupRange(21, QStringLiteral("Never"));
    s.Split.SetCartGroupRange(0, QStringLiteral("Never"));
    EXPECT_EQ(s.Split.CartGroupRange(1), QStringLiteral("Morning"));
    EXPECT_EQ(s.Split.CartGroupRange(20), QStringLiteral("Night"));
    EXPECT_TRUE(s.Split.CartGroupRange(21).isEmpty());
    EXPECT_TRUE(s.Split.CartGroupRange(0).isEmpty());
}

TEST(SplitCartGroupRecords, PlayerNumbersOutsideOneAndTwo)
{
    LoneSplit s;
    s.Split.CartGroupPlay(7, 1, false);
    // Player 3 does not exist, so this set and the near-end set on player 0 are ignored.
    s.Split.SetCGActive(3, 9);
    s.Split.SetCGNearEnd(0, true);
    EXPECT_EQ(s.Split.CGActive(0), 0);
    EXPECT_EQ(s.Split.CGActive(3), 0);
    EXPECT_EQ(s.Split.CGStatus(-1), 0);
    EXPECT_FALSE(s.Split.CGNearEnd(0));
    EXPECT_FALSE(s.Split.IsCartGroupPlayerInUse(3));
    EXPECT_TRUE(s.Split.IsCartGroupPlayerInUse(1));
    // Player 1 is playing group 7, so player 2 is the free one.
    EXPECT_EQ(s.Split.GetAvailableCartGroupPlayer(), 2);
}

} // namespace

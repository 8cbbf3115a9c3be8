/*
 * Tests cSplits, the collection that sends break commands on to each split and reports the
 * network's state to the master. It uses the fake Network from SplitsNetwork.h, which wires the
 * splits to a recording sender, hardware, view and settings. Most tests start from
 * ThreeCuedSplits, three splits on connections 3, 4 and 5 cued to kBreak, and compare what each
 * destination and the master received. The source argument is either a split's connection
 * reference or one of the cr* origins. The tests pin down who is told, which break each split and
 * the network hold, when play is accepted, how membership renumbers splits, and that late reports
 * from a removed split reach no one.
 */
#include "netmaster/splits/tests/SplitsFakes.h"
#include "netmaster/splits/tests/SplitsNetwork.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/splits/cSplits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// --- the fan-out rule ------------------------------------------------------------

struct FanOutCase
{
    const char* Name;
    // Every command is wrapped to this one signature so a single table can hold them all.
    std::function<bool(cSplits&, bool, int32_t)> Command;
    int32_t Source;
    bool NotifyNetwork;
    // Messages expected per connection reference. A source split has no entry because it is never
    // sent its own command.
    std::map<int32_t, QStringList> ToSplits;
    QStringList ToMaster;
    enLogStatus StatusAfter; // of every split, the source included
    size_t Pulses;           // "Audio Run Ended" pulses
};

bool Play(cSplits& s, bool n, int32_t r)
{
    return s.BreakPlay(n, r);
}
bool ReCue(cSplits& s, bool n, int32_t r)
{
    return s.BreakReCueCurrent(n, r);
}
bool Dump(cSplits& s, bool n, int32_t r)
{
    // Passes true as the middle argument for every dump case.
    return s.BreakDump(n, true, r);
}
bool Previous(cSplits& s, bool n, int32_t r)
{
    return s.BreakCuePrevious(n, r);
}
bool CueEleven(cSplits& s, bool n, int32_t r)
{
    // Fixes the break at 11:00 and passes the case's notify flag as the fourth argument.
    return s.BreakCueSD(Date("2026-03-02T11:00:00"), false, false, n, true, r, false);
}
bool CueInPlayers(cSplits& s, bool n, int32_t r)
{
    return s.BreakCueInPlayers(n, r);
}

TEST(SplitsFanOut, EverySplitButTheSourceIsToldAndNotifyNetworkOnlyDecidesTheMaster)
{
    const QString go = QStringLiteral("LOG GO");
    const QString recue = QStringLiteral("LOG RECUE");
    const QString dump = QStringLiteral("LOG DUMP");
    const QString previous = QStringLiteral("LOG PREVIOUS");
    const QString cue = QStringLiteral("LOG CUE 2026-03-02T11:00:00,0");
    const QString dumped = QStringLiteral("LOG DUMPED 2026-03-02T10:30:00");

    // NotifyNetwork decides only whether the master hears the command itself. A dump always also
    // sends the master "LOG DUMPED <break>" and fires one audio-run-ended pulse. A previous is
    // preceded by a dump to each split. Cues and cue-in-players never reach the master in these
    // cases.
    const FanOutCase cases[] = {
        {"play from a button", Play, crAll, false, {{3, {go}}, {4, {go}}, {5, {go}}}, {}, lsPlaying, 0},
        {"play from the on-air playout",
         Play,
         crOnAirProgram,
         true,
         {{3, {go}}, {4, {go}}, {5, {go}}},
         {go},
         lsPlaying,
         0},
        {"play from split 4", Play, 4, false, {{3, {go}}, {5, {go}}}, {}, lsPlaying, 0},
        {"play from split 4, master told", Play, 4, true, {{3, {go}}, {5, {go}}}, {go}, lsPlaying, 0},
        {"re-cue from split 5", ReCue, 5, true, {{3, {recue}}, {4, {recue}}}, {recue}, lsCued, 0},
        {"re-cue from the master link",
         ReCue,
         crMasterLink,
         false,
         {{3, {recue}}, {4, {recue}}, {5, {recue}}},
         {},
         lsCued,
         0},
        {"dump from a button", Dump, crAll, false, {{3, {dump}}, {4, {dump}}, {5, {dump}}}, {dumped}, lsStopped, 1},
        {"dump from the on-air playout",
         Dump,
         crOnAirProgram,
         true,
         {{3, {dump}}, {4, {dump}}, {5, {dump}}},
         {QStringLiteral("LOG DUMP 2026-03-02T10:30:00"), dumped},
         lsStopped,
         1},
        {"previous from split 3",
         Previous,
         3,
         true,
         {{4, {dump, previous}}, {5, {dump, previous}}},
         {previous, dumped},
         lsCued,
         1},
        {"cue from split 4", CueEleven, 4, false, {{3, {cue}}, {5, {cue}}}, {}, lsCued, 0},
        {"cue from the on-air playout, master told",
         CueEleven,
         crOnAirProgram,
         true,
         {{3, {cue}}, {4, {cue}}, {5, {cue}}},
         {},
         lsCued,
         0},
        {"cue in players", CueInPlayers, crOnAirProgram, true, {}, {}, lsCued, 0},
    };

    for (const FanOutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh network per case, so recorders and statuses never carry over between cases.
        Network net;
        net.ThreeCuedSplits();
        EXPECT_TRUE(c.Command(net.Splits, c.NotifyNetwork, c.Source));
        EXPECT_EQ(net.Sender.ByDestination(), c.ToSplits);
        EXPECT_EQ(net.Sender.ToMaster, c.ToMaster);
        for (int16_t i = 1; i <= net.Splits.NumberSplits(); ++i)
            EXPECT_EQ(net.Splits.Split(i)->LogStatus(), c.StatusAfter) << "split " << i;
        EXPECT_EQ(net.Hardware.Calls.size(), c.Pulses);
        for (const HardwareCall& call : net.Hardware.Calls)
            EXPECT_EQ(call, kAudioRunEndedPulse);
        // Every send to a split is expected to be logged, whatever the command.
        for (const NetworkSend& send : net.Sender.ToNetwork)
            EXPECT_TRUE(send.AddToLog) << send;
    }
}

TEST(SplitsFanOut, TheSourceOfACueTakesTheNetworksBreakUnchanged)
{
    Network net;
    net.ThreeCuedSplits();
    // 10:45 is no break of any split: the others move to 11:00, the source
    // keeps the time it named.
    EXPECT_TRUE(net.Splits.BreakCueSD(Date("2026-03-02T10:45:00"), false, false, false, true, 4, false));
    EXPECT_TRUE(
        qdDateFunctions.IsSame(net.Splits.GetSplitByCommRef(4)->GetCurrentBreakDate(), Date("2026-03-02T10:45:00")));
    EXPECT_TRUE(
        qdDateFunctions.IsSame(net.Splits.GetSplitByCommRef(3)->GetCurrentBreakDate(), Date("2026-03-02T11:00:00")));
    // The network's break follows the source, not the splits that moved.
    EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.GetCurrentBreakDate(), Date("2026-03-02T10:45:00")));
}

// --- playing the current break ------------------------------------------------------

struct PlayCase
{
    const char* Name;
    QStringList Breaks;
    bool SendFails;
    bool ToldToPlay;
    bool CorrectBreak;
    bool StagesDone; // near end, extro and completed at once
    enLogStatus Status;
};

TEST(SplitsBreakPlay, HoldersPlayAndNonHoldersCountAsFinishedAtOnce)
{
    const QStringList withoutTheBreak = {QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45"),
                                         QStringLiteral("2026-03-02T11:00:00|60|90")};
    const PlayCase cases[] = {
        {"holder", kFullList, false, true, true, false, lsPlaying},
        {"cued to another break", withoutTheBreak, false, false, false, true, lsStopped},
        {"no breaks", {QStringLiteral("BLSR")}, false, false, false, true, lsStopped},
        {"holder whose LOG GO fails", kFullList, true, true, false, false, lsStopped},
        {"second holder", kFullList, false, true, true, false, lsPlaying},
    };

    Network net;
    // The network is given its break before any split exists, so each split is cued from it when
    // its list arrives in Add.
    net.Splits.BreakCueSD(Date(kBreak), false, false, false, true, crAll, false);
    int32_t lRef = 3;
    for (const PlayCase& c : cases) {
        // Set before the split is added, so every send to that reference fails, the LOG GO
        // included.
        if (c.SendFails)
            net.Sender.FailingDestinations.insert(lRef);
        // References 3 to 7 are given in case order, so split number i matches cases[i - 1] below.
        net.Add(lRef++, c.Breaks);
    }
    net.Clear();

    EXPECT_TRUE(net.Splits.BreakPlay(true, crOnAirProgram));
    EXPECT_TRUE(net.Splits.LogRunning);
    EXPECT_EQ(net.Sender.ToMaster, QStringList{"LOG GO"});
    EXPECT_EQ(net.Splits.LogStatus(), lsPlaying);

    const std::map<int32_t, QStringList> sent = net.Sender.ByDestination();
    for (int16_t i = 1; i <= net.Splits.NumberSplits(); ++i) {
        const PlayCase& c = cases[i - 1];
        SCOPED_TRACE(c.Name);
        const cSplit* pSplit = net.Splits.Split(i);
        // The failing holder counts as told: its attempted LOG GO is still recorded even though
        // the send failed.
        EXPECT_EQ(sent.count(pSplit->CommReference) == 1, c.ToldToPlay);
        EXPECT_EQ(pSplit->CorrectBreak, c.CorrectBreak);
        // Splits that do not hold the break are marked near end, extro and completed at once, so
        // the play does not wait on them. A holder whose LOG GO failed is only stopped.
        EXPECT_EQ(pSplit->NearEnd, c.StagesDone);
        EXPECT_EQ(pSplit->ReachedExtro, c.StagesDone);
        EXPECT_EQ(pSplit->AudioCompleted, c.StagesDone);
        EXPECT_EQ(pSplit->LogStatus(), c.Status);
    }

    // While any split plays the network refuses another play.
    net.Clear();
    // A second network play is refused while any split plays, and nothing at all is sent.
    EXPECT_FALSE(net.Splits.BreakPlay(true, crOnAirProgram));
    EXPECT_TRUE(net.Sender.ToNetwork.empty());
    EXPECT_TRUE(net.Sender.ToMaster.isEmpty());
}

TEST(SplitsBreakPlay, StageReportsKeepTheBreakThatWasPlayed)
{
    Network net;
    net.ThreeCuedSplits();
    // No break has played yet, so the playing date is empty.
    EXPECT_EQ(net.Splits.GetPlayingBreakDate().Date, 0);
    ASSERT_TRUE(net.Splits.BreakPlay(false, crOnAirProgram));
    // Cueing the next break during play moves the current break but leaves the playing date on the
    // break that was played.
    net.Splits.BreakCueSD(Date("2026-03-02T11:00:00"), true, false, false, true, crOnAirProgram, true);
    EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.GetPlayingBreakDate(), Date(kBreak)));
    EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.GetCurrentBreakDate(), Date("2026-03-02T11:00:00")));
}

TEST(SplitsBreakPlay, EachPlaysStageReportsNameItsOwnBreak)
{
    // The reports' date text is made once per break: a second play of another
    // break must not report the first one.
    Network net;
    net.ThreeCuedSplits();
    const QString second = QStringLiteral("2026-03-02T11:00:00");
    for (const QString& played : {QString::fromLatin1(kBreak), second}) {
        SCOPED_TRACE(played.toStdString());
        if (played == second)
            ASSERT_TRUE(net.Splits.BreakCueSD(Date(second.toLatin1().constData()), true, false, false, true,
                                              crOnAirProgram, false));
        ASSERT_TRUE(net.Splits.BreakPlay(false, crOnAirProgram));
        net.Clear();
        // Three splits report completion for the same break, yet the master gets one of each
        // message, each naming the break that played.
        for (int16_t n = 1; n <= 3; ++n)
            net.Splits.Split(n)->NotifyBreakPlayCompleted(Date(played.toLatin1().constData()));
        EXPECT_EQ(net.Sender.ToMaster,
                  (QStringList{QStringLiteral("LOG PLAYENDING ") + played + QStringLiteral(",0.1"),
                               QStringLiteral("LOG PLAYED ") + played, QStringLiteral("LOG PLAYCOMPLETE ") + played}));
    }
}

TEST(SplitsBreakPlay, LogRunningEndsWithReCueAndDump)
{
    // Each end command clears LogRunning and the playing status, so the next play is accepted
    // instead of refused.
    for (auto end : {ReCue, Dump, Previous}) {
        Network net;
        net.ThreeCuedSplits();
        ASSERT_TRUE(net.Splits.BreakPlay(false, crAll));
        EXPECT_TRUE(end(net.Splits, false, crAll));
        EXPECT_FALSE(net.Splits.LogRunning);
        EXPECT_NE(net.Splits.LogStatus(), lsPlaying);
        EXPECT_TRUE(net.Splits.BreakPlay(false, crAll)) << "a new play is accepted";
    }
}

TEST(SplitsBreakCueInPlayers, MarksTheHoldersUnlessTheNetworkPlays)
{
    Network net;
    net.ThreeCuedSplits();
    cSplit* pOther = net.Splits.Split(2);
    pOther->BreakCueSD(Date("2026-03-02T11:00:00"), true, false, false, false);
    pOther->NearEnd = true;

    // Cue-in-players sends nothing. It sets CorrectBreak on splits that hold the network's break
    // and clears CorrectBreak and NearEnd on the one cued elsewhere.
    EXPECT_TRUE(net.Splits.BreakCueInPlayers(true, crOnAirProgram));
    EXPECT_TRUE(net.Splits.Split(1)->CorrectBreak);
    EXPECT_FALSE(pOther->CorrectBreak);
    EXPECT_FALSE(pOther->NearEnd);
    EXPECT_TRUE(net.Sender.ToNetwork.empty());

    // A split playing on its own is enough for the network to refuse, and then no flag changes.
    net.Splits.Split(3)->BreakPlay(false, false);
    net.Splits.Split(1)->CorrectBreak = false;
    EXPECT_FALSE(net.Splits.BreakCueInPlayers(true, crOnAirProgram));
    EXPECT_FALSE(net.Splits.Split(1)->CorrectBreak) << "refused: nothing changes";
}

// --- cueing the network's break --------------------------------------------------------

TEST(SplitsBreakCueSD, OnlyACueFromTheMastersSideEndsTheFirstCuePeriod)
{
    const struct
    {
        int32_t Source;
        bool PendingAfter;
    } cases[] = {{crOnAirProgram, false}, {crAll, true}, {crSerialPort, false}, {crMasterLink, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        Network net;
        net.Splits.BreakCueSD(Date(kBreak), true, false, false, true, c.Source, false);
        EXPECT_EQ(net.Splits.FirstBreakCuePending(), c.PendingAfter);
    }
}

TEST(SplitsBreakCueSD, ResultTellsWhetherAnySplitWasCued)
{
    Network net;
    net.Add(3, {QStringLiteral("BLSR")});
    // With the only split holding no breaks the result is false, yet the network still records the
    // break.
    EXPECT_FALSE(net.Splits.BreakCueSD(Date(kBreak), false, false, false, true, crAll, false));
    EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.GetCurrentBreakDate(), Date(kBreak)))
        << "the network takes the break even when no split can";
    net.Add(4, kFullList);
    const int iUpdatesBefore = net.View.LogRangeUpdates;
    EXPECT_TRUE(net.Splits.BreakCueSD(Date(kBreak), true, false, false, true, crAll, false));
    // When a split is cued, the view's log range is refreshed once.
    EXPECT_EQ(net.View.LogRangeUpdates, iUpdatesBefore + 1);
}

TEST(SplitsBreakCueSD, BreakWithoutADateIsRefused)
{
    Network net;
    net.ThreeCuedSplits();
    // A cue with a default SerialDate is refused: the network keeps kBreak and nothing is sent.
    EXPECT_FALSE(net.Splits.BreakCueSD(SerialDate{}, false, false, false, true, crOnAirProgram, false));
    EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.GetCurrentBreakDate(), Date(kBreak)));
    EXPECT_TRUE(net.Sender.ToNetwork.empty());
}

TEST(SplitsBreakCueSD, FirstSplitThatCanBeCuedGivesTheNetworkItsBreak)
{
    Network net;
    // No network break yet: the first split cannot be cued and gives nothing.
    net.Add(3, kFullList);
    EXPECT_TRUE(net.Splits.FirstBreakCuePending());
    EXPECT_EQ(net.Splits.GetCurrentBreakDate().Date, 0);

    // A local cue gives the network a break but leaves the first-cue period on.
    net.Splits.BreakCueSD(Date("2026-03-02T10:15:00"), false, false, false, true, crAll, false);
    EXPECT_TRUE(net.Splits.FirstBreakCuePending());

    // The next split's list cues it to its own nearest break, which becomes
    // the network's.
    net.Clear();
    net.Add(
        4,
        {QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|1|2"), QStringLiteral("2026-03-02T10:45:00|1|2")});
    EXPECT_FALSE(net.Splits.FirstBreakCuePending());
    EXPECT_TRUE(qdDateFunctions.IsSame(net.Splits.GetCurrentBreakDate(), Date("2026-03-02T10:45:00")));
    // Split 4's first list cues it to its break at or after 10:15, which is 10:45, and sends it
    // LOG CUE for that break.
    EXPECT_EQ(net.Sender.ByDestination().at(4), QStringList{"LOG CUE 2026-03-02T10:45:00,0"});
}

// --- membership ------------------------------------------------------------------------

TEST(SplitsMembership, SplitsAreNumberedByPositionAndRenumberedOnRemoval)
{
    Network net;
    for (int32_t lRef : {3, 4, 5})
        EXPECT_EQ(net.Splits.AddSplit(lRef, QStringLiteral("S%1").arg(lRef), QStringLiteral("10.0.0.%1").arg(lRef)),
                  lRef - 2);
    EXPECT_EQ(net.View.SplitUpdates, 3);
    // Number 0 and numbers past the count give nullptr, not an error.
    EXPECT_EQ(net.Splits.Split(0), nullptr);
    EXPECT_EQ(net.Splits.Split(4), nullptr);
    EXPECT_EQ(net.Splits.Split(2)->SplitName(), QStringLiteral("S4"));
    EXPECT_EQ(net.Splits.Split(2)->SplitAddress(), QStringLiteral("10.0.0.4"));

    // A shared handle keeps the removed split alive so the test can inspect it after removal.
    const std::shared_ptr<cSplit> removed = net.Splits.SplitShared(2);
    EXPECT_TRUE(net.Splits.RemoveSplitByCommRef(4));
    EXPECT_EQ(net.Splits.NumberSplits(), 2);
    // Removal clears the split's reference to 0. The later split moves up to number 2, and the
    // view is refreshed once more.
    EXPECT_EQ(removed->CommReference, 0);
    EXPECT_EQ(net.Splits.GetSplitByCommRef(4), nullptr);
    EXPECT_EQ(net.Splits.Split(2)->SplitName(), QStringLiteral("S5"));
    EXPECT_EQ(net.Splits.Split(2)->SplitNumber(), 2);
    EXPECT_EQ(net.View.SplitUpdates, 4);

    // An unknown reference removes nothing and returns false.
    EXPECT_FALSE(net.Splits.RemoveSplitByCommRef(4));
    EXPECT_EQ(net.Splits.NumberSplits(), 2);
    EXPECT_TRUE(net.Splits.RemoveSplitByCommRef(3));
    EXPECT_TRUE(net.Splits.RemoveSplitByCommRef(5));
    EXPECT_EQ(net.Splits.NumberSplits(), 0);
    EXPECT_EQ(net.Splits.Split(1), nullptr);
}

TEST(SplitsMembership, RemovedSplitCompletesWhatItOwesThePlay)
{
    Network net;
    net.ThreeCuedSplits();
    ASSERT_TRUE(net.Splits.BreakPlay(false, crOnAirProgram));
    const std::shared_ptr<cSplit> leaving = net.Splits.SplitShared(1);
    // Removing a split during play marks all three of its stages done and sends it nothing.
    EXPECT_TRUE(net.Splits.RemoveSplitByCommRef(3));
    EXPECT_TRUE(leaving->NearEnd);
    EXPECT_TRUE(leaving->ReachedExtro);
    EXPECT_TRUE(leaving->AudioCompleted);
    EXPECT_EQ(net.Sender.ToNetwork.size(), 3u) << "only the three LOG GO; nothing to the leaving split";
}

TEST(SplitsMembership, SplitHeldAfterItLeftReportsToNobody)
{
    Network net;
    net.ThreeCuedSplits();
    std::shared_ptr<cSplit> leaving = net.Splits.SplitShared(1);
    ASSERT_TRUE(net.Splits.RemoveSplitByCommRef(3));
    cSplit* pNowFirst = net.Splits.Split(1);
    pNowFirst->ReachedExtro = false;
    // A late report from the split that left must not land on the split that
    // took its number.
    leaving->NotifyBreakReachedExtro(Date(kBreak));
    EXPECT_FALSE(pNowFirst->ReachedExtro);
    EXPECT_FALSE(pNowFirst->NearEnd);

    // Nor on a collection that is gone.
    std::shared_ptr<cSplit> kept;
    {
        Network other;
        other.ThreeCuedSplits();
        kept = other.Splits.SplitShared(2);
    }
    kept->NotifyBreakPlayCompleted(Date(kBreak));
    // A report after the collection is gone only updates the split itself, which stays stopped.
    EXPECT_EQ(kept->LogStatus(), lsStopped);
}

TEST(SplitsMembership, SplitsSharingAReferenceAreFoundAndRemovedFirstFirst)
{
    Network net;
    net.Splits.AddSplit(3, QStringLiteral("A"), QString());
    net.Splits.AddSplit(3, QStringLiteral("B"), QString());
    // With a shared reference, lookup returns the split added first, and removal removes that one
    // first.
    EXPECT_EQ(net.Splits.GetSplitByCommRef(3)->SplitName(), QStringLiteral("A"));
    EXPECT_TRUE(net.Splits.RemoveSplitByCommRef(3));
    EXPECT_EQ(net.Splits.GetSplitByCommRef(3)->SplitName(), QStringLiteral("B"));
    // B moves up to number 1 once A is removed.
    EXPECT_EQ(net.Splits.Split(1)->SplitNumber(), 1);
}

TEST(SplitsMembership, PriorityFollowsTheSplitsPresent)
{
    Network net;
    net.Settings.PriorityAddress = QStringLiteral("Studio");
    net.Splits.AddSplit(3, QStringLiteral("a"), QStringLiteral("studio"));
    // The priority host counts as connected while any split's address equals the setting exactly,
    // case included.
    EXPECT_FALSE(net.Splits.PriorityIsConnected()) << "addresses are compared exactly";
    net.Splits.AddSplit(4, QStringLiteral("b"), QStringLiteral("Studio"));
    net.Splits.AddSplit(5, QStringLiteral("c"), QStringLiteral("Studio"));
    EXPECT_TRUE(net.Splits.PriorityIsConnected());
    net.Splits.RemoveSplitByCommRef(3);
    EXPECT_TRUE(net.Splits.PriorityIsConnected());
    net.Splits.RemoveSplitByCommRef(4);
    // Removing one of two splits at the priority address keeps the priority connected.
    EXPECT_TRUE(net.Splits.PriorityIsConnected()) << "a second service on the priority host is still connected";
    net.Splits.RemoveSplitByCommRef(5);
    EXPECT_FALSE(net.Splits.PriorityIsConnected());
}

TEST(SplitsMembership, EmptyPrioritySettingNamesNoSplit)
{
    Network net;
    net.Splits.AddSplit(3, QStringLiteral("a"), QString());
    // An empty setting matches no split, not even one whose address is empty.
    EXPECT_FALSE(net.Splits.PriorityIsConnected());
    net.Settings.PriorityAddress = QStringLiteral("10.0.0.9");
    EXPECT_FALSE(net.Splits.PriorityIsConnected());
    net.Splits.AddSplit(4, QStringLiteral("b"), QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(net.Splits.PriorityIsConnected());
    net.Settings.PriorityAddress.clear();
    // The setting is read at every call, so clearing it disconnects the priority at once.
    EXPECT_FALSE(net.Splits.PriorityIsConnected()) << "the setting is read as it stands";
}

TEST(SplitsLogStatus, NetworkStatusIsTheBusiestSplits)
{
    Network net;
    EXPECT_EQ(net.Splits.LogStatus(), lsStopped);
    cSplit* a = net.Add(3, kFullList);
    cSplit* b = net.Add(4, kFullList);
    // The network reports the busiest split: with one split at status 18 and the other at 11
    // (cued) it reports cued, and a playing split (5) wins over both.
    a->SetLogStatus({"STATUS", "18", kBreak, "0", "0", "0"});
    b->SetLogStatus({"STATUS", "11", kBreak, "0", "0", "0"});
    EXPECT_EQ(net.Splits.LogStatus(), lsCued);
    a->SetLogStatus({"STATUS", "5", kBreak, "0", "0", "0"});
    EXPECT_EQ(net.Splits.LogStatus(), lsPlaying);
}

} // namespace

namespace {

// --- looking up a split by its connection ---------------------------------------

TEST(SplitsLookup, ByConnectionFollowsAddsRemovalsAndReferencesChangedOnTheSplit)
{
    Network net;
    cSplit* pA = net.Add(3, kFullList);
    cSplit* pB = net.Add(4, kFullList);
    // Lookup by reference follows adds and removals. An unknown reference gives nullptr.
    EXPECT_EQ(net.Splits.GetSplitByCommRef(3), pA);
    EXPECT_EQ(net.Splits.GetSplitByCommRef(4), pB);
    EXPECT_EQ(net.Splits.GetSplitByCommRef(5), nullptr);

    cSplit* pC = net.Add(5, kFullList);
    EXPECT_EQ(net.Splits.GetSplitByCommRef(5), pC);
    ASSERT_TRUE(net.Splits.RemoveSplitByCommRef(3));
    EXPECT_EQ(net.Splits.GetSplitByCommRef(3), nullptr);
    EXPECT_EQ(net.Splits.GetSplitByCommRef(4), pB);

    // A reference set on the split itself is found at once, the old one no more.
    pB->CommReference = 9;
    // Changing CommReference directly on the split is seen by the next lookup, so no stale entry
    // for the old reference is kept.
    EXPECT_EQ(net.Splits.GetSplitByCommRef(4), nullptr);
    EXPECT_EQ(net.Splits.GetSplitByCommRef(9), pB);
    EXPECT_EQ(net.Splits.GetSplitByCommRef(5), pC);
}

} // namespace

// How the splits' progress reports of a break or a cart group become one
// report of each stage for the master, and drive the hardware outputs.
#include "netmaster/splits/tests/SplitsNetwork.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// Splits given this list lack kBreak's entry, so they hold no part in that break's play.
const QStringList kListWithoutTheBreak = {QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45"),
                                          QStringLiteral("2026-03-02T11:00:00|60|90")};

// The address the priority cases put both in the settings and on the priority split.
const char* const kPriorityHost = "10.0.0.1";

// One split of a scripted network: its letter names it in the script.
struct SplitSpec
{
    // Address decides whether the split is the priority split; HoldsBreak picks kFullList or
    // kListWithoutTheBreak.
    char Letter;
    const char* Address;
    bool HoldsBreak;
};

// One step of a script and what it makes happen outside the collection: the
// messages to the master in order, then the output lines set in order ("pulse" for the "Audio
// Run Ended" pulse, "on 7" / "off 7" for group 7's "Group Active" lines,
// "off all" for every group's).
struct Step
{
    const char* Action;
    QStringList Effects;
};

struct ScriptCase
{
    const char* Name;
    std::vector<SplitSpec> Splits;
    std::vector<Step> Steps;
    // Empty by default, so a case has no priority split unless it names one.
    const char* PriorityAddress = "";
};

// The seconds text is compared as written. It is the reported value, 0.1 when the stage is reached
// without a near-end report, or 0 when no split holds the break.
QString Ending(const char* pszSeconds)
{
    return QStringLiteral("LOG PLAYENDING 2026-03-02T10:30:00,") + QLatin1String(pszSeconds);
}
const QString kPlayed = QStringLiteral("LOG PLAYED 2026-03-02T10:30:00");
const QString kComplete = QStringLiteral("LOG PLAYCOMPLETE 2026-03-02T10:30:00");
const QString kPulse = QStringLiteral("pulse");

// Names the calls the scripts expect in short words and prints any other call in full, so an
// unexpected call shows as a mismatch.
QString HardwareText(const HardwareCall& call)
{
    if (call == kAudioRunEndedPulse)
        return kPulse;
    // A "Group Active" call has action 258, only the first data slot set, OutputsOnly false and
    // value 0 or 1. AnyActionData in that slot reads as "all".
    if (call.Action == 258 && call.Data2 == ISplitsHardware::AnyActionData &&
        call.Data3 == ISplitsHardware::AnyActionData && call.Data4 == ISplitsHardware::AnyActionData &&
        !call.OutputsOnly && (call.NewValue == 0 || call.NewValue == 1)) {
        const QString strGroup =
            call.Data1 == ISplitsHardware::AnyActionData ? QStringLiteral("all") : QString::number(call.Data1);
        return (call.NewValue == 1 ? QStringLiteral("on ") : QStringLiteral("off ")) + strGroup;
    }
    std::ostringstream os;
    os << call;
    return QString::fromStdString(os.str());
}

class ScriptedNetwork
{
public:
    // The priority address is set and the break cued before any split is added. Each split then
    // takes the next connection from 3 in spec order. The final Clear keeps setup effects out of
    // the first step.
    explicit ScriptedNetwork(const ScriptCase& c)
    {
        m_net.Settings.PriorityAddress = QLatin1String(c.PriorityAddress);
        // Cued from the master's side, so no split's list moves the network's break.
        m_net.Splits.BreakCueSD(Date(kBreak), false, false, false, true, crOnAirProgram, false);
        int32_t lRef = 3;
        for (const SplitSpec& spec : c.Splits) {
            m_refs[spec.Letter] = lRef;
            m_net.Add(lRef++, spec.HoldsBreak ? kFullList : kListWithoutTheBreak, QLatin1String(spec.Address));
        }
        m_net.Clear();
    }

    RecordingSender& Sender() { return m_net.Sender; }

    // Runs one step and gives what it made happen.
    QStringList Run(const char* pszAction)
    {
        m_net.Clear();
        const QStringList words = QString::fromLatin1(pszAction).split(QLatin1Char(' '));
        const QString& verb = words[0];
        // Only the split-letter verbs use pSplit; other second words, such as a group number or an
        // address, match no letter the cases use.
        cSplit* pSplit = words.size() > 1 ? SplitOf(words[1]) : nullptr;
        // Missing words read as 0 through QStringList::value. In "near A 12.5", number(2) is 12.5;
        // in "cgnear A 7 5", group(2) is 7 and number(3) is 5.
        const auto number = [&words](int i) { return words.value(i).toFloat(); };
        const auto group = [&words](int i) { return static_cast<int16_t>(words.value(i).toInt()); };

        if (verb == QLatin1String("play"))
            EXPECT_TRUE(m_net.Splits.BreakPlay(false, crOnAirProgram));
        else if (verb == QLatin1String("cue11"))
            m_net.Splits.BreakCueSD(Date("2026-03-02T11:00:00"), true, false, false, true, crOnAirProgram, true);
        else if (verb == QLatin1String("near"))
            pSplit->NotifyBreakNearEnd(Date(kBreak), number(2));
        else if (verb == QLatin1String("extro"))
            pSplit->NotifyBreakReachedExtro(Date(kBreak));
        else if (verb == QLatin1String("done"))
            pSplit->NotifyBreakPlayCompleted(Date(kBreak));
        else if (verb == QLatin1String("fail"))
            pSplit->NotifyBreakPlayFailed(Date(kBreak));
        else if (verb == QLatin1String("remove"))
            EXPECT_TRUE(m_net.Splits.RemoveSplitByCommRef(m_refs.at(words[1].at(0).toLatin1())));
        else if (verb == QLatin1String("cgplay"))
            EXPECT_TRUE(m_net.Splits.CartGroupPlay(group(1), false, crOnAirProgram));
        else if (verb == QLatin1String("cgnear"))
            pSplit->NotifyCartGroupNearEnd(group(2), number(3));
        else if (verb == QLatin1String("cgextro"))
            pSplit->NotifyCartGroupReachedExtro(group(2));
        else if (verb == QLatin1String("cgdone"))
            pSplit->NotifyCartGroupPlayCompleted(group(2));
        else if (verb == QLatin1String("status")) // status A near extro completed, while playing the break
            EXPECT_TRUE(pSplit->SetLogStatus(
                QStringList{QStringLiteral("STATUS"), QStringLiteral("5"), QLatin1String(kBreak)} + words.mid(2)));
        else if (verb == QLatin1String("priority")) // priority <address>, "-" for none
            m_net.Settings.PriorityAddress = words[1] == QLatin1String("-") ? QString() : words[1];
        else if (verb == QLatin1String("address")) // address A <address>
            pSplit->SetSplitAddress(words[2]);
        else if (verb == QLatin1String("cgstatus")) // cgstatus A player status group near extro completed
            EXPECT_TRUE(pSplit->SetCGStatus(QStringList{QStringLiteral("STATUS")} + words.mid(2)));
        else
            ADD_FAILURE() << "unknown step " << pszAction;

        // Master messages are listed first and the outputs after them, so their relative order
        // within a step is not checked.
        QStringList effects = m_net.Sender.ToMaster;
        for (const HardwareCall& call : m_net.Hardware.Calls)
            effects << HardwareText(call);
        return effects;
    }

private:
    cSplit* SplitOf(const QString& strLetter)
    {
        const auto it = m_refs.find(strLetter.at(0).toLatin1());
        // The split is looked up by its reference again on every step.
        return it == m_refs.end() ? nullptr : m_net.Splits.GetSplitByCommRef(it->second);
    }

    Network m_net;
    std::map<char, int32_t> m_refs;
};

// Every case gets a fresh network; the trace names the case and the step, counted from 1.
void RunCases(const std::vector<ScriptCase>& cases)
{
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptedNetwork net(c);
        int iStep = 0;
        for (const Step& step : c.Steps) {
            SCOPED_TRACE(testing::Message() << "step " << ++iStep << ": " << step.Action);
            EXPECT_EQ(net.Run(step.Action), step.Effects);
        }
    }
}

// --- the break ----------------------------------------------------------------

TEST(SplitsProgress, BreakStagesAreReportedOncePerPlay)
{
    // With A and B holding the break and C not, each stage is reported when the last holder
    // reaches it. Repeats, stragglers and reports after completion add nothing, and cueing another
    // break mid-play changes nothing here. The near-end seconds come from the report that
    // completed the set: B's 9, not A's 12.5. A split that goes straight to completion fills in
    // every stage it skipped, with 0.1 seconds.
    RunCases({
        {"all holders: the last split to reach a stage reports it, once",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}, {'C', "10.0.0.5", false}},
         {{"play", {}},
          {"cue11", {}},
          {"near A 12.5", {}},
          {"near B 9", {Ending("9")}},
          {"near B 3", {}},
          {"extro A", {}},
          {"extro B", {kPlayed, kPulse}},
          {"extro B", {}},
          {"done A", {}},
          {"done B", {kComplete}},
          {"done A", {}},
          {"near A 1", {}},
          {"extro A", {}}}},
        {"a split that completes at once reports every stage it skipped",
         {{'A', "10.0.0.3", true}},
         {{"play", {}}, {"done A", {Ending("0.1"), kPlayed, kComplete, kPulse}}, {"done A", {}}}},
        {"the next play reports again",
         {{'A', "10.0.0.3", true}},
         {{"play", {}},
          {"done A", {Ending("0.1"), kPlayed, kComplete, kPulse}},
          {"play", {}},
          {"near A 4", {Ending("4")}},
          {"extro A", {kPlayed, kPulse}},
          {"done A", {kComplete}}}},
        {"nothing is reported before the first play",
         {{'A', "10.0.0.3", true}},
         {{"near A 4", {}}, {"extro A", {}}, {"done A", {}}}},
    });
}

// With no holder, the play reports each stage at once, with near end at 0 seconds. With no split
// at all there is no near-end message, only played, completed and the pulse.
TEST(SplitsProgress, NobodyHoldingTheBreakReportsAtOnce)
{
    RunCases({
        {"no split holds the break: one report of each stage",
         {{'A', "10.0.0.3", false}, {'B', "10.0.0.4", false}},
         {{"play", {Ending("0"), kPlayed, kComplete, kPulse}}, {"done A", {}}}},
        {"no split at all", {}, {{"play", {kPlayed, kComplete, kPulse}}}},
    });
}

// While a split on the priority address holds the break, its reports alone decide each stage. When
// it lacks the break, the play reports near end and completion at once, with no played message and
// no pulse, and the holders' reports add nothing. With two services on the priority host, D
// completing alone reports nothing; after D leaves, A's extro reports near end and played.
TEST(SplitsProgress, PrioritySplitDecidesWhileConnected)
{
    RunCases({
        {"the priority split holds the break: the others are not waited for",
         {{'A', kPriorityHost, true}, {'B', "10.0.0.4", true}},
         {{"play", {}},
          {"near B 4", {}},
          {"near A 5", {Ending("5")}},
          {"extro B", {}},
          {"done B", {}},
          {"extro A", {kPlayed, kPulse}},
          {"done A", {kComplete}}},
         kPriorityHost},
        {"the priority split reaching the end first does not wait for the others",
         {{'A', kPriorityHost, true}, {'B', "10.0.0.4", true}},
         {{"play", {}}, {"done A", {Ending("0.1"), kPlayed, kComplete, kPulse}}, {"done B", {}}},
         kPriorityHost},
        {"the priority split lacks the break: near end and completion at once, never played",
         {{'A', "10.0.0.3", true}, {'C', kPriorityHost, false}},
         {{"play", {Ending("0"), kComplete}}, {"near A 3", {}}, {"extro A", {}}, {"done A", {}}},
         kPriorityHost},
        {"two services on the priority host: one leaving keeps priority mode",
         {{'A', kPriorityHost, true}, {'D', kPriorityHost, true}, {'B', "10.0.0.4", true}},
         {{"play", {}},
          {"done D", {}},
          {"remove D", {}},
          {"extro A", {Ending("0.1"), kPlayed, kPulse}},
          {"done A", {kComplete}},
          {"done B", {}}},
         kPriorityHost},
    });
}

// Clearing A's near-end flag withdraws it, so B's near end alone reports nothing and A's next near
// end does. Setting A back to near-only withdraws its extro, so played waits until A completes. A
// priority address changed mid-play decides from the next report. A split moved onto the priority
// address decides at once, and once moved back, completion waits for A.
TEST(SplitsProgress, EveryReportSeesTheChangesMadeBeforeIt)
{
    RunCases({
        {"a stage a split took back holds the report up again",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"play", {}},
          {"near A 5", {}},
          {"status A 0 0 0", {}},
          {"near B 4", {}},
          {"near A 3", {Ending("3")}},
          {"extro A", {}},
          {"status A 1 0 0", {}},
          {"done B", {}},
          {"done A", {kPlayed, kComplete, kPulse}}}},
        {"the priority setting decides from the next report on",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"play", {}},
          {"priority 10.0.0.4", {}},
          {"near A 5", {}},
          {"near B 4", {Ending("4")}},
          {"priority -", {}},
          {"extro B", {}},
          {"extro A", {kPlayed, kPulse}}}},
        {"a split whose address becomes the priority address is the priority split",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"priority 10.0.0.9", {}},
          {"play", {}},
          {"near A 5", {}},
          {"address B 10.0.0.9", {}},
          {"extro B", {Ending("0.1"), kPlayed, kPulse}},
          {"address B 10.0.0.4", {}},
          {"done B", {}},
          {"done A", {kComplete}}}},
    });
}

// A holder leaving counts as having reached every stage, so the stages it held up are reported at
// its removal. Removing a split outside the play, or removing one after completion or before any
// play, reports nothing. When the priority split leaves, B has already reached near end, so the
// removal reports near end with 0.1 seconds rather than B's 6, and B decides the rest.
TEST(SplitsProgress, SplitLeavingMidPlay)
{
    RunCases({
        {"a holder leaving completes its part",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"play", {}},
          {"near A 8", {}},
          {"remove B", {Ending("0.1")}},
          {"extro A", {kPlayed, kPulse}},
          {"done A", {kComplete}}}},
        {"the last holder still playing leaves",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"play", {}}, {"done A", {}}, {"remove B", {Ending("0.1"), kPlayed, kComplete, kPulse}}}},
        {"a split outside the play leaves: nothing is reported for it",
         {{'A', "10.0.0.3", true}, {'C', "10.0.0.5", false}},
         {{"play", {}}, {"remove C", {}}, {"extro A", {Ending("0.1"), kPlayed, kPulse}}, {"done A", {kComplete}}}},
        {"a split leaving after the play completed reports nothing",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"play", {}}, {"done A", {}}, {"done B", {Ending("0.1"), kPlayed, kComplete, kPulse}}, {"remove A", {}}}},
        {"a split leaving before any play reports nothing", {{'A', "10.0.0.3", true}}, {{"remove A", {}}}},
        {"the priority split leaving hands over to all holders",
         {{'A', kPriorityHost, true}, {'B', "10.0.0.4", true}},
         {{"play", {}},
          {"near B 6", {}},
          {"remove A", {Ending("0.1")}},
          {"extro B", {kPlayed, kPulse}},
          {"done B", {kComplete}}},
         kPriorityHost},
    });
}

// Drives the collection's own flags directly. After three splits reach extro, near end and extro
// are set but completion is not, and the log still runs. Once all three complete, the run ends,
// CorrectBreak and every flag clear, the status reads stopped and a new play is accepted.
TEST(SplitsProgress, CompletionEndsTheRunAndClearsTheFlags)
{
    Network net;
    net.ThreeCuedSplits();
    ASSERT_TRUE(net.Splits.BreakPlay(false, crOnAirProgram));
    EXPECT_TRUE(net.Splits.CorrectBreak());
    for (int16_t i = 1; i <= 3; ++i)
        net.Splits.Split(i)->NotifyBreakReachedExtro(Date(kBreak));
    EXPECT_TRUE(net.Splits.NearEnd());
    EXPECT_TRUE(net.Splits.ReachedExtro());
    EXPECT_FALSE(net.Splits.AudioCompleted());
    EXPECT_TRUE(net.Splits.LogRunning);
    for (int16_t i = 1; i <= 3; ++i)
        net.Splits.Split(i)->NotifyBreakPlayCompleted(Date(kBreak));
    EXPECT_FALSE(net.Splits.LogRunning);
    EXPECT_FALSE(net.Splits.CorrectBreak());
    EXPECT_FALSE(net.Splits.NearEnd()) << "every flag is cleared for the next play";
    EXPECT_EQ(net.Splits.LogStatus(), lsStopped);
    EXPECT_TRUE(net.Splits.BreakPlay(false, crOnAirProgram));
}

// --- cart groups -------------------------------------------------------------

const QString kEnding7 = QStringLiteral("CG PLAYENDING 7,");
const QString kPlayed7 = QStringLiteral("CG PLAYED 7");
const QString kComplete7 = QStringLiteral("CG PLAYCOMPLETE 7");

// Group stages follow the break's rules. The group's line is switched on at the play and off when
// played is reported, not at completion. Status reports that clear and then set B's near-end flag
// after near end was reported do not report it again. With no split, one play step reports played
// and completed and switches the line on then off, with no near-end message.
TEST(SplitsProgress, CartGroupStagesAreReportedOncePerPlay)
{
    RunCases({
        {"all holders: once each, and the outputs follow",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"cgplay 7", {QStringLiteral("on 7")}},
          {"cgnear A 7 5", {}},
          {"cgnear B 7 4", {kEnding7 + "4"}},
          {"cgstatus B 1 5 7 0 0 0", {}},
          {"cgstatus B 1 5 7 1 0 0", {}},
          {"cgextro A 7", {}},
          {"cgextro B 7", {kPlayed7, QStringLiteral("off 7")}},
          {"cgdone A 7", {}},
          {"cgstatus B 1 5 7 1 1 0", {}},
          {"cgdone B 7", {kComplete7}},
          {"cgdone B 7", {}}}},
        {"a second play of the group reports again",
         {{'A', "10.0.0.3", true}},
         {{"cgplay 7", {QStringLiteral("on 7")}},
          {"cgdone A 7", {kEnding7 + "0.1", kPlayed7, kComplete7, QStringLiteral("off 7")}},
          {"cgplay 7", {QStringLiteral("on 7")}},
          {"cgdone A 7", {kEnding7 + "0.1", kPlayed7, kComplete7, QStringLiteral("off 7")}}}},
        {"no split: played and completed at once",
         {},
         {{"cgplay 12",
           {QStringLiteral("CG PLAYED 12"), QStringLiteral("CG PLAYCOMPLETE 12"), QStringLiteral("on 12"),
            QStringLiteral("off 12")}}}},
        {"priority split decides",
         {{'A', kPriorityHost, true}, {'B', "10.0.0.4", true}},
         {{"cgplay 7", {QStringLiteral("on 7")}},
          {"cgnear B 7 2", {}},
          {"cgnear A 7 3", {kEnding7 + "3"}},
          {"cgextro A 7", {kPlayed7, QStringLiteral("off 7")}},
          {"cgdone A 7", {kComplete7}},
          {"cgdone B 7", {}}},
         kPriorityHost},
        {"a holder leaving mid-play completes its part",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"cgplay 7", {QStringLiteral("on 7")}},
          {"cgextro A 7", {}},
          {"remove B", {kEnding7 + "0.1", kPlayed7, QStringLiteral("off 7")}},
          {"cgdone A 7", {kComplete7}}}},
    });
}

// Player reports naming group 0 carry every stage flag, yet neither they nor removing the split
// produce a message.
TEST(SplitsProgress, NoReportNamesCartGroupZero)
{
    RunCases({
        {"a free player reporting its stages",
         {{'A', "10.0.0.3", true}, {'B', "10.0.0.4", true}},
         {{"cgstatus A 1 18 0 1 1 1", {}}, {"cgstatus B 2 18 0 1 1 1", {}}, {"remove A", {}}}},
    });
}

// The send of the group to connection 4 fails. That split's player 1 keeps group 0 with every
// stage flag set and is not waited for, and no message names group 0. Completion then waits only
// for connections 3 and 5.
TEST(SplitsProgress, SplitThatCannotTakeTheGroupDoesNotHoldUpTheOthers)
{
    Network net;
    net.ThreeCuedSplits();
    net.Sender.FailingDestinations.insert(4);
    ASSERT_TRUE(net.Splits.CartGroupPlay(7, false, crOnAirProgram));
    const cSplit* pFailed = net.Splits.GetSplitByCommRef(4);
    EXPECT_EQ(pFailed->CGActive(1), 0);
    EXPECT_TRUE(pFailed->CGNearEnd(1));
    EXPECT_TRUE(pFailed->CGReachedExtro(1));
    EXPECT_TRUE(pFailed->CGAudioCompleted(1));
    for (const QString& strMessage : net.Sender.ToMaster)
        EXPECT_FALSE(strMessage.startsWith(QLatin1String("CG PLAYENDING 0"))) << strMessage;

    net.Clear();
    net.Splits.GetSplitByCommRef(3)->NotifyCartGroupPlayCompleted(7);
    EXPECT_TRUE(net.Sender.ToMaster.isEmpty()) << "split 5 still plays";
    net.Splits.GetSplitByCommRef(5)->NotifyCartGroupPlayCompleted(7);
    EXPECT_EQ(net.Sender.ToMaster, (QStringList{kEnding7 + "0.1", kPlayed7, kComplete7}));
}

// With no split, player 1 reads stopped and near end holds for the empty set of splits, while
// players 0 and 3 give 0 and false. Player 2 then reports group 9 on split 2, and group 8 with its
// near-end flag on split 3. The group and status come from split 2, the first in list order with a
// group, and near end is false because split 2 lacks it.
TEST(SplitsProgress, CartGroupSummariesOfThePlayers)
{
    Network net;
    EXPECT_EQ(net.Splits.CGStatus(1), lsStopped);
    EXPECT_TRUE(net.Splits.CGNearEnd(1)) << "no split: every split has it";
    EXPECT_EQ(net.Splits.CGStatus(3), 0);
    EXPECT_EQ(net.Splits.CGActive(0), 0);
    EXPECT_FALSE(net.Splits.CGNearEnd(3));

    net.ThreeCuedSplits();
    net.Splits.Split(2)->SetCGStatus({"STATUS", "2", "11", "9", "0", "0", "0"});
    net.Splits.Split(3)->SetCGStatus({"STATUS", "2", "5", "8", "1", "0", "0"});
    EXPECT_EQ(net.Splits.CGActive(2), 9) << "the first split in list order with a group";
    EXPECT_EQ(net.Splits.CGStatus(2), lsCued);
    EXPECT_EQ(net.Splits.CGActive(1), 0);
    EXPECT_FALSE(net.Splits.CGNearEnd(2));
    EXPECT_EQ(net.Splits.CGStatus(1), lsStopped);
}

} // namespace

// The interpreter's table: for each message and source, whether it is
// handled, what goes out on the links (answers, relays, reports to the
// master) and which split-collection commands it sets off.
#include "netmaster/network/links/INetworkLinks.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/protocol/cCommandInterpreter.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/interp_fakes.h"

#include <gtest/gtest.h>

namespace {

// kCurrent is set as the split collection's current break, so a command naming it needs no cue.
// kOther names another break, so commands naming it first call BreakCueSD.
const char* const kCurrent = "2026-12-14T10:00:00";
const char* const kOther = "2026-12-14T10:30:00";

// The table keeps const char* fields so its designated initializers stay plain constants; S turns
// them into QString where they are compared.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The network master wired to recorders: the interpreter under test, the real
// sending logic, recorders for the links and the split collection.
struct Network
{
    // Declaration order is required: Messenger takes references to Links and State, and
    // Interpreter takes a reference to Messenger, so each must be built before the one that uses
    // it.
    RecordingLinks Links;
    NetworkMasterState State;
    RecordingSplits Splits;
    cSettings Settings;
    cNetworkMessenger Messenger{Links, State};
    cCommandInterpreter Interpreter{Messenger};

    // Defaults every case starts from: on-air mode, both gates open, kCurrent as the current
    // break, split 5 as the only split ref. GrowTo(6) gives the connection table 7 entries, as the
    // keep-alive test below checks, so index 5 is valid.
    Network()
    {
        Messenger.SetSplits(&Splits);
        Messenger.SetSettings(&Settings);
        Control().MasterMode = mmOnAirConnects;
        Control().RespondLogPlayCommands = true;
        Control().RespondLogOtherCommands = true;
        Splits.CurrentBreak = qdDateFunctions.TextToSerialDate(S(kCurrent));
        Splits.SplitRefs = {5};
        State.GrowTo(6);
        Links.RemoteTarget = QStringLiteral("upper:6931");
    }
    cNetworkControl& Control() { return *Settings.NetworkControl; }
};

// Every field but Name and Message has a default: an on-air program message in on-air mode, both
// gates open, no loop, a cue that succeeds, and as result nothing handled, nothing sent and no
// calls. A case lists only what differs.
struct DispatchCase
{
    const char* Name;
    const char* Message;
    // -1 and 2 as sources mean the on-air program and the higher network master in the case names
    // below.
    int32_t Source = crOnAirProgram;
    bool Fail = false;
    int32_t Mode = mmOnAirConnects;
    bool PlayGate = true;
    bool OtherGate = true;
    bool Loop = false;
    bool CueResult = true;
    // Expected results: the value ProcessMessage returns, every send on the links in order, and
    // every split-collection call in order.
    bool Handled = false;
    std::vector<LinkSend> Sends;
    QStringList Calls;
};

// Makes gtest print only the case name when a case fails, not the raw bytes of the struct.
void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << c.Name;
}

// The log status report that follows a successful LOG CUE. The table passes kCurrent, so the
// report still names the current break after kOther was cued.
QString Status(const char* currentBreak)
{
    return QStringLiteral("SET LOG STATUS,18,%1,0,0,0").arg(S(currentBreak));
}

class InterpDispatch : public ::testing::TestWithParam<DispatchCase>
{ };

// Each case gets a fresh Network, so nothing recorded by one case reaches the next. The message
// goes in with the fixed prefix "[F:x]", the case's source and failure flag; sends and calls must
// match exactly, so an extra relay or call fails the case.
TEST_P(InterpDispatch, HandlesRepliesRelaysAndCalls)
{
    const DispatchCase& c = GetParam();
    Network net;
    net.Control().MasterMode = c.Mode;
    net.Control().RespondLogPlayCommands = c.PlayGate;
    net.Control().RespondLogOtherCommands = c.OtherGate;
    net.State.LoopDetected = c.Loop;
    net.Splits.CueResult = c.CueResult;

    const bool handled = net.Interpreter.ProcessMessage(QStringLiteral("[F:x]"), S(c.Message), true, c.Source, c.Fail);

    EXPECT_EQ(handled, c.Handled) << "handled";
    EXPECT_EQ(net.Links.Sends, c.Sends) << "sends on the links";
    EXPECT_EQ(net.Splits.Calls, c.Calls) << "calls: " << net.Splits.Calls.join(" ").toStdString();
}

// The cue that LOG GO naming kOther must make before BreakPlay; its last argument differs from the
// one in LOG CUE's expected cue.
const QString kCueOther = QStringLiteral("BreakCueSD(%1,1,0,0,1,-1,0)").arg(S(kOther));

// Names become test names, so each must be unique and valid. The table shows "?" answered with a
// line ending to a connection but bare to the on-air source; a found loop stops answers, relays
// and LOG GO while "*" is still handled; failure flags stop relays; network-master mode sends a
// connection's command to source 2 before acting; group numbers are read as a leading number
// rounded half to even, and values beyond 16 bits are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpDispatch,
    ::testing::Values(
        // --- Keep-alive, status answers, empty lines -------------------------
        DispatchCase{.Name = "QuestionAnsweredWithStar",
                     .Message = "?",
                     .Source = 5,
                     .Handled = true,
                     .Sends = {{"*\r\n", 5, 0}}},
        DispatchCase{.Name = "QuestionWithArgumentAnswered",
                     .Message = "? x",
                     .Source = 5,
                     .Handled = true,
                     .Sends = {{"*\r\n", 5, 0}}},
        DispatchCase{.Name = "QuestionFromOnAirAnsweredOnControlServer",
                     .Message = "?",
                     .Source = -1,
                     .Handled = true,
                     .Sends = {{"*", -1, 0}}},
        DispatchCase{.Name = "QuestionAnsweredAlsoAsFailureReport",
                     .Message = "?",
                     .Source = 5,
                     .Fail = true,
                     .Handled = true,
                     .Sends = {{"*\r\n", 5, 0}}},
        DispatchCase{.Name = "QuestionUnansweredWhileLoop", .Message = "?", .Source = 5, .Loop = true},
        DispatchCase{.Name = "StarFromOnAirHandled", .Message = "*", .Source = -1, .Handled = true},
        DispatchCase{.Name = "StarWhileLoopStillHandled", .Message = "*", .Source = 5, .Loop = true, .Handled = true},
        DispatchCase{.Name = "EmptyNotHandled", .Message = "", .Source = 5},
        DispatchCase{.Name = "PlusOkHandledAndIgnored", .Message = "+OK", .Source = 5, .Handled = true},
        DispatchCase{.Name = "PlusConnectedHandledAndIgnored",
                     .Message = "+CONNECTED AppName=\"x\"",
                     .Source = 5,
                     .Handled = true},

        // --- Relays --------------------------------------------------------------
        DispatchCase{.Name = "UnknownWordRelayedToOthers",
                     .Message = "FOO bar,1",
                     .Source = 5,
                     .Handled = true,
                     .Sends = {{"FOO bar,1\r\n", 0, 5}}},
        DispatchCase{.Name = "UnknownWordFromOnAirRelayedToAllComm",
                     .Message = "NEWS now",
                     .Source = -1,
                     .Handled = true,
                     .Sends = {{"NEWS now\r\n", 0, -1}}},
        DispatchCase{
            .Name = "UnknownWordAsFailureNeitherRelayedNorHandled", .Message = "FOO bar", .Source = 5, .Fail = true},
        DispatchCase{.Name = "UnknownWordNotRelayedWhileLoop", .Message = "FOO bar", .Source = 5, .Loop = true},
        DispatchCase{.Name = "DisplayRelayed",
                     .Message = "DISPLAY Hello there",
                     .Source = 4,
                     .Handled = true,
                     .Sends = {{"DISPLAY Hello there\r\n", 0, 4}}},
        DispatchCase{
            .Name = "DisRelayed", .Message = "dis x", .Source = 4, .Handled = true, .Sends = {{"dis x\r\n", 0, 4}}},
        DispatchCase{.Name = "DisplayAsFailureNotHandled", .Message = "DIS x", .Source = 4, .Fail = true},
        DispatchCase{.Name = "CartNeverHandledNorRelayed", .Message = "CART PLAY 5", .Source = 4},
        DispatchCase{.Name = "SetAlwaysHandled",
                     .Message = "SET LOG STATUS,5,2026-12-14T10:00:00,0,0,0",
                     .Source = 5,
                     .Handled = true,
                     .Calls = {"SetLogStatus(5,STATUS;5;2026-12-14T10:00:00;0;0;0)"}},
        DispatchCase{.Name = "SetAsFailureNotHandled", .Message = "SET TIME x", .Source = 5, .Fail = true},

        // --- Break commands --------------------------------------------------------
        DispatchCase{.Name = "LogGoPlaysCurrent", .Message = "LOG GO", .Handled = true, .Calls = {"BreakPlay(0,-1)"}},
        DispatchCase{.Name = "LowerCaseLogGo", .Message = "log go", .Handled = true, .Calls = {"BreakPlay(0,-1)"}},
        DispatchCase{.Name = "LogPlayNamingCurrentNeedsNoCue",
                     .Message = "LOG PLAY 2026-12-14T10:00:00",
                     .Handled = true,
                     .Calls = {"BreakPlay(0,-1)"}},
        DispatchCase{.Name = "LogGoNamingOtherCuesUnqueuedThenPlays",
                     .Message = "LOG GO 2026-12-14T10:30:00",
                     .Handled = true,
                     .Calls = {kCueOther, "BreakPlay(0,-1)"}},
        DispatchCase{.Name = "LogGoRefusedByPlayGate",
                     .Message = "LOG GO",
                     .Source = 4,
                     .Mode = mmNetworkMaster,
                     .PlayGate = false},
        DispatchCase{.Name = "LogGoNotGatedByOtherFlag",
                     .Message = "LOG GO",
                     .OtherGate = false,
                     .Handled = true,
                     .Calls = {"BreakPlay(0,-1)"}},
        DispatchCase{
            .Name = "LogCueQueuesReportsAndCuesPlayers",
            .Message = "LOG CUE 2026-12-14T10:30:00",
            .Handled = true,
            .Sends = {{Status(kCurrent), -1, 0}},
            .Calls = {QStringLiteral("BreakCueSD(%1,1,0,0,1,-1,1)").arg(S(kOther)), "BreakCueInPlayers(0,-1)"}},
        DispatchCase{.Name = "LogCueSecondItemZeroSkipsPlayers",
                     .Message = "LOG CUE 2026-12-14T10:30:00,0",
                     .Handled = true,
                     .Sends = {{Status(kCurrent), -1, 0}},
                     .Calls = {QStringLiteral("BreakCueSD(%1,1,0,0,1,-1,1)").arg(S(kOther))}},
        DispatchCase{
            .Name = "LogCueSecondItemOneCuesPlayers",
            .Message = "LOG CUE 2026-12-14T10:30:00,1",
            .Handled = true,
            .Sends = {{Status(kCurrent), -1, 0}},
            .Calls = {QStringLiteral("BreakCueSD(%1,1,0,0,1,-1,1)").arg(S(kOther)), "BreakCueInPlayers(0,-1)"}},
        DispatchCase{.Name = "LogCueWithoutDateNotHandled", .Message = "LOG CUE"},
        DispatchCase{.Name = "LogCueThatCuedNothingNotHandled",
                     .Message = "LOG CUE 2026-12-14T10:30:00",
                     .CueResult = false,
                     .Calls = {QStringLiteral("BreakCueSD(%1,1,0,0,1,-1,1)").arg(S(kOther))}},
        DispatchCase{.Name = "LogCueRefusedByOtherGate", .Message = "LOG CUE 2026-12-14T10:30:00", .OtherGate = false},
        DispatchCase{.Name = "LogReCue",
                     .Message = "LOG RECUE",
                     .Source = 4,
                     .Handled = true,
                     .Calls = {"BreakReCueCurrent(0,4)"}},
        DispatchCase{.Name = "LogReCueRefusedByOtherGate", .Message = "LOG RECUE", .OtherGate = false},
        DispatchCase{
            .Name = "LogDumpAloneDumpsCurrent", .Message = "LOG DUMP", .Handled = true, .Calls = {"BreakDump(0,1,-1)"}},
        DispatchCase{
            .Name = "LogKillDumpsCurrent", .Message = "LOG KILL", .Handled = true, .Calls = {"BreakDump(0,1,-1)"}},
        DispatchCase{.Name = "LogCloseNamingCurrentDumps",
                     .Message = "LOG CLOSE 2026-12-14T10:00:00",
                     .Handled = true,
                     .Calls = {"BreakDump(0,1,-1)"}},
        DispatchCase{.Name = "LogDumpNamingOtherBreakNotHandled", .Message = "LOG DUMP 2026-12-14T10:30:00"},
        DispatchCase{.Name = "LogDumpRefusedByOtherGate", .Message = "LOG DUMP", .OtherGate = false},
        DispatchCase{
            .Name = "LogPrevious", .Message = "LOG PREVIOUS", .Handled = true, .Calls = {"BreakCuePrevious(0,-1)"}},
        DispatchCase{.Name = "LogPreviousRefusedByOtherGate", .Message = "LOG PREVIOUS", .OtherGate = false},
        DispatchCase{.Name = "LogUnknownSecondWordNotHandledNorRelayed", .Message = "LOG WHATEVER", .Source = 5},
        DispatchCase{.Name = "LogGoNotTakenWhileLoop", .Message = "LOG GO", .Loop = true},

        // --- Relay upward in the slave network master mode -------------------------
        DispatchCase{.Name = "SlaveModeLogGoFromConnectionGoesUpFirst",
                     .Message = "LOG GO",
                     .Source = 4,
                     .Mode = mmNetworkMaster,
                     .Handled = true,
                     .Sends = {{"LOG GO\r\n", 2, 0}},
                     .Calls = {"BreakPlay(0,4)"}},
        DispatchCase{.Name = "SlaveModeLogGoFromHigherMasterNotSentBack",
                     .Message = "LOG GO",
                     .Source = 2,
                     .Mode = mmNetworkMaster,
                     .Handled = true,
                     .Calls = {"BreakPlay(0,2)"}},
        DispatchCase{.Name = "SlaveModeLogGoFromOnAirNotSentUp",
                     .Message = "LOG GO",
                     .Source = -1,
                     .Mode = mmNetworkMaster,
                     .Handled = true,
                     .Calls = {"BreakPlay(0,-1)"}},
        DispatchCase{.Name = "SlaveModeRefusedDumpNotSentUp",
                     .Message = "LOG DUMP",
                     .Source = 4,
                     .Mode = mmNetworkMaster,
                     .OtherGate = false},
        DispatchCase{.Name = "SlaveModeCueWithoutDateStillSentUp",
                     .Message = "LOG CUE",
                     .Source = 4,
                     .Mode = mmNetworkMaster,
                     .Sends = {{"LOG CUE\r\n", 2, 0}}},
        DispatchCase{.Name = "SlaveModeCartGroupSentUpFirst",
                     .Message = "CG PLAY 12",
                     .Source = 4,
                     .Mode = mmNetworkMaster,
                     .Handled = true,
                     .Sends = {{"CG PLAY 12\r\n", 2, 0}},
                     .Calls = {"CartGroupPlay(12,0,4)"}},
        DispatchCase{.Name = "OnAirModeNeverSendsUp",
                     .Message = "LOG GO",
                     .Source = 4,
                     .Handled = true,
                     .Calls = {"BreakPlay(0,4)"}},

        // --- Cart-group commands -----------------------------------------------
        DispatchCase{.Name = "CgPlay", .Message = "CG PLAY 12", .Handled = true, .Calls = {"CartGroupPlay(12,0,-1)"}},
        DispatchCase{.Name = "CartGroupCue",
                     .Message = "CARTGROUP CUE 7",
                     .Source = 3,
                     .Handled = true,
                     .Calls = {"CartGroupCue(7,0,3)"}},
        DispatchCase{
            .Name = "CgKillDumpsGroup", .Message = "CG KILL 5", .Handled = true, .Calls = {"CartGroupDump(5,0,-1)"}},
        DispatchCase{
            .Name = "CgCloseDumpsGroup", .Message = "cg close 5", .Handled = true, .Calls = {"CartGroupDump(5,0,-1)"}},
        DispatchCase{
            .Name = "CgDumpAll", .Message = "CG DUMPALL", .Handled = true, .Calls = {"CartGroupDumpAll(0,-1)"}},
        DispatchCase{.Name = "CgDumpAllCued",
                     .Message = "CG DUMPALLCUED",
                     .Handled = true,
                     .Calls = {"CartGroupDumpAllCued(0,-1)"}},
        DispatchCase{.Name = "CgPlayWithoutNumberAsksForGroupZero",
                     .Message = "CG PLAY",
                     .Handled = true,
                     .Calls = {"CartGroupPlay(0,0,-1)"}},
        DispatchCase{.Name = "CgPlayNotGated",
                     .Message = "CG PLAY 12",
                     .PlayGate = false,
                     .OtherGate = false,
                     .Handled = true,
                     .Calls = {"CartGroupPlay(12,0,-1)"}},
        DispatchCase{.Name = "CgResultPassedOn",
                     .Message = "CG PLAY 401",
                     .Handled = true,
                     .Calls = {"CartGroupPlay(401,0,-1)"}},
        DispatchCase{.Name = "CgGroupReadAsLeadingNumber",
                     .Message = "CG PLAY 12abc",
                     .Handled = true,
                     .Calls = {"CartGroupPlay(12,0,-1)"}},
        DispatchCase{.Name = "CgCommaIsNoDecimalMark",
                     .Message = "CG PLAY 3,5",
                     .Handled = true,
                     .Calls = {"CartGroupPlay(3,0,-1)"}},
        DispatchCase{.Name = "CgHalfRoundsToEven",
                     .Message = "CG CUE 12.5",
                     .Handled = true,
                     .Calls = {"CartGroupCue(12,0,-1)"}},
        DispatchCase{.Name = "CgGroupBeyond16BitRefusedNotWrapped",
                     .Message = "CG PLAY 65548",
                     .Source = 4,
                     .Mode = mmNetworkMaster},
        DispatchCase{.Name = "CgHugeExponentRefused", .Message = "CG DUMP 1E400"},
        DispatchCase{.Name = "CgUnknownSecondWordNotHandledNorRelayed",
                     .Message = "CG FOO 1",
                     .Source = 4,
                     .Mode = mmNetworkMaster},

        // --- Failure reports of splits ---------------------------------------------
        DispatchCase{
            .Name = "FailedLogGoWithoutDateHandled", .Message = "LOG GO", .Source = 5, .Fail = true, .Handled = true},
        DispatchCase{.Name = "FailedLogGoMarksBreak",
                     .Message = "LOG GO 2026-12-14T10:30:00",
                     .Source = 5,
                     .Fail = true,
                     .Mode = mmNetworkMaster,
                     .PlayGate = false,
                     .Handled = true,
                     .Calls = {QStringLiteral("NotifyBreakPlayFailed(5,%1)").arg(S(kOther))}},
        DispatchCase{.Name = "FailedLogCueMarksBreak",
                     .Message = "LOG CUE 2026-12-14T10:30:00",
                     .Source = 5,
                     .Fail = true,
                     .Handled = true,
                     .Calls = {QStringLiteral("NotifyBreakCueFailed(5,%1)").arg(S(kOther))}},
        DispatchCase{.Name = "FailedLogCueWithoutDateNotHandled", .Message = "LOG CUE", .Source = 5, .Fail = true},
        DispatchCase{.Name = "FailedLogDumpNotHandled", .Message = "LOG DUMP", .Source = 5, .Fail = true},
        DispatchCase{.Name = "FailedLogGoFromNonSplitNotHandled",
                     .Message = "LOG GO 2026-12-14T10:30:00",
                     .Source = 4,
                     .Fail = true},
        DispatchCase{.Name = "FailedCgPlayMarksGroup",
                     .Message = "CG PLAY 7",
                     .Source = 5,
                     .Fail = true,
                     .Handled = true,
                     .Calls = {"NotifyCartGroupPlayFailed(5,7)"}},
        DispatchCase{.Name = "FailedCartGroupCueMarksGroup",
                     .Message = "CARTGROUP CUE 9",
                     .Source = 5,
                     .Fail = true,
                     .Handled = true,
                     .Calls = {"NotifyCartGroupCueFailed(5,9)"}},
        DispatchCase{.Name = "FailedCgDumpNotHandled", .Message = "CG DUMP 7", .Source = 5, .Fail = true},
        DispatchCase{.Name = "FailedCgPlayFromNonSplitNotHandled", .Message = "CG PLAY 7", .Source = 4, .Fail = true}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.Name); });

// --- Logging of interpreted messages -------------------------------------------

TEST(InterpLog, EveryMessageButTheKeepAliveIsLoggedWithItsSource)
{
    // Covers the keep-alive question, its answer, a question with an argument, and an empty
    // failure report, alongside one plain command.
    Network net;
    net.Interpreter.ProcessMessage(QStringLiteral("[F:Velmar]"), QStringLiteral("LOG GO"), true, -1, false);
    net.Interpreter.ProcessMessage(QStringLiteral("[F:007]"), QStringLiteral("?"), true, 7, false);
    net.Interpreter.ProcessMessage(QStringLiteral("[F:007]"), QStringLiteral("*"), true, 7, false);
    net.Interpreter.ProcessMessage(QStringLiteral("[F:007]"), QStringLiteral("? x"), true, 7, false);
    // A failure report with empty text is still logged, with its prefix and an empty message after
    // the colon.
    net.Interpreter.ProcessMessage(QStringLiteral("[F:007](FAIL)"), QString(), true, 7, true);

    // The answers "*" are not logged either; only the interpreted lines are.
    EXPECT_EQ(net.Splits.ComLogFile,
              (QStringList{"PrcMsg:[F:Velmar]:LOG GO", "PrcMsg:[F:007]:? x", "PrcMsg:[F:007](FAIL):"}));
}

// --- Keep-alive answers ------------------------------------------------------

TEST(InterpKeepAlive, AnswerFromAskedPeerRecordsRoundTripAndMakesSplitGood)
{
    Network net;
    // A reference into the table is safe here because answering never grows it, as the next test
    // checks.
    ConnectionInfo& slot = net.State.Connections[5];
    // A question sent 2 s ago with two still pending: the answer clears the pending count and
    // records a round trip near 2 s, with 1 s of slack for test timing.
    slot.LastHealthSent = qdDateFunctions.SubtractSeconds(2.0, qdDateFunctions.NowSerialDate());
    slot.NumHealthPending = 2;

    EXPECT_TRUE(net.Interpreter.ProcessMessage(QStringLiteral("[F:005]"), QStringLiteral("*"), true, 5, false));

    EXPECT_EQ(slot.NumHealthPending, 0);
    EXPECT_NEAR(slot.RoundTrip, 2.0, 1.0);
    EXPECT_GT(slot.LastHealthReply.Date, 0);
    // A split connection that answers is passed on to the split collection; the answer itself
    // sends nothing back.
    EXPECT_EQ(net.Splits.Calls, QStringList{"SetSplitHealth(5,2)"});
    EXPECT_TRUE(net.Links.Sends.empty());
}

TEST(InterpKeepAlive, AnswerFromPeerNeverAskedChangesNothing)
{
    Network net;
    // Slot 5 has a pending count but no LastHealthSent, so its "*" counts as unasked. 9 is beyond
    // the 7 entries, -1 is the on-air source and 2 the higher master link; every answer is handled
    // but changes nothing.
    net.State.Connections[5].NumHealthPending = 1;

    for (int32_t source : {5, 9, -1, 2}) {
        EXPECT_TRUE(net.Interpreter.ProcessMessage(QStringLiteral("[F:x]"), QStringLiteral("*"), true, source, false))
            << "source " << source;
    }
    EXPECT_EQ(net.State.Connections[5].NumHealthPending, 1);
    EXPECT_EQ(net.State.Connections[5].LastHealthReply.Date, 0);
    EXPECT_TRUE(net.Splits.Calls.isEmpty());
    // GrowTo(6) left 7 entries, and an answer from source 9 must not add any.
    EXPECT_EQ(net.State.Connections.size(), 7u) << "an answer never grows the table";
}

TEST(InterpKeepAlive, AnswerFromAskedMasterLinkIsNotTakenAsAPeer)
{
    // Even with a question sent and pending, slot 2 is the higher master link, so the peer
    // bookkeeping leaves its pending count as it was.
    Network net;
    net.State.Connections[2].LastHealthSent = qdDateFunctions.NowSerialDate();
    net.State.Connections[2].NumHealthPending = 1;

    EXPECT_TRUE(net.Interpreter.ProcessMessage(QStringLiteral("[F:x]"), QStringLiteral("*"), true, 2, false));
    EXPECT_EQ(net.State.Connections[2].NumHealthPending, 1);
}

// --- Missing collaborators ----------------------------------------------------

TEST(InterpWithoutSplits, CommandsAreNotHandledButKeepAliveIsAnswered)
{
    Network net;
    // Without a split collection, commands and failure reports are refused, but the keep-alive
    // answer does not need the collection and still goes out.
    net.Messenger.SetSplits(nullptr);
    EXPECT_FALSE(net.Interpreter.ProcessMessage(QStringLiteral("[F:x]"), QStringLiteral("LOG GO"), true, -1, false));
    EXPECT_FALSE(net.Interpreter.ProcessMessage(QStringLiteral("[F:x]"), QStringLiteral("CG PLAY 1"), true, -1, false));
    EXPECT_FALSE(net.Interpreter.ProcessMessage(QStringLiteral("[F:x]"), QStringLiteral("LOG GO"), true, 5, true));
    EXPECT_TRUE(net.Interpreter.ProcessMessage(QStringLiteral("[F:x]"), QStringLiteral("?"), true, 5, false));
    // The answer to source 5 is the only thing sent; the refused commands caused no relay and no
    // report upward.
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"*\r\n", 5, 0}}));
}

} // namespace

/*
 * Tests one cSplit on its own, with recording fakes: the owner, the sender and the listener log
 * every call, message and event, so each test can compare them with exact lists. The fixture gives
 * each test split number 1 on connection 7 with the listener attached. GiveBreaks and LoadBreaks
 * pass a break list through SetBreaksRange and then clear the recorders, so a test sees only what
 * its own steps cause. The tests cover identity and health, sending, reading the break list,
 * cueing, play and the other log commands, reports coming back from the split, and lookups by
 * date, index and time of day.
 */
#include "netmaster/splits/tests/SplitsFakes.h"
#include "netmaster/splits/cSplit.h"

#include <gtest/gtest.h>

namespace {

// Connection reference set in SetUp. Every expected send names it as its destination.
constexpr int32_t kRef = 7;

// A split on connection 7, number 1, with its recorders.
class SplitFixture : public ::testing::Test
{
protected:
    // Logs the split's calls to its owner as text such as "BreaksRecieved 1" or "CueSD <date> ref
    // 7". Its CurrentBreak and FirstCuePending are what the split reads as the network's break and
    // first-cue state.
    RecordingOwner Owner;
    // Logs every network send as message, destination and log flag. Destinations in
    // FailingDestinations make the send fail.
    RecordingSender Sender;
    RecordingListener Events;
    // Members are built in declaration order, so Owner and Sender already exist when Split takes
    // their addresses.
    cSplit Split{&Owner, &Sender};

    void SetUp() override
    {
        Split.SetSplitNumber(1);
        Split.CommReference = kRef;
        // Attached only after number and reference are set, so each test starts with an empty
        // event list.
        Split.AddListener(&Events);
    }

    // Breaks at 10:00, 10:30 and 11:00 on 2 March 2026; the split stands,
    // already cued once, at 10:00.
    void GiveBreaks()
    {
        // Entries read as date|shortest|longest|priority. The second entry has no priority and the
        // third has -1, so lookups must fall back to the longest length for both.
        LoadBreaks({QStringLiteral("2026-03-02T10:00:00|30|45|40"), QStringLiteral("2026-03-02T10:30:00|20|25"),
                    QStringLiteral("2026-03-02T11:00:00|60|90|-1")});
        // Cues to the first break exactly with network notification off, so nothing is sent. The
        // cue still raises an event, which the next line drops.
        ASSERT_TRUE(Split.BreakCueSD(Date("2026-03-02T10:00:00"), false, false, false, false));
        Events.Events.clear();
    }
    void LoadBreaks(const QStringList& entries)
    {
        // Prepends the "BLSR" keyword that every break report starts with. The recorders are
        // cleared afterwards so the list's own Display and owner call do not show in the test.
        ASSERT_TRUE(Split.SetBreaksRange(QStringList{QStringLiteral("BLSR")} + entries));
        Owner.Calls.clear();
        Sender.Clear();
        Events.Events.clear();
    }
    // Keeps only the message texts, dropping destination and log flag, for tests that care only
    // about what was said.
    QStringList Sent() const
    {
        QStringList texts;
        for (const NetworkSend& send : Sender.ToNetwork)
            texts << send.Message;
        return texts;
    }
};

// --- identity, health, sending ---------------------------------------------

TEST_F(SplitFixture, IdentitySettersAndHealthAnnounceThemselves)
{
    Split.SetSplitName(QStringLiteral("North"));
    Split.SetSplitAddress(QStringLiteral("10.0.0.5"));
    Split.SetNumberSplits(3);
    Split.SetHealthStatus(shGood);
    EXPECT_EQ(Split.SplitName(), QStringLiteral("North"));
    EXPECT_EQ(Split.SplitAddress(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(Split.NumberSplits(), 3);
    EXPECT_EQ(Split.Status, shGood);
    // Each of the three identity setters raises one Display event. The health setter raises
    // "Health" with the status's numeric value instead.
    EXPECT_EQ(Events.Events, (QStringList{"Display", "Display", "Display", "Health 2"}));
}

TEST_F(SplitFixture, NothingIsSentWithoutAConnection)
{
    // The true flag passes straight through as the send's AddToLog field in the expected record
    // below.
    EXPECT_TRUE(Split.SendMessageToNetwork(QStringLiteral("LOG GO"), true));
    // Reference 0 stands for no connection: the send is refused before it reaches the sender, so
    // only the first message is recorded.
    Split.CommReference = 0;
    EXPECT_FALSE(Split.SendMessageToNetwork(QStringLiteral("LOG DUMP"), true));
    EXPECT_EQ(Sender.ToNetwork, (std::vector<NetworkSend>{{QStringLiteral("LOG GO"), kRef, true}}));
}

TEST_F(SplitFixture, RequestBreaksRangeAsksOnItsOwnConnectionUnlogged)
{
    // Making the split's own connection fail shows that the request's result follows the send.
    Sender.FailingDestinations.insert(kRef);
    EXPECT_FALSE(Split.RequestBreaksRange(Date("2026-03-02T09:45:00"), Date("2026-03-02T11:59:59")));
    // The request names the keyword and both dates in ISO form, is sent to reference 7, and is not
    // logged (AddToLog false).
    EXPECT_EQ(Sender.ToNetwork,
              (std::vector<NetworkSend>{
                  {QStringLiteral("GET LOG BLSR,2026-03-02T09:45:00,2026-03-02T11:59:59"), kRef, false}}));
    EXPECT_TRUE(Split.BreaksRequested) << "a failed request still waits for the list";
    EXPECT_EQ(Events.Events, QStringList{"Display"});
}

// --- break list -------------------------------------------------------------

TEST_F(SplitFixture, BreakListEntriesAreTakenSkippedOrBoundedByTheirFields)
{
    // Set by hand so the test can show, at the end, that an arriving list clears it.
    Split.BreaksRequested = true;
    LoadBreaks({
        QStringLiteral("2026-03-02T10:00:00|30|45"),         // no priority: -1
        QStringLiteral("2026-03-02T10:15:00|30"),            // two fields: skipped
        QString(),                                           // empty: skipped
        QStringLiteral("2026-03-02T10:30:00|20|25|22|junk"), // five fields: first four
        QStringLiteral("2026-03-02T10:45:00|1e999|25"),      // not a finite length: skipped
        QStringLiteral("2026-03-02T11:00:00|x|12.5|-1"),     // junk reads as 0
    });
    // Only the 10:00, 10:30 and 11:00 entries survive, as breaks 1 to 3. Indices are 1-based.
    ASSERT_EQ(Split.NumberBreaks(), 3);
    const BreakInfo first = Split.GetBreakInfo(1);
    EXPECT_EQ(first.ShortestLength, 30.0f);
    EXPECT_EQ(first.LongestLength, 45.0f);
    EXPECT_EQ(first.PriorityLength, -1.0f);
    EXPECT_EQ(Split.GetBreakInfo(2).PriorityLength, 22.0f);
    // The 11:00 entry's "x" shortest length became 0 while its 12.5 longest length was kept.
    EXPECT_EQ(Split.GetBreakInfo(3).ShortestLength, 0.0f);
    EXPECT_EQ(Split.GetBreakInfo(3).LongestLength, 12.5f);
    EXPECT_FALSE(Split.BreaksRequested);
}

TEST_F(SplitFixture, BreakListIsBoundedByTheRangeOfBreakNumbers)
{
    // Builds one entry per second from midnight, two more than MaxBreaks, to show where the list
    // is cut off.
    QStringList items{QStringLiteral("BLSR")};
    const int32_t lDay = Date("2026-03-02T00:00:00").Date;
    for (int i = 0; i < cSplit::MaxBreaks + 2; ++i)
        items << qdDateFunctions.FormatSerialDate(qdDateFunctions.MakeSerialDate(lDay, i), 2) + QStringLiteral("|1|2");
    ASSERT_TRUE(Split.SetBreaksRange(items));
    // The list stops at 32767 entries. The last one kept is i = 32766, so its time of day is 32766
    // seconds.
    EXPECT_EQ(Split.NumberBreaks(), 32767);
    EXPECT_EQ(Split.GetBreakTime(32767), 32766.0f);
}

TEST_F(SplitFixture, BreakListReportTellsTheCollectionAndTheView)
{
    EXPECT_TRUE(Split.SetBreaksRange({QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|1|2")}));
    // The owner hears the split's number, not the break count: the list here has one break, and
    // the two-break list further down also gives "BreaksRecieved 1".
    EXPECT_EQ(Owner.Calls, QStringList{"BreaksRecieved 1"});
    EXPECT_EQ(Events.Events, QStringList{"Display"});
}

TEST_F(SplitFixture, EmptyBreakListReportIsRefusedAndKeepsTheOldList)
{
    GiveBreaks();
    // A report with no items at all, not even the keyword, returns false and leaves the three
    // breaks in place.
    EXPECT_FALSE(Split.SetBreaksRange({}));
    EXPECT_EQ(Split.NumberBreaks(), 3);
    // A report with only its keyword empties the list.
    EXPECT_TRUE(Split.SetBreaksRange({QStringLiteral("BLSR")}));
    EXPECT_EQ(Split.NumberBreaks(), 0);
}

TEST_F(SplitFixture, FirstBreakListCuesTheSplitAndGivesTheNetworkItsBreak)
{
    // The network's break, 10:15, lies between the list's breaks, so the split cues to the next
    // one, 10:30.
    Owner.CurrentBreak = Date("2026-03-02T10:15:00");
    ASSERT_TRUE(Split.SetBreaksRange({QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45"),
                                      QStringLiteral("2026-03-02T10:30:00|30|45")}));
    EXPECT_EQ(Sent(), QStringList{"LOG CUE 2026-03-02T10:30:00,0"});
    // Because the owner still waited for its first cue, it receives the split's chosen break with
    // reference 7, and FirstCuePending is cleared.
    EXPECT_EQ(Owner.Calls, (QStringList{"BreaksRecieved 1", "CueSD 2026-03-02T10:30:00 ref 7"}));
    EXPECT_FALSE(Owner.FirstCuePending);

    // The next list does not cue again.
    Sender.Clear();
    ASSERT_TRUE(Split.SetBreaksRange({QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45")}));
    // Only the first list after the split was cued sends a cue.
    EXPECT_TRUE(Sender.ToNetwork.empty());
}

TEST_F(SplitFixture, NetworkFirstCueFlagStaysWhenTheSplitCouldNotBeCued)
{
    // No network break yet: the split's cue fails, so it has no break to give.
    ASSERT_TRUE(Split.SetBreaksRange({QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45")}));
    // The owner's CurrentBreak is still unset, so the cue fails: no CueSD call, no send, and the
    // owner keeps waiting.
    EXPECT_EQ(Owner.Calls, QStringList{"BreaksRecieved 1"});
    EXPECT_TRUE(Owner.FirstCuePending);
    EXPECT_TRUE(Sender.ToNetwork.empty());

    // Its next list, once the network has a break, cues it after all.
    Owner.CurrentBreak = Date("2026-03-02T09:00:00");
    ASSERT_TRUE(Split.SetBreaksRange({QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45")}));
    // 09:00 lies before the list, and a cue before the list takes the time as given, so the split
    // cues to 09:00 itself.
    EXPECT_EQ(Sent(), QStringList{"LOG CUE 2026-03-02T09:00:00,0"});
    EXPECT_FALSE(Owner.FirstCuePending);
}

TEST_F(SplitFixture, NetworkThatAlreadyHasItsBreakIsNotCuedFromAList)
{
    // With the owner no longer waiting, the split still cues itself to the network's break but
    // gives the owner no CueSD.
    Owner.CurrentBreak = Date("2026-03-02T10:00:00");
    Owner.FirstCuePending = false;
    ASSERT_TRUE(Split.SetBreaksRange({QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45")}));
    EXPECT_EQ(Sent(), QStringList{"LOG CUE 2026-03-02T10:00:00,0"});
    EXPECT_EQ(Owner.Calls, QStringList{"BreaksRecieved 1"});
}

// --- cue ----------------------------------------------------------------------

struct CueCase
{
    const char* Name;
    const char* Break;
    bool ExactTime;
    bool NotifyNetwork;
    bool Result;
    // nullptr means the cue must leave the break GiveBreaks set, 10:00.
    const char* NewCurrent; // nullptr: unchanged (10:00)
    const char* Sent;       // nullptr: nothing
};

TEST_F(SplitFixture, CueFindsTheBreakAtOrAfterTheTimeOrAssumesOneOutsideTheList)
{
    // Between breaks, a non-exact cue moves to the next break and an exact cue is refused. Times
    // before or after the whole list are accepted as given. Notify false accepts the time
    // unchanged and sends nothing. A date the split treats as no date is refused.
    const CueCase cases[] = {
        {"between, nearest", "2026-03-02T10:15:00", false, true, true, "2026-03-02T10:30:00",
         "LOG CUE 2026-03-02T10:30:00,0"},
        {"between, exact", "2026-03-02T10:15:00", true, true, false, nullptr, nullptr},
        {"before the list", "2026-03-02T09:00:00", false, true, true, "2026-03-02T09:00:00",
         "LOG CUE 2026-03-02T09:00:00,0"},
        {"after the list", "2026-03-02T12:00:00", true, true, true, "2026-03-02T12:00:00",
         "LOG CUE 2026-03-02T12:00:00,0"},
        {"first break exactly", "2026-03-02T10:00:00", true, true, true, "2026-03-02T10:00:00",
         "LOG CUE 2026-03-02T10:00:00,0"},
        {"last break exactly", "2026-03-02T11:00:00", true, true, true, "2026-03-02T11:00:00",
         "LOG CUE 2026-03-02T11:00:00,0"},
        {"source split takes it unchanged", "2026-03-02T10:15:00", true, false, true, "2026-03-02T10:15:00", nullptr},
        {"no date", "1899-12-30T10:00:00", false, true, false, nullptr, nullptr},
    };
    for (const CueCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Re-run for each case, so every case starts from the same list, the 10:00 break and empty
        // recorders.
        GiveBreaks();
        const bool bResult = Split.BreakCueSD(Date(c.Break), c.ExactTime, false, true, c.NotifyNetwork);
        EXPECT_EQ(bResult, c.Result);
        EXPECT_EQ(qdDateFunctions.FormatSerialDate(Split.GetCurrentBreakDate(), 2),
                  QString::fromLatin1(c.NewCurrent ? c.NewCurrent : "2026-03-02T10:00:00"));
        EXPECT_EQ(Sent(), c.Sent ? QStringList{QString::fromLatin1(c.Sent)} : QStringList{});
        // A cue that succeeds raises exactly one spsCued; a refused cue raises none.
        EXPECT_EQ(Events.BreakStatuses(), c.Result ? std::vector<int>{spsCued} : std::vector<int>{});
        EXPECT_EQ(Split.LogStatus(), lsStopped) << "a cue leaves the log status to the split's report";
    }
}

TEST_F(SplitFixture, CueWithoutBreaksIsRefused)
{
    // No list has arrived, so there is no break to cue to and nothing is sent.
    EXPECT_FALSE(Split.BreakCueSD(Date("2026-03-02T10:00:00"), false, false, false, true));
    EXPECT_TRUE(Sender.ToNetwork.empty());
    // Still waiting for its first cue: a list now cues it.
    Owner.CurrentBreak = Date("2026-03-02T10:00:00");
    // The owner's flag is off, so the cue sent below comes from the split's own first-cue state,
    // not the owner's.
    Owner.FirstCuePending = false;
    Split.SetBreaksRange({QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45")});
    EXPECT_EQ(Sent(), QStringList{"LOG CUE 2026-03-02T10:00:00,0"});
}

// --- play and the other commands ----------------------------------------------

TEST_F(SplitFixture, PlaySendsLogGoOnceAndRefusesWhilePlaying)
{
    GiveBreaks();
    // The second argument true sends LOG GO, logged, on the split's connection. The status becomes
    // lsPlaying with one spsPlaying event.
    EXPECT_TRUE(Split.BreakPlay(false, true));
    EXPECT_EQ(Split.LogStatus(), lsPlaying);
    // A split already playing refuses a second play and sends nothing, which the single recorded
    // send shows.
    EXPECT_FALSE(Split.BreakPlay(false, true));
    EXPECT_EQ(Sender.ToNetwork, (std::vector<NetworkSend>{{QStringLiteral("LOG GO"), kRef, true}}));
    EXPECT_EQ(Events.BreakStatuses(), std::vector<int>{spsPlaying});
}

TEST_F(SplitFixture, PlayWithoutBreaksIsRefusedAndSendsNothing)
{
    // With no breaks, play is refused before any send and the status stays stopped.
    EXPECT_FALSE(Split.BreakPlay(false, true));
    EXPECT_TRUE(Sender.ToNetwork.empty());
    EXPECT_EQ(Split.LogStatus(), lsStopped);
}

TEST_F(SplitFixture, PlayThatCouldNotBeSentLeavesTheStatusAsItWas)
{
    GiveBreaks();
    Split.BreakLoadCurrent(); // cued
    Events.Events.clear();
    Sender.FailingDestinations.insert(kRef);
    // A failed LOG GO returns false and leaves the cued status and the event list untouched.
    EXPECT_FALSE(Split.BreakPlay(false, true));
    EXPECT_EQ(Split.LogStatus(), lsCued);
    EXPECT_TRUE(Events.BreakStatuses().empty());

    // With no connection, play is refused the same way.
    Split.CommReference = 0;
    EXPECT_FALSE(Split.BreakPlay(false, true));
    EXPECT_EQ(Split.LogStatus(), lsCued);
}

TEST_F(SplitFixture, PlayOnTheSourceSplitChangesOnlyItsImage)
{
    GiveBreaks();
    // The second argument false only changes the split's status: nothing is sent.
    EXPECT_TRUE(Split.BreakPlay(false, false));
    EXPECT_EQ(Split.LogStatus(), lsPlaying);
    EXPECT_TRUE(Sender.ToNetwork.empty());
}

struct CommandCase
{
    const char* Name;
    // A plain function pointer: the captureless lambdas in the table convert to it.
    void (*Run)(cSplit&, bool);
    const char* Text;
    enLogStatus After;
    bool FlagsCleared;
};

TEST_F(SplitFixture, ReCueDumpAndPreviousClearThePlayAndTellTheSplitWhenAsked)
{
    // Each command is run with notification on and off. Notification decides only whether its LOG
    // text is sent; the rest of its effect is the same either way.
    const CommandCase cases[] = {
        {"re-cue", [](cSplit& s, bool n) { s.BreakReCueCurrent(n); }, "LOG RECUE", lsCued, true},
        {"dump", [](cSplit& s, bool n) { s.BreakDump(n); }, "LOG DUMP", lsStopped, true},
        {"previous", [](cSplit& s, bool n) { s.BreakCuePrevious(n); }, "LOG PREVIOUS", lsCued, true},
    };
    for (const CommandCase& c : cases) {
        for (bool bNotify : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (bNotify ? " told" : " not told"));
            GiveBreaks();
            Split.BreakLoadCurrent();
            // Plays without sending, so the only recorded send is the command under test.
            Split.BreakPlay(false, false);
            // All four stage flags are set so the test can show that the command clears every one
            // of them.
            Split.CorrectBreak = Split.NearEnd = Split.ReachedExtro = Split.AudioCompleted = true;
            const SerialDate sdBefore = Split.GetCurrentBreakDate();
            Events.Events.clear();

            c.Run(Split, bNotify);
            // Dump leaves the split stopped; re-cue and previous leave it cued.
            EXPECT_EQ(Split.LogStatus(), c.After);
            EXPECT_FALSE(Split.CorrectBreak || Split.NearEnd || Split.ReachedExtro || Split.AudioCompleted);
            EXPECT_EQ(Sent(), bNotify ? QStringList{QString::fromLatin1(c.Text)} : QStringList{});
            EXPECT_EQ(Events.BreakStatuses(), std::vector<int>{spsIdle});
            // None of these commands moves the split's current break or changes its list of three
            // breaks.
            EXPECT_TRUE(qdDateFunctions.IsSame(Split.GetCurrentBreakDate(), sdBefore));
            EXPECT_EQ(Split.NumberBreaks(), 3);
        }
    }
}

TEST_F(SplitFixture, DumpOfAStoppedSplitKeepsItsFlags)
{
    GiveBreaks();
    // GiveBreaks leaves the split stopped, and a dump of a stopped split does not touch its flags,
    // though LOG DUMP is still sent.
    Split.CorrectBreak = true;
    Split.BreakDump(true);
    EXPECT_TRUE(Split.CorrectBreak);
    EXPECT_EQ(Sent(), QStringList{"LOG DUMP"});
}

// --- reports from the split ---------------------------------------------------

TEST_F(SplitFixture, LogStatusReportSetsStatusBreakAndStageFlags)
{
    Split.ReachedExtro = Split.AudioCompleted = true;
    // Items are keyword, status number, break date, then the near-end, extro and completed flags.
    // Status 11 reads as lsCued.
    EXPECT_TRUE(Split.SetLogStatus({"STATUS", "11", "2026-03-02T10:30:00", "1", "0", "0"}));
    EXPECT_EQ(Split.LogStatus(), lsCued);
    EXPECT_TRUE(qdDateFunctions.IsSame(Split.GetCurrentBreakDate(), Date("2026-03-02T10:30:00")));
    EXPECT_EQ(Events.BreakStatuses(), (std::vector<int>{spsCued, spsNearEnd}));
    // A set near-end flag reaches the owner with 0.01 seconds. The two zero flags clear
    // ReachedExtro and AudioCompleted.
    EXPECT_EQ(Owner.Calls, QStringList{"NearEnd 1 0.01"});
    EXPECT_FALSE(Split.ReachedExtro);
    EXPECT_FALSE(Split.AudioCompleted);
}

TEST_F(SplitFixture, LogStatusReportWithAllFlagsReportsEveryStage)
{
    // Status 5 reads as lsPlaying. Any non-zero flag counts as set, -1 and 2 included, so each
    // stage is reported in order.
    EXPECT_TRUE(Split.SetLogStatus({"STATUS", "5", "2026-03-02T10:30:00", "1", "-1", "2"}));
    EXPECT_EQ(Events.BreakStatuses(), (std::vector<int>{spsPlaying, spsNearEnd, spsReachedExtro, spsCompleted}));
    EXPECT_EQ(Owner.Calls, (QStringList{"NearEnd 1 0.01", "Extro 1", "Completed 1"}));
}

TEST_F(SplitFixture, LogStatusReportsThatCannotBeAppliedChangeNothing)
{
    const QStringList refused[] = {
        {},
        {"STATUS", "11", "2026-03-02T10:30:00", "1", "0"},        // too few items
        {"STATUS", "0", "2026-03-02T10:30:00", "0", "0", "0"},    // no status
        {"STATUS", "junk", "2026-03-02T10:30:00", "0", "0", "0"}, // no status
        {"STATUS", "11", "not a date", "0", "0", "0"},
        {"STATUS", "4294967307", "2026-03-02T10:30:00", "0", "0", "0"}, // beyond 32 bits, not status 11
    };
    // Each report is refused as a whole: status, break date, events and owner calls all stay as
    // they were.
    for (const QStringList& items : refused) {
        SCOPED_TRACE(items.join(QLatin1Char(',')).toStdString());
        EXPECT_FALSE(Split.SetLogStatus(items));
        EXPECT_EQ(Split.LogStatus(), lsStopped);
        EXPECT_EQ(Split.GetCurrentBreakDate().Date, 0);
        EXPECT_TRUE(Events.Events.isEmpty());
        EXPECT_TRUE(Owner.Calls.isEmpty());
    }
}

TEST_F(SplitFixture, CompletionAloneReportsEveryEarlierStageFirst)
{
    // A completion with no earlier reports first reports near end twice (0.1 seconds each), then
    // extro, then completed. The status stays stopped.
    Split.NotifyBreakPlayCompleted(Date("2026-03-02T10:30:00"));
    EXPECT_EQ(Events.BreakStatuses(), (std::vector<int>{spsNearEnd, spsNearEnd, spsReachedExtro, spsCompleted}));
    EXPECT_EQ(Owner.Calls, (QStringList{"NearEnd 1 0.1", "NearEnd 1 0.1", "Extro 1", "Completed 1"}));
    EXPECT_EQ(Split.LogStatus(), lsStopped);
}

TEST_F(SplitFixture, NearEndAndExtroReportsPassTheirSecondsOn)
{
    // An explicit near end passes its 12.5 seconds on. The extro report still adds its own near
    // end of 0.1 before "Extro".
    Split.NotifyBreakNearEnd(Date("2026-03-02T10:30:00"), 12.5f);
    Split.NotifyBreakReachedExtro(Date("2026-03-02T10:30:00"));
    EXPECT_EQ(Owner.Calls, (QStringList{"NearEnd 1 12.5", "NearEnd 1 0.1", "Extro 1"}));
    EXPECT_EQ(Events.BreakStatuses(), (std::vector<int>{spsNearEnd, spsNearEnd, spsReachedExtro}));
}

TEST_F(SplitFixture, FailuresStopTheSplitAndOnlyAPlayFailureCountsAsFinished)
{
    GiveBreaks();
    Split.BreakPlay(false, false);
    // A play failure stops the split, tells the owner the break completed, and raises spsFailed
    // after the earlier spsPlaying.
    Split.NotifyBreakPlayFailed(Date("2026-03-02T10:00:00"));
    EXPECT_EQ(Split.LogStatus(), lsStopped);
    EXPECT_EQ(Owner.Calls, QStringList{"Completed 1"});
    EXPECT_EQ(Events.BreakStatuses(), (std::vector<int>{spsPlaying, spsFailed}));

    Owner.Calls.clear();
    Split.CorrectBreak = true;
    // A cue failure clears CorrectBreak and the current break date but tells the owner nothing.
    Split.NotifyBreakCueFailed(Date("2026-03-02T10:00:00"));
    EXPECT_FALSE(Split.CorrectBreak);
    EXPECT_EQ(Split.GetCurrentBreakDate().Date, 0);
    EXPECT_TRUE(Owner.Calls.isEmpty());
}

TEST_F(SplitFixture, ReportsWithoutAValidBreakAreIgnored)
{
    // A default SerialDate has no valid break: every report is dropped before it reaches the owner
    // or the listener.
    const SerialDate sdNone{};
    Split.NotifyBreakNearEnd(sdNone, 1.0f);
    Split.NotifyBreakReachedExtro(sdNone);
    Split.NotifyBreakPlayCompleted(sdNone);
    Split.NotifyBreakPlayFailed(sdNone);
    Split.NotifyBreakCueFailed(sdNone);
    EXPECT_TRUE(Owner.Calls.isEmpty());
    EXPECT_TRUE(Events.Events.isEmpty());
}

// --- lookups ------------------------------------------------------------------

TEST_F(SplitFixture, LengthLookupsNeedTheExactBreak)
{
    GiveBreaks();
    // A length lookup needs an exact break date. It gives the priority length, or the longest
    // length when the priority is -1, and 0 when no break matches.
    EXPECT_EQ(Split.GetBreakLength(Date("2026-03-02T10:00:00")), 40.0f) << "priority length";
    EXPECT_EQ(Split.GetBreakLength(Date("2026-03-02T11:00:00")), 90.0f) << "priority -1: longest";
    EXPECT_EQ(Split.GetBreakLength(Date("2026-03-02T10:15:00")), 0.0f);

    // Each output starts at 7, so a sum of 21 after a failed lookup shows none was written.
    float s = 7, l = 7, p = 7;
    EXPECT_FALSE(Split.GetBreakLengths(Date("2026-03-02T10:15:00"), s, l, p));
    EXPECT_EQ(s + l + p, 21.0f) << "outputs untouched";
    EXPECT_TRUE(Split.GetBreakLengths(Date("2026-03-02T10:30:00"), s, l, p));
    EXPECT_EQ(s, 20.0f);
    EXPECT_EQ(l, 25.0f);
    // The 10:30 entry had no priority field, so -1 comes back as the priority.
    EXPECT_EQ(p, -1.0f);
}

TEST_F(SplitFixture, IndexLookupsFindNeighboursAndGiveZerosOutsideTheList)
{
    GiveBreaks();
    SerialDate sd = Date("2026-03-02T10:15:00");
    // The first break at or after 10:15 is break 2, and sd is moved to its date, 10:30.
    EXPECT_EQ(Split.GetFirstBreakIndexByTime(sd), 2);
    EXPECT_TRUE(qdDateFunctions.IsSame(sd, Date("2026-03-02T10:30:00")));
    sd = Date("2026-03-02T10:15:00");
    // The last break at or before 10:15 is break 1, at 10:00.
    EXPECT_EQ(Split.GetLastBreakIndexByTime(sd), 1);
    EXPECT_TRUE(qdDateFunctions.IsSame(sd, Date("2026-03-02T10:00:00")));
    sd = Date("2026-03-02T11:00:01");
    // Nothing lies at or after 11:00:01, so the index is 0 and sd is left as it was.
    EXPECT_EQ(Split.GetFirstBreakIndexByTime(sd), 0);
    EXPECT_TRUE(qdDateFunctions.IsSame(sd, Date("2026-03-02T11:00:01"))) << "unchanged when none";
    sd = Date("2026-03-02T09:59:59");
    EXPECT_EQ(Split.GetLastBreakIndexByTime(sd), 0);

    // GetBreakTime gives seconds after midnight: 10:30 is 10.5 × 3600 = 37800. Indices 0 and 4 are
    // outside the 1-based list and give 0.
    EXPECT_EQ(Split.GetBreakTime(2), 37800.0f);
    EXPECT_EQ(Split.GetBreakTime(0), 0.0f);
    EXPECT_EQ(Split.GetBreakTime(4), 0.0f);
    const BreakInfo none = Split.GetBreakInfo(0);
    EXPECT_EQ(none.BreakDate.Date, 0);
    EXPECT_EQ(none.PriorityLength, 0.0f);
    EXPECT_EQ(Split.GetBreakInfo(4).LongestLength, 0.0f);
}

TEST_F(SplitFixture, BreakByTimeLooksAtTodayOnly)
{
    // Built from the current day because the lookup by time of day only looks at today's breaks.
    const int32_t lToday = qdDateFunctions.NowSerialDate(0).Date;
    const auto Entry = [](int32_t lDay, double dSeconds) {
        return qdDateFunctions.FormatSerialDate(qdDateFunctions.MakeSerialDate(lDay, dSeconds), 2) +
            QStringLiteral("|30|45");
    };
    LoadBreaks({Entry(lToday - 1, 36000), Entry(lToday, 36000), Entry(lToday, 39600)});
    // Yesterday's 10:00 entry is break 1 and is skipped, so 36000 seconds (10:00) finds today's
    // break 2 and 39600 (11:00) finds break 3. 37800 (10:30) has no break and gives 0.
    EXPECT_EQ(Split.GetBreakIndexByTime(36000.0f), 2);
    EXPECT_EQ(Split.GetBreakIndexByTime(39600.0f), 3);
    EXPECT_EQ(Split.GetBreakIndexByTime(37800.0f), 0);
}

} // namespace

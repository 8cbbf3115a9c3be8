// Setting lines: numbering, the callback order, cancelling and changing the
// value, matching lines by action, and pulse ends on the monotonic clock.

#include "netmaster/hardware/tests/HardwareTestSupport.h"

#include <QStringList>

namespace {

// Records every callback with the line's state at that moment.
class RecordingCallback : public IHardware3Callback
{
public:
    // Runs first for each set. It logs the card, the line, the requested value and the line's
    // state before any change. It may then swap the value through the reference, and it sets
    // cancel from Cancel, so a test can steer the set from inside the callback.
    void PreSetHardware(int16_t card, int16_t line, int32_t& value, bool& cancel) override
    {
        Events << QStringLiteral("Pre %1-%2 %3 state=%4").arg(card).arg(line).arg(value).arg(StateOf(card, line));
        if (ReplaceWith >= 0)
            value = ReplaceWith;
        cancel = Cancel;
    }
    void PostSetHardware(int16_t card, int16_t line, int32_t value) override
    {
        Events << QStringLiteral("Post %1-%2 %3 state=%4").arg(card).arg(line).arg(value).arg(StateOf(card, line));
    }
    void ProcessHardware(int16_t card, int16_t line) override
    {
        Events << QStringLiteral("Process %1-%2").arg(card).arg(line);
    }

    static int StateOf(int card, int line)
    {
        return (card >= 1 && card <= 3 && line >= 1 && line <= 100) ? gHWCards[card].Lines[line].State : 99;
    }

    // Each callback appends one entry, so a test compares the whole list to check both which
    // callbacks ran and in what order.
    QStringList Events;
    // A negative value leaves the requested value alone; 0 or more replaces it, e.g. hlvOff turns
    // a flash request into an off.
    int32_t ReplaceWith = -1;
    bool Cancel = false;
};

class SetHardwareTest : public HardwareTest
{
protected:
    // All three cards are made serial controllers, so any global number from 1 to 300 lands on an
    // enabled card; the recording callback is installed for each test.
    void SetUp() override
    {
        HardwareTest::SetUp();
        for (int c = 1; c <= 3; ++c)
            gHWCards[c].Type = hctRS232Controller;
        gHWCallback = &callback;
    }
    RecordingCallback callback;
};

} // namespace

TEST_F(SetHardwareTest, GlobalNumbersNameCardAndLine)
{
    struct Row
    {
        int32_t number;
        bool result;
        QString process;
    };
    const std::vector<Row> rows = {
        {1, true, "Process 1-1"},
        {100, true, "Process 1-100"},
        {101, true, "Process 2-1"},
        {250, true, "Process 3-50"},
        {300, true, "Process 3-100"},
        {0, false, {}},
        {301, false, {}},
        {-5, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        callback.Events.clear();
        EXPECT_EQ(SetHardware(row.number, hlvOn), row.result);
        if (row.result)
            EXPECT_EQ(callback.Events.back(), row.process);
        else
            EXPECT_TRUE(callback.Events.isEmpty()); // no callback for a bad number
    }
}

TEST_F(SetHardwareTest, CallbacksComeInOrderAroundTheChange)
{
    ASSERT_TRUE(SetHardware(5, hlvOn));
    // Pre sees the old state 0, Post already sees the new state -1, and Process comes last.
    EXPECT_EQ(callback.Events, (QStringList{"Pre 1-5 1 state=0", "Post 1-5 1 state=-1", "Process 1-5"}));
}

TEST_F(SetHardwareTest, EffectOfEachValueOnTheLine)
{
    // A fixed clock of 50000 ms makes the pulse end exact: 50000 plus one second gives 51000.
    SetHardwareClock([] { return int64_t(50'000); });
    struct Row
    {
        const char* name;
        int32_t value;
        int16_t state, flash;
        int64_t pulseEnd;
    };
    const std::vector<Row> rows = {
        {"on", hlvOn, -1, 0, 0},
        {"flash", hlvFlash, -1, -1, 0},
        {"pulse", hlvPulse, -1, 0, 51'000},
        {"off", hlvOff, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Flash and PulseEnd get stale values before each row, so the row shows whether its value
        // clears them: on and off clear both, flash keeps the flash, and pulse sets a new end.
        gHWCards[1].Lines[7].Flash = kHardwareTrue;
        gHWCards[1].Lines[7].PulseEnd = 123;
        EXPECT_TRUE(SetHardware(7, row.value));
        EXPECT_EQ(gHWCards[1].Lines[7].State, row.state);
        EXPECT_EQ(gHWCards[1].Lines[7].Flash, row.flash);
        EXPECT_EQ(gHWCards[1].Lines[7].PulseEnd, row.pulseEnd);
    }
}

// Value 7 is not one of the known values: the state stays as it was, yet the set reports success
// and runs all three callbacks.
TEST_F(SetHardwareTest, UnknownValueChangesNothingButStillCallsBack)
{
    gHWCards[1].Lines[5].State = kHardwareTrue;
    EXPECT_TRUE(SetHardware(5, 7));
    EXPECT_EQ(gHWCards[1].Lines[5].State, kHardwareTrue);
    EXPECT_EQ(callback.Events, (QStringList{"Pre 1-5 7 state=-1", "Post 1-5 7 state=-1", "Process 1-5"}));
}

TEST_F(SetHardwareTest, PreCallbackCanChangeOrCancelTheSet)
{
    // The Pre callback replaces flash with off, so the line ends off and unflashed, and Post
    // reports the replaced value 0.
    callback.ReplaceWith = hlvOff;
    gHWCards[1].Lines[2].State = kHardwareTrue;
    EXPECT_TRUE(SetHardware(2, hlvFlash));
    EXPECT_EQ(gHWCards[1].Lines[2].State, 0);
    EXPECT_EQ(gHWCards[1].Lines[2].Flash, 0);
    EXPECT_EQ(callback.Events[1], QStringLiteral("Post 1-2 0 state=0"));

    callback.ReplaceWith = -1;
    // With cancel set, the set returns false right after Pre: there is no Post and no Process, and
    // the state stays 0.
    callback.Cancel = true;
    callback.Events.clear();
    EXPECT_FALSE(SetHardware(2, hlvOn));
    EXPECT_EQ(gHWCards[1].Lines[2].State, 0);
    EXPECT_EQ(callback.Events, QStringList{"Pre 1-2 1 state=0"});
}

TEST_F(SetHardwareTest, LineOfADisabledCardIsNotSetAfterThePreCallback)
{
    // Pre still runs for a line of a disabled card, but the set then stops and returns false with
    // the state untouched.
    gHWCards[2].Type = hctDisabled;
    EXPECT_FALSE(SetHardware(101, hlvOn));
    EXPECT_EQ(gHWCards[2].Lines[1].State, 0);
    EXPECT_EQ(callback.Events, QStringList{"Pre 2-1 1 state=0"});
}

TEST_F(SetHardwareTest, WorksWithoutACallback)
{
    // With no callback installed, the set must still change the line.
    gHWCallback = nullptr;
    EXPECT_TRUE(SetHardware(3, hlvOn));
    EXPECT_EQ(gHWCards[1].Lines[3].State, kHardwareTrue);
}

TEST_F(SetHardwareTest, SetHardwareItemMatchesByActionDataAndDirection)
{
    // Gives a line its direction, its action and its first two action data, leaving the rest of
    // the line as the fixture left it.
    auto line = [](int card, int n, int32_t type, int32_t action, int32_t d1, int32_t d2 = 0) {
        HWLine& l = gHWCards[card].Lines[n];
        l.Type = type;
        l.Action = action;
        l.ActionData[1] = d1;
        l.ActionData[2] = d2;
    };
    line(1, 1, hltOutput, haNetGroupActive, 12, 4);
    line(1, 2, hltOutput, haNetGroupActive, 13);
    line(1, 3, hltOutput, haNetGroupActive, 255);
    line(2, 10, hltInput, haNetGroupActive, 12);
    line(3, 100, hltOutput, haNetGroupActive, 12);
    line(1, 4, hltOutput, haMiscOutput, 12);

    struct Row
    {
        const char* name;
        int32_t d1;
        bool outputsOnly;
        QStringList set;
    };
    const std::vector<Row> rows = {
        {"group 12, any other data", 12, false, {"Process 1-1", "Process 2-10", "Process 3-100"}},
        {"group 12, outputs only", 12, true, {"Process 1-1", "Process 3-100"}},
        {"group 255 matches only group 255", 255, false, {"Process 1-3"}},
        {"any group", kHardwareAny, true, {"Process 1-1", "Process 1-2", "Process 1-3", "Process 3-100"}},
        {"group with no line", 99, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        callback.Events.clear();
        // Sets hlvOn for group row.d1, with the second datum and two further filters left at
        // kHardwareAny; outputsOnly drops input 2-10.
        SetHardwareItem(haNetGroupActive, hlvOn, row.d1, kHardwareAny, kHardwareAny, kHardwareAny, row.outputsOnly);
        // Only the Process entries are kept, one per line that was set.
        EXPECT_EQ(callback.Events.filter(QStringLiteral("Process")), row.set);
    }

    // A datum given as a real number must equal the line's.
    callback.Events.clear();
    SetHardwareItem(haNetGroupActive, hlvOff, 12, 4, kHardwareAny, kHardwareAny, false);
    EXPECT_EQ(callback.Events.filter(QStringLiteral("Process")), QStringList{"Process 1-1"});
}

TEST_F(SetHardwareTest, SetHardwareItemSkipsDisabledCards)
{
    gHWCards[2].Type = hctDisabled;
    gHWCards[2].Lines[1].Action = haMiscOutput;
    gHWCards[2].Lines[1].ActionData[1] = 1;
    // The disabled card's line has a matching action but is skipped before any callback, unlike a
    // direct SetHardware, and its state stays 0.
    SetHardwareItem(haMiscOutput, hlvFlash, 1, kHardwareAny, kHardwareAny, kHardwareAny, false);
    EXPECT_TRUE(callback.Events.isEmpty());
    EXPECT_EQ(gHWCards[2].Lines[1].State, 0);
}

TEST_F(SetHardwareTest, ASecondPulseRestartsTheSecondOnTheMonotonicClock)
{
    int64_t now = 10'000;
    // The clock reads now by reference, so moving now moves the clock the set sees.
    SetHardwareClock([&now] { return now; });
    SetHardware(9, hlvPulse);
    now += 500;
    // The second pulse, 500 ms later, restarts the end at 10500 plus one second, giving 11500
    // rather than the first end of 11000.
    SetHardware(9, hlvPulse);
    EXPECT_EQ(gHWCards[1].Lines[9].PulseEnd, 11'500);
    // An empty clock puts back the real monotonic clock for later tests.
    SetHardwareClock({});
}

TEST_F(SetHardwareTest, RealPulseEndLiesOneSecondAheadOfTheMonotonicClock)
{
    const int64_t before = HardwareMonotonicMs();
    SetHardware(9, hlvPulse);
    const int64_t after = HardwareMonotonicMs();
    // With the real clock, the end can only be pinned between the readings taken before and after
    // the set, each plus the pulse length.
    EXPECT_GE(gHWCards[1].Lines[9].PulseEnd, before + kHardwarePulseMs);
    EXPECT_LE(gHWCards[1].Lines[9].PulseEnd, after + kHardwarePulseMs);
    // A positive clock reading keeps a real pulse end apart from the 0 that non-pulse values leave
    // in PulseEnd.
    EXPECT_GT(before, 0);
}

// Which calls each hardware line action makes when its line is set and when
// it is cleared.

#include "netmaster/app/tests/hwactions_fakes.h"

#include "common/helpers/QuendraPaths.h"
#include "netmaster/app/HardwareActionTargets.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/splits/cSplits.h"
#include "common/helpers/qdHelpers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The two states the table uses for a line. The "any non-zero state is set" row passes 1 instead,
// to check that an action counts every non-zero state as set and not just kHardwareTrue.
constexpr int16_t kSet = kHardwareTrue;
constexpr int16_t kClear = 0;

struct Row
{
    const char* name;
    int32_t action;
    int32_t data1;
    int32_t data2;
    QString text1;
    int16_t state;
    QStringList calls;
};

// Presets the recorder knows by name.
const char* const kPresetName = "nm-studio2";

// Each row runs on every card. Set time: data1 is the offset and a non-zero data2 (1 or 7) makes
// it act on clear instead of set. 40000 is beyond 32767 and 65548 is 65536 + 12, so a plain 16-bit
// cut would turn it into group 12; both rows expect no call at all. Select master: empty text sets
// mode 0; a preset name reopens without saving; an unknown name falls back to SetMaster(2, name)
// and saves.
const Row kRows[] = {
    // "VelNet:Adverts"
    {"adverts play, set", haLogOther, 1, 0, {}, kSet, {"PlayCurrentBreak"}},
    {"adverts play, cleared", haLogOther, 1, 0, {}, kClear, {}},
    {"adverts other option, set", haLogOther, 2, 0, {}, kSet, {}},
    {"adverts other option, cleared", haLogOther, 0, 0, {}, kClear, {}},
    {"adverts play, any non-zero state is set", haLogOther, 1, 0, {}, 1, {"PlayCurrentBreak"}},
    // "Set Time"
    {"set time on activate, set", haSetTime, 30, 0, {}, kSet, {"SyncClock(30)"}},
    {"set time on activate, cleared", haSetTime, 30, 0, {}, kClear, {}},
    {"set time on clear, set", haSetTime, -15, 1, {}, kSet, {}},
    {"set time on clear, cleared", haSetTime, -15, 1, {}, kClear, {"SyncClock(-15)"}},
    {"set time on clear (any non-zero), cleared", haSetTime, 0, 7, {}, kClear, {"SyncClock(0)"}},
    {"set time offset beyond 16 bits is refused", haSetTime, 40000, 0, {}, kSet, {}},
    // "Miscellaneous" input
    {"ignore RS232, set", haMiscInput, 3, 0, {}, kSet, {"SetSerialIgnoreCommands(true)"}},
    {"ignore RS232, cleared", haMiscInput, 3, 0, {}, kClear, {"SetSerialIgnoreCommands(false)"}},
    {"misc other option, set", haMiscInput, 2, 0, {}, kSet, {}},
    {"misc other option, cleared", haMiscInput, 2, 0, {}, kClear, {}},
    // "VelNet:Velmar Master"
    {"on-air master, set",
     haNetOnAirMaster,
     0,
     0,
     {},
     kSet,
     {"SetMaster(1,\"\")", "SaveNetworkSettings", "ReopenNetworkLinks"}},
    {"on-air master, cleared", haNetOnAirMaster, 0, 0, {}, kClear, {}},
    // "VelNet:Sel Master"
    {"select master, no name",
     haNetSelectMaster,
     0,
     0,
     QString(),
     kSet,
     {"SetMaster(0,\"\")", "SaveNetworkSettings", "ReopenNetworkLinks"}},
    {"select master, preset name",
     haNetSelectMaster,
     0,
     0,
     QString::fromLatin1(kPresetName),
     kSet,
     {"SelectMasterByName(\"nm-studio2\")", "ReopenNetworkLinks"}},
    {"select master, unknown name",
     haNetSelectMaster,
     0,
     0,
     QStringLiteral("10.1.2.3"),
     kSet,
     {"SelectMasterByName(\"10.1.2.3\")", "SetMaster(2,\"10.1.2.3\")", "SaveNetworkSettings", "ReopenNetworkLinks"}},
    {"select master, cleared", haNetSelectMaster, 0, 0, QStringLiteral("10.1.2.3"), kClear, {}},
    // "VelNet:Play Group"
    {"play group, set", haNetPlayGroup, 12, 0, {}, kSet, {"PlayCartGroup(12)"}},
    {"play group 400, set", haNetPlayGroup, 400, 0, {}, kSet, {"PlayCartGroup(400)"}},
    {"play group, cleared", haNetPlayGroup, 12, 0, {}, kClear, {}},
    {"play group beyond 16 bits is refused", haNetPlayGroup, 65548, 0, {}, kSet, {}},
    // Stored and listed only.
    {"not assigned", haNotAssigned, 1, 0, {}, kSet, {}},
    {"heartbeat output", haMiscOutput, 1, 0, {}, kSet, {}},
    {"group active output", haNetGroupActive, 12, 0, {}, kSet, {}},
    {"kill all audio", haNetKillAllAudio, 0, 0, {}, kSet, {}},
    {"command", haCommand, 1, 0, {}, kSet, {}},
};

// Loops over rows and cards: 32 rows times kHardwareCards cards, each checked on its own.
TEST(HardwareActionsTable, EachActionMakesItsCalls)
{
    for (const Row& row : kRows) {
        for (int card = 1; card <= kHardwareCards; ++card) {
            // Names the row and card in any failure message, because the same row is checked once
            // per card.
            SCOPED_TRACE(std::string(row.name) + ", card " + std::to_string(card));
            // Everything is rebuilt for each row and card, so one case's recorded calls or queued
            // tasks cannot leak into the next.
            auto cards = MakeCards();
            RecordingTargets targets;
            targets.Presets.insert(QString::fromLatin1(kPresetName));
            ManualDeferral deferral;
            // Deferred work is queued in deferral.Tasks instead of running at once.
            HardwareLineActions actions(targets, cards, deferral.Fn());

            HWLine& line = cards[card].Lines[7];
            line.Action = row.action;
            line.ActionData[1] = row.data1;
            line.ActionData[2] = row.data2;
            line.StringData[1] = row.text1;
            line.State = row.state;

            actions.ProcessHardware(static_cast<int16_t>(card), 7);
            // Runs the deferred tasks before comparing, so each expected list covers both the
            // immediate and the deferred calls. The comparison does not tell the two apart.
            deferral.RunAll();
            // QStringList equality checks order and count, so an extra or repeated call fails the
            // row.
            EXPECT_EQ(targets.Calls, row.calls);
        }
    }
}

// Covers every output value: PreSetHardware must hand back the same value with cancel still false,
// and neither it nor PostSetHardware may reach a target.
TEST(HardwareActionsTable, PreSetNeverCancelsNorChangesTheValue)
{
    auto cards = MakeCards();
    RecordingTargets targets;
    HardwareLineActions actions(targets, cards);
    // Each pass starts with newValue equal to value and cancel false, so any change made by
    // PreSetHardware shows up.
    for (int32_t value : {hlvOff, hlvOn, hlvFlash, hlvPulse}) {
        int32_t newValue = value;
        bool cancel = false;
        actions.PreSetHardware(1, 1, newValue, cancel);
        EXPECT_EQ(newValue, value);
        EXPECT_FALSE(cancel);
        actions.PostSetHardware(1, 1, value);
    }
    // One check after the loop covers all four values: no target call at all.
    EXPECT_TRUE(targets.Calls.isEmpty());
}

// Sets the process debug level for one test and puts it back.
struct DebugLevel
{
    // A default member initializer runs before the constructor body, so Saved holds the level from
    // before SetDebugMode.
    int32_t Saved = qdGeneralFunctions.DebugMode();
    explicit DebugLevel(int32_t level) { qdGeneralFunctions.SetDebugMode(level); }
    // Restores the level at scope exit, including when an ASSERT returns early from the test.
    ~DebugLevel() { qdGeneralFunctions.SetDebugMode(Saved); }
};

// Joins every file in the debug folder, in entryList order. Callers take the size before an action
// and mid(before) after it, to get just the text the action wrote.
QString DebugLogText()
{
    QString strText;
    const QDir dir(QuendraPaths::DebugFolder());
    for (const QString& strFile : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(strFile));
        // Files that cannot be opened are skipped, not failed on.
        if (f.open(QIODevice::ReadOnly))
            strText += QString::fromUtf8(f.readAll());
    }
    return strText;
}

TEST(HardwareActionsTable, NumbersOutsideTheCardsWriteTheirExitLineAndDoNothing)
{
    struct Case
    {
        int16_t card;
        int16_t line;
        const char* exitLine;
    };
    // A bad card and a bad line each have their own exit text; card 3 with line -5 checks the line
    // test on a valid card.
    const Case cases[] = {
        {0, 7, "Exit frmMain:IHardware3Callback_ProcessHardware - Invalid HW Card"},
        {4, 7, "Exit frmMain:IHardware3Callback_ProcessHardware - Invalid HW Card"},
        {-1, 7, "Exit frmMain:IHardware3Callback_ProcessHardware - Invalid HW Card"},
        {1, 0, "Exit frmMain:IHardware3Callback_ProcessHardware - Invalid Line"},
        {1, 101, "Exit frmMain:IHardware3Callback_ProcessHardware - Invalid Line"},
        {3, -5, "Exit frmMain:IHardware3Callback_ProcessHardware - Invalid Line"},
    };
    // Detail level is needed for the Start and Exit lines to be written.
    DebugLevel detail(dbmDetail);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.card) + "/" + std::to_string(c.line));
        auto cards = MakeCards();
        // Every line of every card would play the break if it were read.
        for (int n = 0; n <= kHardwareLinesPerCard; ++n) {
            for (int k = 0; k <= kHardwareCards; ++k) {
                cards[k].Lines[n].Action = haLogOther;
                cards[k].Lines[n].ActionData[1] = 1;
                cards[k].Lines[n].State = kHardwareTrue;
            }
        }
        RecordingTargets targets;
        HardwareLineActions actions(targets, cards);
        const qsizetype before = DebugLogText().size();
        actions.ProcessHardware(c.card, c.line);
        const QString written = DebugLogText().mid(before);

        // No call, the Start line with the numbers as given, the matching exit line, and no
        // "Hardware Line is" text: the line's state was never read.
        EXPECT_TRUE(targets.Calls.isEmpty());
        EXPECT_TRUE(written.contains(
            QStringLiteral("Start frmMain:IHardware3Callback_ProcessHardware Card=%1,Line=%2").arg(c.card).arg(c.line)))
            << written.toStdString();
        EXPECT_TRUE(written.contains(QLatin1String(c.exitLine))) << written.toStdString();
        EXPECT_FALSE(written.contains(QStringLiteral("Hardware Line is"))) << written.toStdString();
    }
}

TEST(HardwareActionsTable, SetAndClearAreLoggedAtTheDetailLevel)
{
    auto cards = MakeCards();
    cards[2].Lines[100].Action = haNetPlayGroup;
    cards[2].Lines[100].ActionData[1] = 12;
    RecordingTargets targets;
    HardwareLineActions actions(targets, cards);
    {
        // At standard level nothing is written, but the action still runs. That is the first
        // PlayCartGroup(12) counted at the end.
        DebugLevel normal(dbmStandard);
        const qsizetype before = DebugLogText().size();
        cards[2].Lines[100].State = kHardwareTrue;
        actions.ProcessHardware(2, 100);
        EXPECT_EQ(DebugLogText().size(), before);
    }
    DebugLevel detail(dbmDetail);
    const qsizetype before = DebugLogText().size();
    cards[2].Lines[100].State = kHardwareTrue;
    actions.ProcessHardware(2, 100);
    // Clearing logs CLEAR but calls nothing.
    cards[2].Lines[100].State = 0;
    actions.ProcessHardware(2, 100);
    const QString written = DebugLogText().mid(before);
    const QStringList expected = {
        QStringLiteral("Start frmMain:IHardware3Callback_ProcessHardware Card=2,Line=100"),
        QStringLiteral("Hardware Line is SET"),
        QStringLiteral("Cart Group Play 12"),
        QStringLiteral("Finish frmMain:IHardware3Callback_ProcessHardware"),
        QStringLiteral("Start frmMain:IHardware3Callback_ProcessHardware Card=2,Line=100"),
        QStringLiteral("Hardware Line is CLEAR"),
        QStringLiteral("Finish frmMain:IHardware3Callback_ProcessHardware"),
    };
    // from moves past each match, so the lines must appear in this order. A missing line leaves
    // from where it was, so the lines after it are still searched.
    qsizetype from = 0;
    for (const QString& strLine : expected) {
        const qsizetype at = written.indexOf(strLine, from);
        EXPECT_GE(at, 0) << "missing in order: " << strLine.toStdString() << "\n" << written.toStdString();
        if (at >= 0)
            from = at + strLine.size();
    }
    // Once while not logged, once while logged; nothing on release.
    EXPECT_EQ(targets.Calls, (QStringList{QStringLiteral("PlayCartGroup(12)"), QStringLiteral("PlayCartGroup(12)")}));
}

// The program's targets reach the network-control settings and the clock.
TEST(HardwareActionsProgramTargets, LinesActOnTheNetworkControlAndTheClock)
{
    // cSplits with empty services; the targets only need it to exist.
    cSplits splits(SplitsServices{});
    cNetworkControl networkControl;
    networkControl.MasterMode = mmNetworkMaster;
    networkControl.MasterAddress = QStringLiteral("10.9.9.9");
    int reopened = 0;
    // The reopen callback only counts calls, so the test can see how often the links are reopened.
    auto targets = MakeHardwareActionTargets(splits, networkControl, [&reopened]() { ++reopened; });

    std::vector<struct timespec> clockSets;
    // Clock sets are recorded instead of applied. The setter is cleared at 372, before the ASSERT
    // that could end the test.
    qdDateFunctions.SetClockSetter([&clockSets](const struct timespec& ts) {
        clockSets.push_back(ts);
        return true;
    });

    auto cards = MakeCards();
    ManualDeferral deferral;
    // No RunAll is called in this test, so each result below is reached without running the
    // deferral queue.
    HardwareLineActions actions(*targets, cards, deferral.Fn());
    HWLine& ignore = cards[1].Lines[1];
    ignore.Action = haMiscInput;
    ignore.ActionData[1] = 3;
    HWLine& onAir = cards[1].Lines[2];
    onAir.Action = haNetOnAirMaster;
    HWLine& setTime = cards[3].Lines[4];
    setTime.Action = haSetTime;
    // Offset 0 with ActionData[2] 0: act on set, no offset.
    setTime.ActionData[1] = 0;
    setTime.ActionData[2] = 0;

    ignore.State = kHardwareTrue;
    actions.ProcessHardware(1, 1);
    // Ignore RS232 (option 3) writes straight into networkControl.SerialIgnoreCommands, true on
    // set and false on clear.
    EXPECT_TRUE(networkControl.SerialIgnoreCommands);
    ignore.State = 0;
    actions.ProcessHardware(1, 1);
    EXPECT_FALSE(networkControl.SerialIgnoreCommands);

    onAir.State = kHardwareTrue;
    actions.ProcessHardware(1, 2);
    EXPECT_EQ(networkControl.MasterMode, mmOnAirConnects);
    EXPECT_TRUE(networkControl.MasterAddress.isEmpty());
    EXPECT_EQ(reopened, 1);

    setTime.State = kHardwareTrue;
    // before and after bracket the call. Rounding to the nearest minute moves the time by at most
    // 30 s either way, for example 10:00:29 gives 10:00:00 and 10:00:31 gives 10:01:00.
    const time_t before = time(nullptr);
    actions.ProcessHardware(3, 4);
    const time_t after = time(nullptr);
    qdDateFunctions.SetClockSetter(nullptr);
    ASSERT_EQ(clockSets.size(), 1u);
    // The nearest whole minute, offset 0.
    EXPECT_EQ(clockSets[0].tv_sec % 60, 0);
    EXPECT_EQ(clockSets[0].tv_nsec, 0);
    EXPECT_GE(clockSets[0].tv_sec, before - 30);
    EXPECT_LE(clockSets[0].tv_sec, after + 30);
}

} // namespace

// The debug log: which lines are written at which process level, what the
// indent actions do, the line and file forms, and the debug folder.
#include "common/CommandLine.h"
#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"
#include "common/helpers/QuendraPaths.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixed time for every line; 457 ms is written as hundredths "45", cut rather than rounded, and
// its date names the file 20260304.
const QDateTime kClock(QDate(2026, 3, 4), QTime(13, 5, 9, 457), Qt::LocalTime);

class DebugLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetModuleIdentity(QStringLiteral("VelmarNetMaster3"), QStringLiteral("Velmar Network Master"), true);
        qdGeneralFunctions.SetDebugPath(QString());
        // Removes any stored debug folder or level, so settings from an earlier test or run do not
        // steer this one.
        qdSettingsFunctions.DeleteRegistryKey(hkLocalMachine, QStringLiteral("SOFTWARE\\Quendra"));
        ResetDebugLogState();
        // The clock reads m_now on each call, so a test changes the time just by assigning m_now
        // between writes.
        SetDebugLogClock([this] { return m_now; });
        // Empties the default debug folder, so each test sees only the lines it writes.
        QDir(QuendraPaths::DebugFolder()).removeRecursively();
        TestPrompter().Reset();
    }
    void TearDown() override
    {
        // The clock lambda captures this fixture, so it is cleared before the fixture is
        // destroyed.
        SetDebugLogClock(nullptr);
        qdGeneralFunctions.SetDebugMode(0);
        qdGeneralFunctions.SetDebugPath(QString());
        ResetDebugLogState();
    }
    static QStringList Lines(const QString& file)
    {
        QFile f(file);
        // A missing file gives an empty list, which the tests read as nothing written.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        // Every line must end in CR LF, the last one included.
        EXPECT_TRUE(text.isEmpty() || text.endsWith(QStringLiteral("\r\n")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // Splitting after the final CR LF leaves one empty element; dropping it also turns an
        // empty file into an empty list.
        lines.removeLast();
        return lines;
    }
    static QString DayFile(const QString& name = QStringLiteral("VelmarNetMaster3"),
                           const QString& day = QStringLiteral("20260304"))
    {
        // The name is module name, dot, day as yyyyMMdd, then ".log", inside the debug folder.
        return QuendraPaths::DebugFolder() + QLatin1Char('/') + name + QLatin1Char('.') + day + QStringLiteral(".log");
    }
    // Brings the writer to a depth without leaving lines behind.
    void SetDepth(int depth)
    {
        const int32_t level = qdGeneralFunctions.DebugMode();
        // Level 0 writes nothing and leaves the depth alone, so the steps are taken at level -1,
        // which writes, and their lines are deleted afterwards.
        qdGeneralFunctions.SetDebugMode(-1);
        // Starts from depth 0 whatever earlier writes left.
        WriteDebug(QStringLiteral("reset"), 5, qdResetIndent);
        for (int i = 0; i < depth; ++i)
            WriteDebug(QStringLiteral("in"), 5, qdIndent);
        QFile::remove(DayFile());
        // Puts back the level the test chose, so only the measured write runs at it.
        qdGeneralFunctions.SetDebugMode(level);
    }
    QDateTime m_now = kClock;
};

// One filter row: process level, message level and indent action, depth before the write, whether
// a line appears, its indent and the depth after.
struct FilterCase
{
    const char* name;
    int32_t processLevel;
    int32_t messageLevel;
    int32_t indent;
    int startDepth;
    bool written;
    int lineIndentSteps; // indentation of the written line
    int depthAfter;
};

class DebugLogFilter : public DebugLogTest, public ::testing::WithParamInterface<FilterCase>
{ };

TEST_P(DebugLogFilter, WritesAndIndentsByTheTable)
{
    const FilterCase& c = GetParam();
    qdGeneralFunctions.SetDebugMode(c.processLevel);
    // SetDepth runs after the level is set, so it can restore that level once the depth is built.
    SetDepth(c.startDepth);
    ASSERT_EQ(DebugIndentDepth(), c.startDepth);
    WriteDebug(QStringLiteral("the message"), c.messageLevel, c.indent);
    const QStringList lines = Lines(DayFile());
    if (!c.written) {
        EXPECT_TRUE(lines.isEmpty()) << c.name;
    } else {
        ASSERT_EQ(lines.size(), 1) << c.name;
        // At level 10 and above two memory columns follow the time, each a blank then ten blanks
        // or digits.
        const QString memory = c.processLevel >= 10 ? QStringLiteral("( [ 0-9]{10}){2}") : QString();
        // Four blanks per step: for "indent after the line", depth 1 gives four blanks and depth 2
        // afterwards; for "outdent before the line", depth 2 drops to 1 first, so the line also
        // has four blanks.
        const QRegularExpression form(QStringLiteral("^13:05:09\\.45") + memory +
                                      QRegularExpression::escape(QString(4 * c.lineIndentSteps, QLatin1Char(' '))) +
                                      QStringLiteral(" the message$"));
        EXPECT_TRUE(form.match(lines[0]).hasMatch()) << c.name << ": " << lines[0].toStdString();
    }
    EXPECT_EQ(DebugIndentDepth(), c.depthAfter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DebugLogFilter,
    ::testing::Values(FilterCase{"level 0 writes nothing and keeps the depth", 0, 5, qdIndent, 0, false, 0, 0},
                      FilterCase{"level 5 writes normal messages", 5, 5, qdNone, 0, true, 0, 0},
                      FilterCase{"message level -1 counts as 5", 5, -1, qdNone, 0, true, 0, 0},
                      FilterCase{"level 5 skips detail", 5, 10, qdNone, 0, false, 0, 0},
                      FilterCase{"a skipped outdent keeps the depth", 5, 10, qdOutdent, 2, false, 0, 2},
                      FilterCase{"level -1 writes detail without memory columns", -1, 10, qdNone, 0, true, 0, 0},
                      FilterCase{"level 10 adds memory columns", 10, 10, qdNone, 0, true, 0, 0},
                      FilterCase{"indent after the line", 5, 5, qdIndent, 1, true, 1, 2},
                      FilterCase{"outdent before the line", 5, 5, qdOutdent, 2, true, 1, 1},
                      FilterCase{"outdent at depth 0 stays 0", 5, 5, qdOutdent, 0, true, 0, 0},
                      FilterCase{"reset before the line", 5, 5, qdResetIndent, 3, true, 0, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DebugLogTest, LibraryVariantHasNoHundredthsAndItsOwnFile)
{
    // The false third argument gives times without hundredths, and the file takes the name
    // QDFluvane3.
    SetModuleIdentity(QStringLiteral("QDFluvane3"), QStringLiteral("Fluvane"), false);
    qdGeneralFunctions.SetDebugMode(5);
    WriteDebug(QStringLiteral("PCMPlay(1):Open"), 5, qdNone);
    EXPECT_EQ(Lines(DayFile(QStringLiteral("QDFluvane3"))), QStringList{QStringLiteral("13:05:09 PCMPlay(1):Open")});
    // No file is made under the earlier module name.
    EXPECT_FALSE(QFile::exists(DayFile()));
}

TEST_F(DebugLogTest, LinesAfterMidnightGoToTheNewDaysFile)
{
    qdGeneralFunctions.SetDebugMode(5);
    // 23:59:59.990 prints as ".99" and 00:00:00.010 as ".01"; the day in each file name comes from
    // the time of its own line.
    m_now = QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59, 990), Qt::LocalTime);
    WriteDebug(QStringLiteral("before"));
    m_now = QDateTime(QDate(2026, 3, 5), QTime(0, 0, 0, 10), Qt::LocalTime);
    WriteDebug(QStringLiteral("after"));
    EXPECT_EQ(Lines(DayFile()), QStringList{QStringLiteral("23:59:59.99 before")});
    EXPECT_EQ(Lines(DayFile(QStringLiteral("VelmarNetMaster3"), QStringLiteral("20260305"))),
              QStringList{QStringLiteral("00:00:00.01 after")});
}

TEST_F(DebugLogTest, FolderFromTheStoreGetsItsFinalSlash)
{
    QTemporaryDir dir;
    // The stored folder "logs/deep" does not exist yet and has no final slash.
    const QString folder = dir.filePath(QStringLiteral("logs/deep"));
    ASSERT_TRUE(qdSettingsFunctions.WriteRegistryString(hkLocalMachine, QStringLiteral("SOFTWARE\\Quendra"),
                                                        QStringLiteral("DebugPath"), folder));
    qdGeneralFunctions.SetDebugMode(5);
    WriteDebug(QStringLiteral("stored folder"));
    // Reading the folder from the store leaves it in DebugPath with a slash added.
    EXPECT_EQ(qdGeneralFunctions.DebugPath(), folder + QLatin1Char('/'));
    EXPECT_EQ(Lines(folder + QStringLiteral("/VelmarNetMaster3.20260304.log")),
              QStringList{QStringLiteral("13:05:09.45 stored folder")});
    EXPECT_FALSE(QFile::exists(DayFile()));
}

TEST_F(DebugLogTest, WithoutAStoredFolderTheDefaultFolderIsUsed)
{
    qdGeneralFunctions.SetDebugMode(5);
    WriteDebug(QStringLiteral("default folder"));
    EXPECT_EQ(Lines(DayFile()), QStringList{QStringLiteral("13:05:09.45 default folder")});
    // The default folder is used without being copied into DebugPath.
    EXPECT_TRUE(qdGeneralFunctions.DebugPath().isEmpty());
}

// One row: the command line, the stored level, the level already set before InitDebugLevel runs,
// and the level it must end with.
struct InitCase
{
    const char* name;
    const char* commandLine;
    int32_t stored; // -99: nothing stored
    int32_t preset; // level before the call
    int32_t expected;
};

class InitDebugLevelTable : public DebugLogTest, public ::testing::WithParamInterface<InitCase>
{ };

TEST_P(InitDebugLevelTable, SettlesTheLevel)
{
    const InitCase& c = GetParam();
    SetCommandLine(QString::fromUtf8(c.commandLine));
    // A value is written only when the row stores one; SetUp already removed any earlier one.
    if (c.stored != -99)
        ASSERT_TRUE(qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, QStringLiteral("SOFTWARE\\Quendra"),
                                                          QStringLiteral("DebugMode"), c.stored));
    qdGeneralFunctions.SetDebugMode(c.preset);
    InitDebugLevel();
    EXPECT_EQ(qdGeneralFunctions.DebugMode(), c.expected) << c.name;
    // Clears the command line so later tests do not see this row's switches.
    SetCommandLine(QString());
}

// From the rows: /DEBUG alone, MAX or an unknown value give 10; NORMAL and MEDIUM give 5; NONE and
// OFF give 0 even over a stored level; without the switch the stored level is used. The switch
// counts only as a whole word outside quotes, and a non-zero level set before the call is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, InitDebugLevelTable,
    ::testing::Values(
        InitCase{"switch alone", "/DEBUG", -99, 0, 10}, InitCase{"MAX in small letters", "/debug=max", -99, 0, 10},
        InitCase{"NORMAL", "/Profile=Studio /DEBUG=NORMAL", -99, 0, 5},
        InitCase{"MEDIUM", "/DEBUG=medium /diag", -99, 0, 5}, InitCase{"NONE", "/DEBUG=NONE", 5, 0, 0},
        InitCase{"OFF wins over the store", "/DEBUG=OFF", 10, 0, 0},
        InitCase{"unknown value", "/DEBUG=LOUD", -99, 0, 10}, InitCase{"store without switch", "/diag", 5, 0, 5},
        InitCase{"nothing anywhere", "", -99, 0, 0}, InitCase{"another switch that starts alike", "/DEBUGGER", 5, 0, 5},
        InitCase{"switch inside another value", "/Profile=X/DEBUG", 5, 0, 5},
        InitCase{"a level set elsewhere stays", "/DEBUG=OFF", -99, 5, 5},
        InitCase{"value of the switch, not of a quoted text", "/Note=\"a /DEBUG=OFF b\" /DEBUG=MAX", -99, 0, 10},
        InitCase{"quoted value", "/DEBUG=\"normal\"", -99, 0, 5}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DebugLogTest, SecondInitLeavesTheLevel)
{
    SetCommandLine(QStringLiteral("/DEBUG=MAX"));
    qdGeneralFunctions.SetDebugMode(0);
    InitDebugLevel();
    SetCommandLine(QStringLiteral("/DEBUG=NORMAL"));
    InitDebugLevel();
    // The first call sets 10, and the second leaves a level that is already non-zero, as in the
    // preset row of the table.
    EXPECT_EQ(qdGeneralFunctions.DebugMode(), 10);
    SetCommandLine(QString());
}

TEST(MemoryUsage, CountersComeFromTheProcess)
{
    int32_t workingSet = -1, pageFile = -1;
    // Both counters come from the running process, so each must be above zero.
    GetMemoryUsage(workingSet, pageFile);
    EXPECT_GT(workingSet, 0);
    EXPECT_GT(pageFile, 0);
}

} // namespace

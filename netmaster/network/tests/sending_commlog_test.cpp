// Communication-log lines: the escaped file text, the screen line with its
// time, and the trimming of the log boxes' text.
#include "netmaster/network/protocol/CommLogLine.h"
#include "netmaster/network/protocol/CommLogText.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "netmaster/network/tests/interp_fakes.h"

#include <gtest/gtest.h>

namespace {

struct Logger
{
    RecordingLinks Links;
    NetworkMasterState State;
    RecordingSplits Splits;
    cNetworkMessenger Messenger{Links, State};
    int Changes = 0;

    Logger()
    {
        Messenger.SetSplits(&Splits);
        // 01:02:03.5 after midnight.
        Messenger.SetClock([] { return 3723.5; });
        Messenger.SetLogChangedHandler([this](const QString&) { ++Changes; });
    }
};

// Sets the process debug level for one test and puts it back.
struct DebugLevel
{
    int32_t Saved = qdGeneralFunctions.DebugMode();
    explicit DebugLevel(int32_t level) { qdGeneralFunctions.SetDebugMode(level); }
    ~DebugLevel() { qdGeneralFunctions.SetDebugMode(Saved); }
};

struct EscapeCase
{
    const char* Name;
    QString Raw;
    QString File;
    QString Screen;
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SendingCommLog : public ::testing::TestWithParam<EscapeCase>
{ };

TEST_P(SendingCommLog, FileGetsEscapesScreenGetsTheMessageAsItCame)
{
    const EscapeCase& c = GetParam();
    DebugLevel off(0);
    Logger log;
    log.Messenger.AddToCommLog(c.Raw);

    EXPECT_EQ(log.Splits.ComLogFile, QStringList{c.File});
    EXPECT_EQ(log.Messenger.NetworkLogText().Text(), QStringLiteral("01:02:03 ") + c.Screen);
    EXPECT_EQ(log.Messenger.MainLogText().Text(), QStringLiteral("01:02:03 ") + c.Screen);
    EXPECT_EQ(log.Changes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SendingCommLog,
    ::testing::Values(EscapeCase{"Plain", "PrcMsg:[F:Velmar]:LOG GO", "PrcMsg:[F:Velmar]:LOG GO",
                                 "PrcMsg:[F:Velmar]:LOG GO\r\n"},
                      EscapeCase{"EndingInCrLfGetsNoSecondLineEnd", "Msg-In:[F:Serial]AB\r\n",
                                 "Msg-In:[F:Serial]AB{0D}{0A}", "Msg-In:[F:Serial]AB\r\n"},
                      EscapeCase{"TabShownAsTabWrittenAsEscape", "a\tb", "a{09}b", "a\tb\r\n"},
                      EscapeCase{"LoneLineFeedAndEscapeCharacter", QStringLiteral("x\ny") + QChar(27), "x{0A}y{1B}",
                                 QStringLiteral("x\ny") + QChar(27) + "\r\n"},
                      EscapeCase{"BracesAndCommasUntouched", "SET X {0D},a", "SET X {0D},a", "SET X {0D},a\r\n"},
                      EscapeCase{"EmptyMessage", "", "", "\r\n"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.Name); });

TEST(SendingCommLogTime, SecondsWithHundredthsWhileDebugging)
{
    DebugLevel on(5);
    Logger log;
    log.Messenger.AddToCommLog(QStringLiteral("NewCon:[I:003]"));
    EXPECT_EQ(log.Messenger.NetworkLogText().Text(), QStringLiteral("1:02:03.50 NewCon:[I:003]\r\n"));
}

TEST(SendingCommLogTime, TimeOfDayIsNotRounded)
{
    EXPECT_EQ(CommLogLine::ScreenTime(86399.7, 0), QStringLiteral("23:59:59"));
    EXPECT_EQ(CommLogLine::ScreenTime(0.0, 0), QStringLiteral("00:00:00"));
}

TEST(SendingCommLogFile, WithoutSplitCollectionLinesStillReachTheBoxes)
{
    DebugLevel off(0);
    Logger log;
    log.Messenger.SetSplits(nullptr);
    log.Messenger.AddToCommLog(QStringLiteral("NetControl Granted: (Unknown)"));
    EXPECT_TRUE(log.Splits.ComLogFile.isEmpty());
    EXPECT_EQ(log.Messenger.MainLogText().Text(), QStringLiteral("01:02:03 NetControl Granted: (Unknown)\r\n"));
}

// --- Trimming of a log box ---------------------------------------------------

QString Lines(int count, int width, QChar fill)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString(width - 2, fill) + QStringLiteral("\r\n");
    return text;
}

TEST(SendingCommLogTrim, OverLimitDropsFirst999AndTheRestOfThatLine)
{
    // A first line of 1500 characters, 185 lines of 100, one more character:
    // 20001 in all.
    const QString rest = Lines(185, 100, QLatin1Char('y')) + QStringLiteral("z");
    CommLogText box;
    box.SetText(Lines(1, 1500, QLatin1Char('x')) + rest);
    ASSERT_EQ(box.Text().size(), 20001);

    box.Append(QStringLiteral("new\r\n"));
    EXPECT_EQ(box.Text(), rest + QStringLiteral("new\r\n"));
}

TEST(SendingCommLogTrim, AtTheLimitNothingIsDropped)
{
    CommLogText box;
    const QString full = Lines(200, 100, QLatin1Char('y'));
    box.SetText(full);
    ASSERT_EQ(box.Text().size(), 20000);
    box.Append(QStringLiteral("new\r\n"));
    EXPECT_EQ(box.Text(), full + QStringLiteral("new\r\n"));
}

TEST(SendingCommLogTrim, WithoutALineEndOnlyTheFirst999Go)
{
    CommLogText box;
    box.SetText(QString(20500, QLatin1Char('q')));
    box.Append(QStringLiteral("new\r\n"));
    EXPECT_EQ(box.Text(), QString(20500 - 999, QLatin1Char('q')) + QStringLiteral("new\r\n"));
}

TEST(SendingCommLogTrim, LineEndInsideTheFirst999IsNotTheOneUsed)
{
    // The CR LF at 10 lies in the dropped part; the next one, after the 999, ends the cut.
    CommLogText box;
    const QString head = QString(10, 'a') + "\r\n" + QString(1200, 'b') + "\r\n";
    const QString tail = Lines(190, 100, QLatin1Char('c'));
    box.SetText(head + tail);
    box.Append(QStringLiteral("new\r\n"));
    EXPECT_EQ(box.Text(), tail + QStringLiteral("new\r\n"));
}

} // namespace

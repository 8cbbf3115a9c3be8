// Communication-log lines: the escaped file text, the screen line with its
// time, the lines of one event written after its sends, and the trimming of
// the log boxes' text.
#include "netmaster/contracts/EventBatch.h"
#include "netmaster/network/protocol/CommLogLine.h"
#include "netmaster/network/protocol/CommLogText.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "netmaster/network/tests/interp_fakes.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Holds the fakes and a messenger wired to them. Links and State are declared before Messenger, so
// they are already built when Messenger's initializer takes them by reference.
struct Logger
{
    RecordingLinks Links;
    NetworkMasterState State;
    RecordingSplits Splits;
    cNetworkMessenger Messenger{Links, State};
    // Counts calls to the log-changed handler. Each AddToCommLog is expected to raise it exactly
    // once.
    int Changes = 0;

    Logger()
    {
        Messenger.SetSplits(&Splits);
        // 01:02:03.5 after midnight.
        Messenger.SetClock([] { return 3723.5; });
        // 3723.5 s splits into 1 h, 2 min and 3.5 s. That gives "01:02:03" in the short time
        // format and "1:02:03.50" with debugging on.
        Messenger.SetLogChangedHandler([this](const QString&) { ++Changes; });
    }
};

// Sets the process debug level for one test and puts it back.
struct DebugLevel
{
    // Saved is initialized before the constructor body runs, so the level in force is captured
    // before SetDebugMode replaces it. The destructor then restores it even if an expectation
    // fails.
    int32_t Saved = qdGeneralFunctions.DebugMode();
    explicit DebugLevel(int32_t level) { qdGeneralFunctions.SetDebugMode(level); }
    ~DebugLevel() { qdGeneralFunctions.SetDebugMode(Saved); }
};

// Raw is the message handed to AddToCommLog. File is the single line expected in the file. Screen
// is the box text expected after the "01:02:03 " time.
struct EscapeCase
{
    const char* Name;
    QString Raw;
    QString File;
    QString Screen;
};

// Gives googletest the case name to print, so failures do not dump the QString fields.
void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SendingCommLog : public ::testing::TestWithParam<EscapeCase>
{ };

// With debugging off, the box line starts with the time and no hundredths. The file line has
// control and separator characters written as {XX} escapes of their UTF-8 bytes. The box keeps
// them raw and adds CR LF only when the message does not already end with one.
TEST_P(SendingCommLog, FileGetsEscapesScreenGetsTheMessageAsItCame)
{
    const EscapeCase& c = GetParam();
    // Debug level 0 selects the short "hh:mm:ss" prefix.
    DebugLevel off(0);
    Logger log;
    log.Messenger.AddToCommLog(c.Raw);

    // Exactly one file line per message, even when the message holds line feeds.
    EXPECT_EQ(log.Splits.ComLogFile, QStringList{c.File});
    EXPECT_EQ(log.Messenger.NetworkLogText().Text(), QStringLiteral("01:02:03 ") + c.Screen);
    EXPECT_EQ(log.Messenger.MainLogText().Text(), QStringLiteral("01:02:03 ") + c.Screen);
    // Both boxes are updated, yet the change handler runs once.
    EXPECT_EQ(log.Changes, 1);
}

// The name lambda makes each Name part of the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Lines, SendingCommLog,
    ::testing::Values(
        EscapeCase{"Plain", "PrcMsg:[F:Velmar]:LOG GO", "PrcMsg:[F:Velmar]:LOG GO", "PrcMsg:[F:Velmar]:LOG GO\r\n"},
        EscapeCase{"EndingInCrLfGetsNoSecondLineEnd", "Msg-In:[F:Serial]AB\r\n", "Msg-In:[F:Serial]AB{0D}{0A}",
                   "Msg-In:[F:Serial]AB\r\n"},
        EscapeCase{"TabShownAsTabWrittenAsEscape", "a\tb", "a{09}b", "a\tb\r\n"},
        EscapeCase{"LoneLineFeedAndEscapeCharacter", QStringLiteral("x\ny") + QChar(27), "x{0A}y{1B}",
                   QStringLiteral("x\ny") + QChar(27) + "\r\n"},
        EscapeCase{"BracesAndCommasUntouched", "SET X {0D},a", "SET X {0D},a", "SET X {0D},a\r\n"},
        EscapeCase{"EmptyMessage", "", "", "\r\n"},
        EscapeCase{"NulBelDelAndC1", QStringLiteral("a") + QChar(0) + QChar(7) + QChar(127) + QChar(0x9B) + "b",
                   "a{00}{07}{7F}{C2}{9B}b",
                   QStringLiteral("a") + QChar(0) + QChar(7) + QChar(127) + QChar(0x9B) + "b\r\n"},
        EscapeCase{"NextLineAndSeparators", QStringLiteral("a") + QChar(0x85) + QChar(0x2028) + QChar(0x2029),
                   "a{C2}{85}{E2}{80}{A8}{E2}{80}{A9}",
                   QStringLiteral("a") + QChar(0x85) + QChar(0x2028) + QChar(0x2029) + "\r\n"},
        EscapeCase{"BidiOverridesAndIsolates", QStringLiteral("x") + QChar(0x202E) + QChar(0x2066) + "y",
                   "x{E2}{80}{AE}{E2}{81}{A6}y", QStringLiteral("x") + QChar(0x202E) + QChar(0x2066) + "y\r\n"},
        EscapeCase{"OtherTextKept", QStringLiteral("Zo\u00EB \u2013 caf\u00E9 \U0001F600"),
                   QStringLiteral("Zo\u00EB \u2013 caf\u00E9 \U0001F600"),
                   QStringLiteral("Zo\u00EB \u2013 caf\u00E9 \U0001F600\r\n")}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.Name); });

// At debug level 5 the hour is not zero-padded and seconds carry two decimals: 3723.5 becomes
// "1:02:03.50".
TEST(SendingCommLogTime, SecondsWithHundredthsWhileDebugging)
{
    DebugLevel on(5);
    Logger log;
    log.Messenger.AddToCommLog(QStringLiteral("NewCon:[I:003]"));
    EXPECT_EQ(log.Messenger.NetworkLogText().Text(), QStringLiteral("1:02:03.50 NewCon:[I:003]\r\n"));
}

// The time is truncated. Rounding 86399.7 would reach 24:00:00, but "23:59:59" is expected. Zero
// gives "00:00:00".
TEST(SendingCommLogTime, TimeOfDayIsNotRounded)
{
    EXPECT_EQ(CommLogLine::ScreenTime(86399.7, 0), QStringLiteral("23:59:59"));
    EXPECT_EQ(CommLogLine::ScreenTime(0.0, 0), QStringLiteral("00:00:00"));
}

// Detaching the split collection stops file writes, yet the line still reaches the boxes with its
// time.
TEST(SendingCommLogFile, WithoutSplitCollectionLinesStillReachTheBoxes)
{
    DebugLevel off(0);
    Logger log;
    log.Messenger.SetSplits(nullptr);
    log.Messenger.AddToCommLog(QStringLiteral("NetControl Granted: (Unknown)"));
    EXPECT_TRUE(log.Splits.ComLogFile.isEmpty());
    EXPECT_EQ(log.Messenger.MainLogText().Text(), QStringLiteral("01:02:03 NetControl Granted: (Unknown)\r\n"));
}

// --- Lines of one event ------------------------------------------------------

// The sends, the lines written to the file and the lines given to the log
// boxes, in the one order they happened.
struct OrderedLinks : RecordingLinks
{
    // Points at the EventLog's shared list. It must be set before the first send, since it is
    // dereferenced unchecked.
    QStringList* Order = nullptr;
    // Forwards to the base first, so Sends is still filled, then records "send <destination>
    // <data>" in arrival order.
    void CommSend(const QString& data, int32_t destination, int32_t exceptReference) override
    {
        RecordingLinks::CommSend(data, destination, exceptReference);
        *Order << QStringLiteral("send %1 ").arg(destination) + data;
    }
    // Control-server sends are recorded with destination -1, the same number the on-air
    // destination uses in the cases.
    void ControlServerSend(const QString& message) override
    {
        RecordingLinks::ControlServerSend(message);
        *Order << QStringLiteral("send -1 ") + message;
    }
};

struct OrderedSplits : RecordingSplits
{
    QStringList* Order = nullptr;
    // Records each file line as "file <line>" in the shared order, after the base keeps it in
    // ComLogFile.
    void WriteToComLogFile(const QString& line) override
    {
        RecordingSplits::WriteToComLogFile(line);
        *Order << QStringLiteral("file ") + line;
    }
};

// One Order list is shared by the links, the splits and the log-changed handler. A test can
// therefore check how sends, file writes and box updates interleave.
struct EventLog
{
    QStringList Order;
    OrderedLinks Links;
    NetworkMasterState State;
    OrderedSplits Splits;
    // Held by pointer so the messenger can be built after the fakes are configured, and destroyed
    // in the middle of an event by one test.
    std::unique_ptr<cNetworkMessenger> Messenger;

    EventLog()
    {
        Links.Order = &Order;
        Splits.Order = &Order;
        // The remote target supplies the tags for destinations 1 and 2, with "(CM)" and "(NM)"
        // appended.
        Links.RemoteTarget = QStringLiteral("10.1.1.1:6931");
        // Connection 3 has a name, 4 has none yet.
        State.GrowTo(4);
        State.Slot(3)->RemoteName = QStringLiteral("10.0.0.3");
        Messenger = std::make_unique<cNetworkMessenger>(Links, State);
        Messenger->SetSplits(&Splits);
        Messenger->SetClock([] { return 3723.5; });
        // Each line given to the boxes is recorded with a "box " prefix.
        Messenger->SetLogChangedHandler([this](const QString& line) { Order << QStringLiteral("box ") + line; });
    }
    // What names the tags changes.
    void RenameEverything()
    {
        // Changes every value a tag is taken from, so a held line can be shown to keep the tag
        // computed at send time.
        Links.RemoteTarget = QStringLiteral("10.9.9.9:1");
        State.Slot(3)->RemoteName = QStringLiteral("renamed");
        State.Slot(4)->RemoteName = QStringLiteral("named later");
    }
};

struct SentLineCase
{
    const char* Name;
    // 0 means all connections and 1 and 2 use the remote target. Higher numbers are connection
    // slots, and -1 is on-air playout, whose send carries no CR LF.
    int32_t Destination;
    QString Message;
    QString Sent; // as the links get it
    QString File; // the line in the file
    QString Box;  // the line in the log boxes
};

void PrintTo(const SentLineCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SendingCommLogEvent : public ::testing::TestWithParam<SentLineCase>
{
protected:
    // A fixture member, so level 0 holds from before the test body until after it and box lines
    // get the "01:02:03 " prefix.
    DebugLevel m_Off{0};
};

TEST_P(SendingCommLogEvent, InsideAnEventTheSendLeavesFirstAndItsLineKeepsTheTagOfTheSend)
{
    const SentLineCase& c = GetParam();
    EventLog log;
    {
        EventBatch::Scope event;
        log.Messenger->SendMessageToNetwork(c.Message, c.Destination, true);
        // A handshake or a new link later in the same event.
        log.RenameEverything();
        // While the scope is open only the send has happened.
        EXPECT_EQ(log.Order, QStringList{c.Sent}) << "only the send before the event ends";
        EXPECT_TRUE(log.Messenger->NetworkLogText().Text().isEmpty());
    }
    // Leaving the scope wrote the held line: file first, then box.
    EXPECT_EQ(log.Order, (QStringList{c.Sent, QStringLiteral("file ") + c.File, QStringLiteral("box ") + c.Box}));
    EXPECT_EQ(log.Messenger->NetworkLogText().Text(), c.Box);
    EXPECT_EQ(log.Messenger->MainLogText().Text(), c.Box);
}

// Outside an event the file and box lines come before the send itself.
TEST_P(SendingCommLogEvent, OutsideAnEventTheLineIsWrittenAtTheSend)
{
    const SentLineCase& c = GetParam();
    EventLog log;
    log.Messenger->SendMessageToNetwork(c.Message, c.Destination, true);
    EXPECT_EQ(log.Order, (QStringList{QStringLiteral("file ") + c.File, QStringLiteral("box ") + c.Box, c.Sent}));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, SendingCommLogEvent,
    ::testing::Values(SentLineCase{"All", 0, "LOG GO", "send 0 LOG GO\r\n", "MsgOut:[T:All]:LOG GO",
                                   "01:02:03 MsgOut:[T:All]:LOG GO\r\n"},
                      SentLineCase{"SerialPort", 1, "LOG GO", "send 1 LOG GO\r\n",
                                   "MsgOut:[T:10.1.1.1:6931(CM)]:LOG GO",
                                   "01:02:03 MsgOut:[T:10.1.1.1:6931(CM)]:LOG GO\r\n"},
                      SentLineCase{"MasterLink", 2, "LOG PLAYCOMPLETE 2026-12-14T10:00:00",
                                   "send 2 LOG PLAYCOMPLETE 2026-12-14T10:00:00\r\n",
                                   "MsgOut:[T:10.1.1.1:6931(NM)]:LOG PLAYCOMPLETE 2026-12-14T10:00:00",
                                   "01:02:03 MsgOut:[T:10.1.1.1:6931(NM)]:LOG PLAYCOMPLETE 2026-12-14T10:00:00\r\n"},
                      SentLineCase{"NamedConnection", 3, "LOG GO", "send 3 LOG GO\r\n", "MsgOut:[T:10.0.0.3]:LOG GO",
                                   "01:02:03 MsgOut:[T:10.0.0.3]:LOG GO\r\n"},
                      SentLineCase{"ConnectionWithoutName", 4, "LOG GO", "send 4 LOG GO\r\n", "MsgOut:[T:004]:LOG GO",
                                   "01:02:03 MsgOut:[T:004]:LOG GO\r\n"},
                      SentLineCase{"OnAirPlayout", -1, "GET LOG CURRENTITEMS", "send -1 GET LOG CURRENTITEMS",
                                   "MsgOut:[T:Velmar]:GET LOG CURRENTITEMS",
                                   "01:02:03 MsgOut:[T:Velmar]:GET LOG CURRENTITEMS\r\n"},
                      SentLineCase{"EscapedInTheFileOnly", 3, "SET X a\tb", "send 3 SET X a\tb\r\n",
                                   "MsgOut:[T:10.0.0.3]:SET X a{09}b", "01:02:03 MsgOut:[T:10.0.0.3]:SET X a\tb\r\n"}),
    [](const ::testing::TestParamInfo<SentLineCase>& info) { return std::string(info.param.Name); });

// Lines stay held until the outermost scope ends; closing the inner one writes nothing. The send
// to 4 with logging off adds no line, and the held lines come out in the order they were asked
// for.
TEST(SendingCommLogEventOrder, AFanOutLeavesWholeThenEveryLineOfTheEventInTheOrderAskedFor)
{
    DebugLevel off(0);
    EventLog log;
    {
        EventBatch::Scope event;
        log.Messenger->AddToCommLog(QStringLiteral("PrcMsg:[F:10.1.1.1]:LOG GO"));
        {
            // A handler inside the event opens a scope of its own.
            EventBatch::Scope inner;
            log.Messenger->SendMessageToNetwork(QStringLiteral("LOG GO"), 3, true);
            log.Messenger->SendMessageToNetwork(QStringLiteral("LOG GO"), 4, false);
        }
        log.Messenger->SendMessageToNetwork(QStringLiteral("LOG GO"), 0, true);
        // All three sends have gone out while every log line is still held.
        EXPECT_EQ(log.Order, (QStringList{"send 3 LOG GO\r\n", "send 4 LOG GO\r\n", "send 0 LOG GO\r\n"}));
    }
    EXPECT_EQ(log.Order,
              (QStringList{"send 3 LOG GO\r\n", "send 4 LOG GO\r\n", "send 0 LOG GO\r\n",
                           "file PrcMsg:[F:10.1.1.1]:LOG GO", "box 01:02:03 PrcMsg:[F:10.1.1.1]:LOG GO\r\n",
                           "file MsgOut:[T:10.0.0.3]:LOG GO", "box 01:02:03 MsgOut:[T:10.0.0.3]:LOG GO\r\n",
                           "file MsgOut:[T:All]:LOG GO", "box 01:02:03 MsgOut:[T:All]:LOG GO\r\n"}));
    EXPECT_EQ(log.Messenger->MainLogText().Text(),
              "01:02:03 PrcMsg:[F:10.1.1.1]:LOG GO\r\n01:02:03 MsgOut:[T:10.0.0.3]:LOG GO\r\n"
              "01:02:03 MsgOut:[T:All]:LOG GO\r\n");

    // The next event starts with nothing held.
    log.Order.clear();
    {
        // A fresh event shows the flush emptied the held list: only this event's line follows its
        // send.
        EventBatch::Scope event;
        log.Messenger->SendMessageToNetwork(QStringLiteral("?"), 3, true);
    }
    EXPECT_EQ(log.Order,
              (QStringList{"send 3 ?\r\n", "file MsgOut:[T:10.0.0.3]:?", "box 01:02:03 MsgOut:[T:10.0.0.3]:?\r\n"}));
}

// Detaching the collection inside an event writes the held line to it at once. After that, lines
// are not held and go straight to the boxes, with no file write.
TEST(SendingCommLogEventOrder, WithoutACollectionLinesAreNotHeldAndThoseHeldBeforeGoToTheCollection)
{
    DebugLevel off(0);
    EventLog log;
    {
        EventBatch::Scope event;
        log.Messenger->SendMessageToNetwork(QStringLiteral("LOG GO"), 3, true);
        // Shut-down releases the collection inside the event.
        log.Messenger->SetSplits(nullptr);
        EXPECT_EQ(log.Order,
                  (QStringList{"send 3 LOG GO\r\n", "file MsgOut:[T:10.0.0.3]:LOG GO",
                               "box 01:02:03 MsgOut:[T:10.0.0.3]:LOG GO\r\n"}));
        log.Order.clear();
        // Goes to the debug log and the boxes at once, as outside an event.
        log.Messenger->AddToCommLog(QStringLiteral("NetControl Ended: (Unknown)"));
        // No file entry, because there is no collection.
        EXPECT_EQ(log.Order, QStringList{"box 01:02:03 NetControl Ended: (Unknown)\r\n"});
    }
    // Closing the scope adds nothing, since nothing was held.
    EXPECT_EQ(log.Order, QStringList{"box 01:02:03 NetControl Ended: (Unknown)\r\n"});
    // The held line reached the collection that was attached when it was held.
    EXPECT_EQ(log.Splits.ComLogFile, QStringList{"MsgOut:[T:10.0.0.3]:LOG GO"});
}

// Destroying the messenger inside an event writes its held lines to the file only; no box entries
// appear.
TEST(SendingCommLogEventOrder, AMessengerGoneInsideTheEventHasWrittenItsLines)
{
    DebugLevel off(0);
    EventLog log;
    {
        EventBatch::Scope event;
        log.Messenger->SendMessageToNetwork(QStringLiteral("LOG DUMP"), 3, true);
        log.Messenger->AddToCommLog(QStringLiteral("NetControl Ended: (Unknown)"));
        log.Messenger.reset();
        // To the file; the boxes' window may be going away with it.
        EXPECT_EQ(log.Order,
                  (QStringList{"send 3 LOG DUMP\r\n", "file MsgOut:[T:10.0.0.3]:LOG DUMP",
                               "file NetControl Ended: (Unknown)"}));
    }
    // Both held lines were written to the file.
    EXPECT_EQ(log.Splits.ComLogFile.size(), 2);
}

// --- Trimming of a log box ---------------------------------------------------

QString Lines(int count, int width, QChar fill)
{
    // Each line is exactly width characters, the fill plus CR LF. So Lines(200, 100) is 20000
    // characters.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString(width - 2, fill) + QStringLiteral("\r\n");
    return text;
}

// 1500 + 185 × 100 + 1 = 20001. The append drops the first 999 characters and then up to the CR LF
// at 1498–1499, so the whole first line goes.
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

// With 20000 held nothing is dropped, though the appended text takes the box past 20000.
TEST(SendingCommLogTrim, AtTheLimitNothingIsDropped)
{
    CommLogText box;
    const QString full = Lines(200, 100, QLatin1Char('y'));
    box.SetText(full);
    ASSERT_EQ(box.Text().size(), 20000);
    box.Append(QStringLiteral("new\r\n"));
    EXPECT_EQ(box.Text(), full + QStringLiteral("new\r\n"));
}

// With no CR LF to find, only the first 999 characters go: 20500 − 999 = 19501.
TEST(SendingCommLogTrim, WithoutALineEndOnlyTheFirst999Go)
{
    CommLogText box;
    box.SetText(QString(20500, QLatin1Char('q')));
    box.Append(QStringLiteral("new\r\n"));
    EXPECT_EQ(box.Text(), QString(20500 - 999, QLatin1Char('q')) + QStringLiteral("new\r\n"));
}

// The head is 10 + 2 + 1200 + 2 = 1214 characters. The search for CR LF starts after the first
// 999, so the one ending the head at 1212 is used and the whole head goes.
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

// The raw message is 6000 characters; each BEL is written as the four characters "{07}".
TEST(SendingCommLogBound, LongLineIsCutWithItsTrueLength)
{
    // Escapes make the written text longer than the message: the cut counts the written text.
    const QString raw = QString(3000, QLatin1Char('a')) + QString(3000, QChar(7));
    const QString file = CommLogLine::FileText(raw);
    // The suffix reports 6000, the length of the message as given.
    EXPECT_TRUE(file.endsWith(QStringLiteral(" [cut: 6000 characters in all]"))) << file.right(60).toStdString();
    // The kept text plus its suffix stays within MaxLineChars plus 40.
    EXPECT_LE(file.size(), CommLogLine::MaxLineChars + 40);
    // Never inside an escape.
    const QString kept = file.left(file.indexOf(QStringLiteral(" [cut:")));
    // The kept text ends on a complete escape.
    EXPECT_TRUE(kept.endsWith(QStringLiteral("{07}")));

    const QString shortLine = QStringLiteral("LOG GO");
    // A line needing no escape or cut is returned unchanged.
    EXPECT_EQ(CommLogLine::FileText(shortLine), shortLine);
}

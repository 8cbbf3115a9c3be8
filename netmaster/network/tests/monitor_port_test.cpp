// The monitor port's receive side, status line and "CONNECT" target check.
#include "common/testsupport/DebugLogCapture.h"
#include "netmaster/network/serial/MonitorElementParser.h"
#include "netmaster/network/serial/MonitorStatusLine.h"
#include "netmaster/network/serial/SerialConnectTarget.h"

#include <gtest/gtest.h>

namespace {

// Feeds every piece to the same parser, so an element split across pieces is joined. Each element
// becomes cmd|host|port, with an empty slot for a missing attribute.
QStringList FeedAll(MonitorElementParser& parser, const QStringList& pieces)
{
    QStringList found;
    for (const QString& piece : pieces) {
        for (const MonitorElement& e : parser.Feed(piece))
            found << e.Cmd + QLatin1Char('|') + e.Host + QLatin1Char('|') + e.Port;
    }
    return found;
}

} // namespace

// Each row starts a fresh parser. The rows show that only elements named Control count, in any
// case, while Slave and Controller are skipped. Text outside elements is dropped, and a < inside
// an open element drops the open one. A backspace deletes the character before it, and an
// unfinished element stays in Pending.
TEST(MonitorElementParser, Cases)
{
    struct Row
    {
        const char* name;
        QStringList pieces;
        QStringList elements; // "cmd|host|port"
        const char* pending;
    };
    // Here cmd is quoted while host and port are not; both forms parse.
    const QString connect = QStringLiteral("<Control cmd=\"CONNECT\" host=10.0.0.7 port=5100 />");
    const Row rows[] = {
        {"OneElement", {connect}, {"CONNECT|10.0.0.7|5100"}, ""},
        {"TrailingLineEndIsNoObstacle",
         {connect + "\r\n", "<Control cmd=\"STATUS?\" />\r\n"},
         {"CONNECT|10.0.0.7|5100", "STATUS?||"},
         ""},
        {"HalvesJoin", {"<Control cmd=\"CONN", "ECT\" host=h port=1 /", ">"}, {"CONNECT|h|1"}, ""},
        {"JunkBetweenElementsIsDropped",
         {"hello\r\n" + connect + "xx\x01<Control cmd=A />"},
         {"CONNECT|10.0.0.7|5100", "A||"},
         ""},
        {"OtherElementsAreNotControl", {"<Slave status=OK /><Controller cmd=X /><control cmd=Y/>"}, {"Y||"}, ""},
        {"AnElementCutShortByAnotherIsDropped", {"<Control cmd=LOST <Control cmd=B />"}, {"B||"}, ""},
        {"MissingEndWaits", {"<Control cmd=C host="}, {}, "<Control cmd=C host="},
        {"BackspaceDeletesTheCharacterBefore", {"<Control cmd=Ax\b />"}, {"A||"}, ""},
        {"TwoInOnePiece", {"<Control cmd=A /><Control cmd=B />"}, {"A||", "B||"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MonitorElementParser parser;
        EXPECT_EQ(FeedAll(parser, row.pieces), row.elements);
        // Pending is checked after all pieces, so it must hold exactly the unfinished tail, or be
        // empty.
        EXPECT_EQ(parser.Pending(), QString::fromLatin1(row.pending));
    }
}

TEST(MonitorElementParser, OversizedElementIsDroppedWithOneLogLineAndThePortGoesOn)
{
    DebugLogCapture log;
    MonitorElementParser parser;
    // The text after the opening is three times the maximum, so the element overflows well before
    // it ends.
    const QString huge = QStringLiteral("<Control cmd=X ") + QString(3 * MonitorElementParser::MaxElementLength, 'a');
    // Sent in many pieces, as a flood would arrive.
    for (qsizetype i = 0; i < huge.size(); i += 1000)
        EXPECT_TRUE(parser.Feed(huge.mid(i, 1000)).empty());
    // While discarding, the parser keeps at most MaxElementLength characters, however much
    // arrives.
    EXPECT_LE(parser.Pending().size(), MonitorElementParser::MaxElementLength);
    // The rest of the dropped element, up to />, yields nothing, and the parser then reads the
    // next element normally.
    EXPECT_EQ(FeedAll(parser, {QStringLiteral(" tail />"), QStringLiteral("<Control cmd=NEXT />")}),
              QStringList{QStringLiteral("NEXT||")});
    // The whole flood produces exactly one log line, although the text came in many pieces.
    EXPECT_EQ(log.Text().count(QStringLiteral("Monitor port: an element longer than")), 1);

    // An oversized element whose end never comes is given up at the next "<".
    EXPECT_TRUE(parser.Feed(huge).empty());
    EXPECT_EQ(FeedAll(parser, {QStringLiteral("<Control cmd=AFTER />")}), QStringList{QStringLiteral("AFTER||")});
}

// Of the first arguments tested, 3 alone fills host and port from a host:port text. A host without
// a colon gets an empty quoted port, and 0 or 2 leave both empty.
TEST(MonitorStatusLine, HostAndPortOnlyUnderSerialControl)
{
    EXPECT_EQ(MonitorStatusLine(3, QStringLiteral("10.0.0.7:5100")),
              QStringLiteral("<Slave status=OK host=10.0.0.7 port=5100 />"));
    EXPECT_EQ(MonitorStatusLine(3, QStringLiteral("studio")),
              QStringLiteral("<Slave status=OK host=studio port=\"\" />"));
    EXPECT_EQ(MonitorStatusLine(0, QStringLiteral("10.0.0.7:5100")),
              QStringLiteral("<Slave status=OK host=\"\" port=\"\" />"));
    EXPECT_EQ(MonitorStatusLine(2, QString()), QStringLiteral("<Slave status=OK host=\"\" port=\"\" />"));
}

// The host is trimmed and the port's leading zeros are dropped. Ports outside 1 to 65535, or with
// letters, are refused. A target naming this computer on one of its own ports is refused, whether
// by loopback, own address or computer name in any case, while loopback on another port passes. A
// non-empty allow list admits only exactly listed addresses, and IPv6 hosts come back in brackets.
TEST(SerialConnectTarget, SameChecksAsTheOtherLinks)
{
    SerialConnectFacts facts;
    facts.ComputerName = QStringLiteral("STUDIOPC");
    facts.OwnAddresses = {QStringLiteral("192.168.1.20")};
    facts.OwnPorts = {6931, 7001};
    struct Row
    {
        const char* host;
        const char* port;
        QStringList allowed;
        const char* target; // empty: refused
    };
    const Row rows[] = {
        {"10.0.0.7", "5100", {}, "10.0.0.7:5100"},
        {" remote ", "05100", {}, "remote:5100"},
        {"", "5100", {}, ""},
        {"10.0.0.7", "", {}, ""},
        {"10.0.0.7", "0", {}, ""},
        {"10.0.0.7", "65536", {}, ""},
        {"10.0.0.7", "12ab", {}, ""},
        {"127.0.0.1", "6931", {}, ""},
        {"localhost", "7001", {}, ""},
        {"192.168.1.20", "6931", {}, ""},
        {"studiopc", "7001", {}, ""},
        {"127.0.0.1", "5100", {}, "127.0.0.1:5100"},
        {"10.0.0.7", "5100", {"10.0.0.7", "10.0.0.8"}, "10.0.0.7:5100"},
        {"10.0.0.9", "5100", {"10.0.0.7", "10.0.0.8"}, ""},
        {"remote", "5100", {"10.0.0.7"}, ""},
        {"::1", "5100", {}, "[::1]:5100"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.host) + ":" + row.port);
        facts.AllowedPeerAddresses = row.allowed;
        QString reason;
        const QString target =
            CheckSerialConnectTarget(QString::fromLatin1(row.host), QString::fromLatin1(row.port), facts, &reason);
        EXPECT_EQ(target, QString::fromLatin1(row.target));
        // A reason is given exactly when the target is refused, that is, when it is empty.
        EXPECT_EQ(reason.isEmpty(), !target.isEmpty());
    }
}

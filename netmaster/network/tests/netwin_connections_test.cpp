// The connection table and its events: numbering, the handshake both ways,
// splits added and removed, cutting received data into lines, "+FAIL "
// answers, history, the control server's events and its status text.
#include "netmaster/network/links/cConnections.h"
#include "netmaster/network/tests/netwin_fakes.h"

#include <gtest/gtest.h>

namespace {

// The first accepted connection gets reference 3; later tests show -1 for the control server and 2
// for the link to the master. The log tags it with a three-digit reference ("I:003"), and a
// connection with an empty remote name is tagged "F:003" in interpreted lines.
TEST(NetwinConnections, AcceptNumbersFromThreeAndSendsTheHandshake)
{
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(1, QString());

    EXPECT_EQ(net.State.HighestReference(), 3);
    const QStringList sent = net.SentTo(3);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first(),
              QStringLiteral("+Connected AppName=\"VelmarNetMaster3\" Version=\"2.5.7\" GUID=\"") + kOwnGuid +
                  QStringLiteral("\"\r\n"));
    EXPECT_TRUE(net.Splits.ComLogFile.contains(QStringLiteral("NewCon:[I:003]")));
    // The new connection learns this network master's own master.
    EXPECT_TRUE(sent.last().startsWith(QLatin1String("SET SYS NM,2")));
    // A connection without a name is tagged by its reference.
    net.Connections.DataReceived(QStringLiteral("HELLO\r\n"), 3);
    EXPECT_TRUE(net.Interpreted().contains(QStringLiteral("PrcMsg:[F:003]:HELLO")));
}

// --- cutting received data into lines -----------------------------------------

struct FramingCase
{
    // Data chunks, each passed to its own DataReceived call.
    const char* Name;
    std::vector<const char*> Pieces;
    std::vector<const char*> Lines; // what reaches the interpreter
    // The unfinished tail expected in ReceiveBuffer afterwards.
    const char* Pending;            // what waits in the receive buffer
};

class NetwinFraming : public ::testing::TestWithParam<FramingCase>
{ };

TEST_P(NetwinFraming, PiecesBecomeLines)
{
    const FramingCase& c = GetParam();
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.7"));
    for (const char* piece : c.Pieces)
        net.Connections.DataReceived(QString::fromUtf8(piece), 3);

    QStringList expected;
    for (const char* line : c.Lines)
        expected << QStringLiteral("PrcMsg:[F:10.0.0.7]:") + QString::fromUtf8(line);
    EXPECT_EQ(net.Interpreted(), expected);
    EXPECT_EQ(net.Connections.GetConnectionInfo(3).ReceiveBuffer, QString::fromUtf8(c.Pending));
}

// A backspace removes the character before it: "A","B","\b","C","\r" gives "AC". A backspace with
// nothing before it is dropped, and a lone CR ends a line. Unlike the control server, an empty
// line here is passed on as a message.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetwinFraming,
    ::testing::Values(
        FramingCase{"SplitAcrossPieces", {"LOG G", "O\r\nGET SPLITS COUNT", "\n"}, {"LOG GO", "GET SPLITS COUNT"}, ""},
        FramingCase{"Backspace", {"A", "B", "\b", "C", "\r"}, {"AC"}, ""},
        FramingCase{"BackspaceAtStartDroppedAlone", {"\bAB\r"}, {"AB"}, ""},
        // One CR LF split between two reads is one line end: no empty line.
        FramingCase{"CrLfAcrossReads", {"LOG GO\r", "\nLOG CUE\r\n"}, {"LOG GO", "LOG CUE"}, ""},
        FramingCase{"EmptyLineIsAMessage", {"LOG GO\r\n\r\n"}, {"LOG GO", ""}, ""},
        FramingCase{"TextWaits", {"LOG GO\r\nLOG CU"}, {"LOG GO"}, "LOG CU"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Sends are cleared so only answers to this data are compared. The one "+FAIL " has a trailing
// blank and no text.
TEST(NetwinConnections, UnhandledLineIsAnsweredFail)
{
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.7"));
    net.Links.Sends.clear();
    net.Connections.DataReceived(QStringLiteral("\r\nNOSUCH THING\r\n"), 3);

    // The unknown word is relayed to the other connections; the empty line
    // is not handled.
    EXPECT_EQ(net.SentTo(3), QStringList{QStringLiteral("+FAIL \r\n")});
}

// 69996 characters arrive in 18 chunks of up to 4096 (17 full ones, then 364). The buffer never
// exceeds 65536 characters. The "LOG GO" tail is dropped with its line, and the next line is
// interpreted normally.
TEST(NetwinConnections, OverlongLineIsDroppedAndTheLinkGoesOn)
{
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.7"));
    // 70000 characters without a line end, whose tail looks like a command.
    const QString overlong = QString(69990, QLatin1Char('x')) + QStringLiteral("LOG GO");
    for (int i = 0; i < overlong.size(); i += 4096)
        net.Connections.DataReceived(overlong.mid(i, 4096), 3);
    EXPECT_LE(net.Connections.GetConnectionInfo(3).ReceiveBuffer.size(), 65536);
    net.Connections.DataReceived(QStringLiteral("\r\nGET SPLITS COUNT\r\n"), 3);

    EXPECT_EQ(net.Interpreted(), QStringList{QStringLiteral("PrcMsg:[F:10.0.0.7]:GET SPLITS COUNT")});
}

// "+OK", "+SUCCESS done" and a bare "+FAIL" are only logged as RecMsg and draw no answer. "+FAIL
// LOG GO" is passed on as its text after the prefix, tagged (FAIL).
TEST(NetwinConnections, StatusAnswersAreLoggedNeverAnsweredAndFailReportsGoOn)
{
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.7"));
    net.Links.Sends.clear();
    net.Connections.DataReceived(QStringLiteral("+OK\r\n+SUCCESS done\r\n+FAIL\r\n+FAIL LOG GO\r\n"), 3);

    EXPECT_TRUE(net.SentTo(3).isEmpty());
    EXPECT_TRUE(net.Splits.ComLogFile.contains(QStringLiteral("RecMsg:[F:10.0.0.7]:+OK")));
    EXPECT_TRUE(net.Splits.ComLogFile.contains(QStringLiteral("RecMsg:[F:10.0.0.7]:+SUCCESS done")));
    EXPECT_TRUE(net.Splits.ComLogFile.contains(QStringLiteral("RecMsg:[F:10.0.0.7]:+FAIL")));
    // Only the report with a text reaches the interpreter, as a failure report.
    EXPECT_EQ(net.Interpreted(), QStringList{QStringLiteral("PrcMsg:[F:10.0.0.7](FAIL):LOG GO")});
}

// --- handshake and splits ------------------------------------------------------------

TEST(NetwinConnections, SplitHandshakeAddsTheSplitAndAsksInOrder)
{
    // A handshake from a split's app name marks reference 3 as a network peer. AddSplit and then
    // SetSplitIdentity are called with the reference and the address. The five questions go out in
    // this order, and the master on reference 2 is told the new counts and GUIDs.
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.7"));
    net.Links.Sends.clear();
    net.Connections.DataReceived(SplitHandshake(kSplitGuid, QStringLiteral("VELMARNET3")), 3);

    const ConnectionInfo slot = net.Connections.GetConnectionInfo(3);
    EXPECT_EQ(slot.AppName, QStringLiteral("VELMARNET3"));
    EXPECT_EQ(slot.Version, QStringLiteral("3.1.0"));
    EXPECT_EQ(slot.GUID, kSplitGuid);
    EXPECT_TRUE(slot.IsNetworkPeer);
    EXPECT_EQ(net.Membership.Calls,
              (QStringList{QStringLiteral("AddSplit(3,10.0.0.7,10.0.0.7)"),
                           QStringLiteral("SetSplitIdentity(3,10.0.0.7,10.0.0.7)")}));
    EXPECT_EQ(net.SentTo(3).mid(0, 5),
              (QStringList{QStringLiteral("GET SPLITS NAMES\r\n"), QStringLiteral("GET CG INS,INUSE\r\n"),
                           QStringLiteral("GET CGR INS\r\n"), QStringLiteral("GET CG STATUS\r\n"),
                           QStringLiteral("GET LOG STATUS\r\n")}));
    // The master hears the new counts and GUIDs.
    EXPECT_TRUE(net.SentTo(2).contains(QStringLiteral("SET SPLITS COUNTALL,0,1\r\n")));
    EXPECT_TRUE(net.SentTo(2).contains(QStringLiteral("SET SLAVES GUIDS,") + kSplitGuid + QStringLiteral("\r\n")));
}

// A director's handshake sets IsDirector, and a master's handshake on link 2 is not a peer;
// neither adds a split.
TEST(NetwinConnections, OtherPeersAreNoSplits)
{
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.8"));
    net.Connections.DataReceived(SplitHandshake(QStringLiteral("{D}"), QStringLiteral("VelmarNetDir3")), 3);
    // Opens the link that appears as reference 2.
    net.Connections.LinkConnected();
    net.Connections.DataReceived(SplitHandshake(QStringLiteral("{M}"), QStringLiteral("VelmarNetMaster3")), 2);

    EXPECT_TRUE(net.Connections.GetConnectionInfo(3).IsDirector);
    EXPECT_FALSE(net.Connections.GetConnectionInfo(3).IsNetworkPeer);
    const ConnectionInfo master = net.Connections.GetConnectionInfo(2);
    EXPECT_EQ(master.GUID, QStringLiteral("{M}"));
    EXPECT_FALSE(master.IsNetworkPeer);
    EXPECT_TRUE(net.Membership.Calls.filter(QStringLiteral("AddSplit")).isEmpty());
}

// Join 1 and 2 land on references 3 and 4. The same GUID, compared without regard to case, closes
// connection 3 and adds the split on 4.
TEST(NetwinConnections, SplitComingBackReplacesItsStaleConnection)
{
    ConnectionsRig net;
    net.Join(1, QStringLiteral("10.0.0.7"), kSplitGuid);
    net.Join(2, QStringLiteral("10.0.0.7"), kSplitGuid.toLower());

    EXPECT_EQ(net.Comm.Closed, std::vector<int32_t>{3});
    EXPECT_TRUE(net.Membership.Calls.contains(QStringLiteral("AddSplit(4,10.0.0.7,10.0.0.7)")));
    // The old connection's close then removes only its own split.
    net.Connections.ConnectionClosed(1);
    EXPECT_TRUE(net.Splits.HasSplitOnCommRef(4));
    EXPECT_FALSE(net.Splits.HasSplitOnCommRef(3));
}

// Empty GUIDs never match one another, so two handshakes without a GUID keep both splits, on
// references 4 and 5.
TEST(NetwinConnections, HandshakeWithoutGuidClosesNothing)
{
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.5")); // no handshake yet
    net.Join(2, QStringLiteral("10.0.0.7"), QString());
    net.Join(3, QStringLiteral("10.0.0.8"), QString());

    EXPECT_TRUE(net.Comm.Closed.empty());
    EXPECT_TRUE(net.Splits.HasSplitOnCommRef(4));
    EXPECT_TRUE(net.Splits.HasSplitOnCommRef(5));
}

// A repeated handshake on the same connection adds no second split and closes nothing.
TEST(NetwinConnections, SecondHandshakeOnOneConnectionKeepsOneSplit)
{
    ConnectionsRig net;
    net.Join(1, QStringLiteral("10.0.0.7"), kSplitGuid);
    net.Connections.DataReceived(SplitHandshake(kSplitGuid), 3);
    EXPECT_EQ(net.Membership.Calls.filter(QStringLiteral("AddSplit")).size(), 1);
    EXPECT_TRUE(net.Comm.Closed.empty());
}

// "CG EDITED" goes to the master only when the last peer closes, not the first. A closed slot is
// cleared: its app name and history become empty. The collection is told once that the master's
// breaks changed.
TEST(NetwinConnections, LastPeerClosingTellsTheMasterTheListsChanged)
{
    ConnectionsRig net;
    net.Join(1, QStringLiteral("10.0.0.7"), QStringLiteral("{A}"));
    net.Join(2, QStringLiteral("10.0.0.8"), QStringLiteral("{B}"));
    net.Links.Sends.clear();

    net.Connections.ConnectionClosed(1);
    EXPECT_FALSE(net.SentTo(2).contains(QStringLiteral("CG EDITED\r\n")));
    EXPECT_EQ(net.Connections.GetConnectionInfo(3).AppName, QString());
    EXPECT_EQ(net.Connections.GetConnectionInfo(3).History, QString());

    net.Connections.ConnectionClosed(2);
    EXPECT_TRUE(net.SentTo(2).contains(QStringLiteral("CG EDITED\r\n")));
    EXPECT_EQ(net.Membership.Calls.filter(QStringLiteral("NotifyMasterBreaksChanged")).size(), 1);
    EXPECT_TRUE(net.Membership.Calls.contains(QStringLiteral("ConnectionClosed(4)")));
}

// The link sets HasMaster, sends its handshake first and then asks for the current log items.
// Closing the link clears HasMaster.
TEST(NetwinConnections, ClientLinkShakesHandsAndAsksForTheItems)
{
    ConnectionsRig net;
    net.Connections.LinkConnected();
    EXPECT_TRUE(net.State.HasMaster);
    const QStringList sent = net.SentTo(2);
    ASSERT_GE(sent.size(), 2);
    EXPECT_TRUE(sent[0].startsWith(QLatin1String("+Connected AppName=\"VelmarNetMaster3\"")));
    EXPECT_EQ(sent[1], QStringLiteral("GET LOG CURRENTITEMS\r\n"));
    net.Connections.LinkClosed();
    EXPECT_FALSE(net.State.HasMaster);
}

// The GUID comparison ignores case and surrounding blanks. A refused link is closed, calls the
// handler once and leaves HasMaster false, and the question in the same data goes unanswered. A
// handshake with no GUID is taken. Each case uses a fresh rig.
TEST(NetwinConnections, ClientLinkToThisNetworkMasterItselfIsRefused)
{
    struct Case
    {
        const char* Name;
        QString Guid; // in the master's handshake
        bool Refused;
    };
    const Case cases[] = {
        {"own GUID", kOwnGuid, true},
        {"own GUID in small letters with blanks", QStringLiteral(" ") + kOwnGuid.toLower() + QStringLiteral(" "), true},
        {"another master", kSplitGuid, false},
        {"no GUID", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ConnectionsRig net;
        int handlerCalls = 0;
        net.Connections.SetOwnMasterHandler([&] { ++handlerCalls; });
        net.Connections.LinkConnected();
        net.Links.Sends.clear();
        // The handshake and a question in one piece of data.
        net.Connections.DataReceived(
            SplitHandshake(c.Guid, QStringLiteral("VelmarNetMaster3")) + QStringLiteral("GET SPLITS COUNT\r\n"), 2);
        EXPECT_EQ(net.Comm.Closed == std::vector<int32_t>{2}, c.Refused);
        EXPECT_EQ(handlerCalls, c.Refused ? 1 : 0);
        EXPECT_EQ(net.State.HasMaster, !c.Refused);
        // A refused master's question is not taken, so it is not answered.
        EXPECT_EQ(net.SentTo(2).contains(QStringLiteral("SET SPLITS COUNT,0\r\n")), !c.Refused);
        EXPECT_TRUE(net.Membership.Calls.filter(QStringLiteral("AddSplit")).isEmpty());
    }
}

// A refusal does not stick to the link: the next link opened is judged by its own handshake.
TEST(NetwinConnections, ClientLinkOpenedAgainAfterARefusalIsTaken)
{
    ConnectionsRig net;
    net.Connections.LinkConnected();
    net.Connections.DataReceived(SplitHandshake(kOwnGuid, QStringLiteral("VelmarNetMaster3")), 2);
    net.Connections.LinkClosed();
    // The settings changed: a real master this time.
    net.Connections.LinkConnected();
    net.Links.Sends.clear();
    net.Connections.DataReceived(
        SplitHandshake(kSplitGuid, QStringLiteral("VelmarNetMaster3")) + QStringLiteral("GET SPLITS COUNT\r\n"), 2);
    EXPECT_EQ(net.Comm.Closed, std::vector<int32_t>{2}) << "only the first link was closed";
    EXPECT_TRUE(net.State.HasMaster);
    EXPECT_TRUE(net.SentTo(2).contains(QStringLiteral("SET SPLITS COUNT,0\r\n")));
}

// Every kind of connection that closes tells the split collection, so what
// that asker was waiting for is forgotten.
TEST(NetwinConnections, EveryConnectionCloseReachesTheCollection)
{
    // The expected order follows the call order: control server -1, link 2, accepted connection 3.
    ConnectionsRig net;
    const cConnections::ClientTexts client{QStringLiteral("ONAIR1"), QString(), QStringLiteral("10.0.0.5")};
    net.Connections.NetControlGranted(&client);
    net.Connections.NetControlEnded(&client);
    net.Connections.LinkConnected();
    net.Connections.LinkClosed();
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.7"));
    net.Connections.ConnectionClosed(1);
    EXPECT_EQ(net.Membership.Calls.filter(QStringLiteral("ConnectionClosed")),
              (QStringList{QStringLiteral("ConnectionClosed(-1)"), QStringLiteral("ConnectionClosed(2)"),
                           QStringLiteral("ConnectionClosed(3)")}));
}

// --- history and lookups ----------------------------------------------------------------

TEST(NetwinConnections, HistoryKeepsTheLastCharactersFromALineStart)
{
    // With the clock fixed, each entry is the timestamp, then "->" for sent or "<-" for received,
    // then the line. Each later entry is 512 characters: a 22-character prefix plus 490 characters
    // of line. Trimming to a line start therefore costs less than one entry, which the margin of
    // 600 allows.
    ConnectionsRig net;
    net.Connections.SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); });
    net.Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.7"));
    net.Connections.DataSent(QStringLiteral("LOG GO\r\n"), 3);
    net.Connections.DataReceived(QStringLiteral("LOG PLAYED x\r\n"), 3);
    EXPECT_EQ(net.Connections.GetConnectionInfo(3).History,
              QStringLiteral("2026-12-14 10:00:00 ->LOG GO\r\n2026-12-14 10:00:00 <-LOG PLAYED x\r\n"));

    const QString line = QStringLiteral("SET DSP ") + QString(480, QLatin1Char('y')) + QStringLiteral("\r\n");
    for (int i = 0; i < 100; ++i)
        net.Connections.DataSent(line, 3);
    const QString history = net.Connections.GetConnectionInfo(3).History;
    EXPECT_LE(history.size(), cConnections::HistoryLimit);
    EXPECT_GT(history.size(), cConnections::HistoryLimit - 600);
    EXPECT_TRUE(history.startsWith(QLatin1String("2026-12-14 10:00:00 ->SET DSP ")));
    EXPECT_TRUE(history.endsWith(QLatin1String("\r\n")));
}

// Accepting id 2 makes 4 the highest reference. References 0, -1 and anything above 4 give empty
// info.
TEST(NetwinConnections, ConnectionInfoOutsideTheTableIsEmpty)
{
    ConnectionsRig net;
    net.Connections.ConnectionAccepted(2, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(net.Connections.GetHighestConnectionReference(), 4);
    for (int32_t reference : {0, -1, 5, 100})
        EXPECT_EQ(net.Connections.GetConnectionInfo(reference).RemoteName, QString()) << reference;
    EXPECT_EQ(net.Connections.GetConnectionInfo(4).RemoteName, QStringLiteral("10.0.0.7"));
}

// --- control server ----------------------------------------------------------------------

TEST(NetwinConnections, ControlServerEvents)
{
    // In this master mode a grant sets HasMaster and asks reference -1 for the current items. A
    // denial with a null client logs "(Unknown)". The end clears HasMaster, dumps the cued cart
    // groups for -1 and tells the collection that -1 closed.
    ConnectionsRig net;
    net.Settings.NetworkControl->MasterMode = mmOnAirConnects;
    const cConnections::ClientTexts client{QStringLiteral("ONAIR1"), QStringLiteral("Studio A"),
                                           QStringLiteral("10.0.0.5")};
    net.Connections.NetControlGranted(&client);
    EXPECT_TRUE(net.State.HasMaster);
    EXPECT_TRUE(net.Splits.ComLogFile.contains(QStringLiteral("NetControl Granted:  ONAIR1, Studio A, 10.0.0.5")));
    EXPECT_TRUE(net.SentTo(-1).contains(QStringLiteral("GET LOG CURRENTITEMS")));

    net.Connections.NetControlDenied(nullptr);
    EXPECT_TRUE(net.Splits.ComLogFile.contains(QStringLiteral("NetControl Denied: (Unknown)")));

    net.Connections.NetControlEnded(&client);
    EXPECT_FALSE(net.State.HasMaster);
    EXPECT_TRUE(net.Splits.ComLogFile.contains(QStringLiteral("NetControl Ended: ONAIR1, Studio A, 10.0.0.5")));
    EXPECT_TRUE(net.Splits.Calls.contains(QStringLiteral("CartGroupDumpAllCued(1,-1)")));
    EXPECT_TRUE(net.Membership.Calls.contains(QStringLiteral("ConnectionClosed(-1)")));
}

// The split count, then a header and service name per split, then the slave count from Comm.Count,
// each line ended by CR LF. This is the text the control server escapes in its status reply.
TEST(NetwinConnections, StatusTextListsSplitsAndSlaves)
{
    ConnectionsRig net;
    net.Splits.Names = {QStringLiteral("A"), QStringLiteral("B")};
    net.Comm.Count = 1;
    EXPECT_EQ(net.Connections.StatusText(),
              QStringLiteral("-Number Splits : 2\r\n"
                             "-Split 1 - \r\n"
                             "-Service Name       : A\r\n"
                             "-Split 2 - \r\n"
                             "-Service Name       : B\r\n"
                             "-Number Slaves      : 1\r\n"));
}

} // namespace

// Messages about the network itself: the master change ("CFG"), the counts
// and names behind a peer, and loop detection with its gate.
#include "netmaster/network/tests/interp_fixture.h"

#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/network/links/SelfConnectCheck.h"
#include "common/helpers/cqdSystemFunctions.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// Short helper that turns a UTF-8 literal into a QString.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// This network master's GUID in these tests. SelfConnectCheck is built with it, and the loop cases
// send it back inside a slave's list.
const char* const kOwnGUID = "{11111111-2222-3333-4444-555555555555}";

// --- Master change ----------------------------------------------------------------

struct MasterCase
{
    // Case name, used for test naming and printing.
    const char* Name;
    // The full message handed to Process.
    QString Message;
    // Expected return of Process.
    bool Handled;
    int32_t Mode;               // MasterMode afterwards
    // Only compared when the case is handled and ends in mmNetworkMaster; every other case expects
    // the address to stay "before".
    QString MasterAddress = {}; // afterwards
};

// Prints only the name, so failure output stays readable.
void PrintTo(const MasterCase& c, std::ostream* os)
{
    *os << c.Name;
}

class InterpMasterChange : public ::testing::TestWithParam<MasterCase>
{ };

// The computer name from qdSystemFunctions, used to build targets that name this machine.
QString Own()
{
    return qdSystemFunctions.ComputerName();
}

// Each case starts from a known state: on-air mode and the address "before". A refused case
// therefore shows that nothing at all was written.
TEST_P(InterpMasterChange, SetsTheModeOrRefusesTheTarget)
{
    const MasterCase& c = GetParam();
    InterpNetwork net;
    net.Control().MasterMode = mmOnAirConnects;
    net.Control().MasterAddress = S("before");

    // Connection 6 is the source in every case.
    EXPECT_EQ(net.Process(c.Message, 6), c.Handled);
    EXPECT_EQ(net.Control().MasterMode, c.Mode);
    // Modes 0 and 1 keep the old address even when handled; only mode 2 stores the trimmed target.
    EXPECT_EQ(net.Control().MasterAddress, c.Handled && c.Mode == mmNetworkMaster ? c.MasterAddress : S("before"));
    // A handled change re-initialises the network sockets exactly once; a refused change calls
    // nothing on the window.
    EXPECT_EQ(net.Window.Calls, c.Handled ? QStringList{"InitialiseNetworkSockets"} : QStringList{});
    // A master change is never answered, whether it is taken or refused.
    EXPECT_TRUE(net.Links.Sends.empty()) << "nothing is answered";
}

// Long keywords such as "config system netmaster" are read like "CFG SYS NM". Mode 2 refuses any
// target that is this machine: localhost in any case, loopback, own listed addresses or the own
// computer name, each with no port or with :6931. The same loopback or own name on another port is
// allowed. A blank or missing target, an unknown or missing mode, and other words or keywords are
// all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpMasterChange,
    ::testing::Values(MasterCase{"ModeNone", S("CFG SYS NM,0"), true, mmNone},
                      MasterCase{"ModeOnAirLongWords", S("config system netmaster,1"), true, mmOnAirConnects},
                      MasterCase{"ModeNetworkMaster", S("CFG SYS NM,2,upper.example:6931"), true, mmNetworkMaster,
                                 S("upper.example:6931")},
                      MasterCase{"TargetTrimmed", S("CFG SYS NM,2, 10.0.0.9 "), true, mmNetworkMaster, S("10.0.0.9")},
                      MasterCase{"LocalhostRefused", S("CFG SYS NM,2,localhost"), false, mmOnAirConnects},
                      MasterCase{"LocalhostWithBlanksRefused", S("CFG SYS NM,2, LOCALHOST "), false, mmOnAirConnects},
                      MasterCase{"LoopbackOnOwnPortRefused", S("CFG SYS NM,2,127.0.0.1:6931"), false, mmOnAirConnects},
                      MasterCase{"OtherLoopbackRefused", S("CFG SYS NM,2,127.0.1.1"), false, mmOnAirConnects},
                      MasterCase{"LoopbackV6Refused", S("CFG SYS NM,2,[::1]:6931"), false, mmOnAirConnects},
                      MasterCase{"OwnAddressRefused", S("CFG SYS NM,2,10.1.1.1"), false, mmOnAirConnects},
                      MasterCase{"OwnNameRefused", S("CFG SYS NM,2,") + Own().toUpper(), false, mmOnAirConnects},
                      MasterCase{"OwnNameOnOwnPortRefused", S("CFG SYS NM,2,") + Own() + S(":6931"), false,
                                 mmOnAirConnects},
                      MasterCase{"OwnNameOnOtherPortAllowed", S("CFG SYS NM,2,") + Own() + S(":6932"), true,
                                 mmNetworkMaster, Own() + S(":6932")},
                      MasterCase{"LoopbackOnOtherPortAllowed", S("CFG SYS NM,2,127.0.0.1:7000"), true, mmNetworkMaster,
                                 S("127.0.0.1:7000")},
                      MasterCase{"BlankTargetRefused", S("CFG SYS NM,2,  "), false, mmOnAirConnects},
                      MasterCase{"MissingTargetRefused", S("CFG SYS NM,2"), false, mmOnAirConnects},
                      MasterCase{"UnknownModeRefused", S("CFG SYS NM,9"), false, mmOnAirConnects},
                      MasterCase{"MissingModeRefused", S("CFG SYS NM"), false, mmOnAirConnects},
                      MasterCase{"OtherWordsRefused", S("CFG LOG NM,0"), false, mmOnAirConnects},
                      MasterCase{"OtherKeywordRefused", S("CFG SYS XX,0"), false, mmOnAirConnects}),
    [](const ::testing::TestParamInfo<MasterCase>& info) { return std::string(info.param.Name); });

// The port that counts as self is taken from SlaveConnectionPort. At 7000, "localhost:7000" is
// refused and "localhost:6931" is taken as some other machine.
TEST(InterpMasterChangeRules, OwnListeningPortDecidesWhatIsSelf)
{
    InterpNetwork net;
    net.Control().SlaveConnectionPort = 7000;
    EXPECT_FALSE(net.Process(S("CFG SYS NM,2,localhost:7000"), 6));
    EXPECT_TRUE(net.Process(S("CFG SYS NM,2,localhost:6931"), 6));
    EXPECT_EQ(net.Control().MasterAddress, S("localhost:6931"));
}

// The third argument marks the message as a failure report; such a message is not acted on and
// Process returns false.
TEST(InterpMasterChangeRules, FailureReportChangesNothing)
{
    InterpNetwork net;
    EXPECT_FALSE(net.Process(S("CFG SYS NM,0"), 6, true));
    EXPECT_EQ(net.Control().MasterMode, mmOnAirConnects);
    EXPECT_TRUE(net.Window.Calls.isEmpty());
}

// A fresh cNetworkControl reading the "interp" profile sees the new mode and address, so Process
// writes the change to the settings and not just to memory.
TEST(InterpMasterChangeRules, ChangeIsSavedInTheProfile)
{
    InterpNetwork net;
    EXPECT_TRUE(net.Process(S("CFG SYS NM,2,upper:6931"), 6));
    cNetworkControl stored;
    ASSERT_TRUE(stored.ReadSettings(QStringLiteral("interp")));
    EXPECT_EQ(stored.MasterMode, mmNetworkMaster);
    EXPECT_EQ(stored.MasterAddress, S("upper:6931"));
}

// While a loop is detected, ordinary messages such as "LOG GO" are refused, but "CFG" passes the
// gate and clears LoopDetected.
TEST(InterpMasterChangeRules, DirectorEndsALoopByChangingTheMaster)
{
    InterpNetwork net;
    net.State.LoopDetected = true;
    EXPECT_FALSE(net.Process(S("LOG GO"), 6));
    EXPECT_TRUE(net.Process(S("CFG SYS NM,0"), 6));
    EXPECT_FALSE(net.State.LoopDetected);
    EXPECT_EQ(net.Control().MasterMode, mmNone);

    InterpNetwork bare;
    // The interpreter works with no window: the socket re-initialisation is skipped, but the loop
    // state is still cleared.
    bare.Interpreter.SetWindow(nullptr);
    bare.State.LoopDetected = true;
    EXPECT_TRUE(bare.Process(S("CFG SYS NM,0"), 6));
    EXPECT_FALSE(bare.State.LoopDetected) << "without a window the loop state still ends";
}

// One serial target form and the fields it should set; Port is ignored for remote TCP.
struct SerialCase
{
    const char* Name;
    const char* Message;
    int32_t SerialMode;
    int32_t Port;
    const char* RemoteAddress;
    const char* CommSettings;
};

void PrintTo(const SerialCase& c, std::ostream* os)
{
    *os << c.Name;
}

class InterpSerialMaster : public ::testing::TestWithParam<SerialCase>
{ };

// Mode 3 always ends in mmSerial; the form of the third item chooses the serial mode.
TEST_P(InterpSerialMaster, ChoosesTheSerialTargetByItsForm)
{
    const SerialCase& c = GetParam();
    InterpNetwork net;
    // Serial control must be enabled, otherwise mode 3 is refused; see
    // SerialControlNotConfiguredWarnsAndChangesNothing.
    net.Control().SerialEnabled = true;
    // Old values are set first, so each case shows which fields it overwrites and which it leaves
    // alone.
    net.Control().SerialRemoteAddress = S("old:1");
    net.Control().SerialCommSettings = S("1200,n,8,1");

    EXPECT_TRUE(net.Process(S(c.Message), 6));
    EXPECT_EQ(net.Control().MasterMode, mmSerial);
    EXPECT_EQ(net.Control().SerialMode, c.SerialMode);
    // A remote host has no port number of its own to check; its port stays inside
    // SerialRemoteAddress.
    if (c.SerialMode != serRemoteTCP)
        EXPECT_EQ(net.Control().SerialPortNumber, c.Port);
    EXPECT_EQ(net.Control().SerialRemoteAddress, S(c.RemoteAddress));
    EXPECT_EQ(net.Control().SerialCommSettings, S(c.CommSettings));
    EXPECT_EQ(net.Window.Calls, QStringList{"InitialiseNetworkSockets"});
}

// "COM2" in any case selects COM port 2. Anything after a second comma becomes the comm settings,
// with {2C} read back as a comma, so "9600{2C}n{2C}8{2C}1" becomes "9600,n,8,1". A bare number is
// a TCP listening port. A host with a port is a remote address kept as given. The settings stay
// "1200,n,8,1" unless the message gives new ones.
INSTANTIATE_TEST_SUITE_P(Table, InterpSerialMaster,
                         ::testing::Values(SerialCase{"ComPort", "CFG SYS NM,3,COM2", serCOMMPort, 2, "", "1200,n,8,1"},
                                           SerialCase{"ComPortWithSettings", "CFG SYS NM,3,com3,9600{2C}n{2C}8{2C}1",
                                                      serCOMMPort, 3, "", "9600,n,8,1"},
                                           SerialCase{"ListeningPort", "CFG SYS NM,3,4001", serTCPPort, 4001, "",
                                                      "1200,n,8,1"},
                                           SerialCase{"RemoteHost", "CFG SYS NM,3,control.example:5000", serRemoteTCP,
                                                      0, "control.example:5000", "1200,n,8,1"}),
                         [](const ::testing::TestParamInfo<SerialCase>& info) { return std::string(info.param.Name); });

// Preset 4 holds the same host in lower case, and the target matches it without regard to case.
// The whole preset is applied instead of the bare target: its spelling of the address and its
// on-air source file are taken over.
TEST(InterpSerialMasterRules, RemoteHostOfAPresetTakesThePreset)
{
    InterpNetwork net;
    net.Control().SerialEnabled = true;
    net.Control().SetMasterHWBCDAddress(4, S("control.example:5000"));
    net.Control().SetMasterHWBCDMode(4, mmSerial);
    net.Control().SetMasterHWBCDZorbaneSource(4, S("/air/now.txt"));
    int changed = 0;
    // Counts ConfigurationChanged signals; exactly one means the preset was applied once.
    QObject::connect(&net.Control(), &cNetworkControl::ConfigurationChanged, [&changed] { ++changed; });

    EXPECT_TRUE(net.Process(S("CFG SYS NM,3,CONTROL.example:5000"), 6));
    EXPECT_EQ(changed, 1) << "the preset was applied";
    EXPECT_EQ(net.Control().SerialRemoteAddress, S("control.example:5000"));
    EXPECT_EQ(net.Control().OnAirFileLocation(), S("/air/now.txt"));
}

TEST(InterpSerialMasterRules, SerialControlNotConfiguredWarnsAndChangesNothing)
{
    // TestPrompter is shared between tests, so it is reset before the message box is checked.
    TestPrompter().Reset();
    InterpNetwork net;
    net.Control().SerialEnabled = false;
    EXPECT_FALSE(net.Process(S("CFG SYS NM,3,COM2"), 6));
    EXPECT_EQ(net.Control().MasterMode, mmOnAirConnects);
    EXPECT_TRUE(net.Window.Calls.isEmpty());
    ASSERT_EQ(TestPrompter().MessageTexts(), QStringList{cCommandInterpreter::SerialNotConfiguredText()});
    // The box is shown without waiting, because Process runs inside a socket handler.
    EXPECT_FALSE(TestPrompter().ShownItems().at(0).modal) << "a box inside a socket handler does not wait";
    // The exact wording is checked so the static text can't change unnoticed.
    EXPECT_EQ(TestPrompter().MessageTexts().at(0),
              S("An instruction has been recieved to connect to a Serial Master but no Serial Profile has been "
                "configured"));
}

// Mode 3 with no target is refused even though serial control is enabled.
TEST(InterpSerialMasterRules, SerialWithoutTargetRefused)
{
    InterpNetwork net;
    net.Control().SerialEnabled = true;
    EXPECT_FALSE(net.Process(S("CFG SYS NM,3"), 6));
    EXPECT_EQ(net.Control().MasterMode, mmOnAirConnects);
}

// --- Self-connect check -------------------------------------------------------------

TEST(InterpSelfConnect, TargetsThatAreThisNetworkMaster)
{
    // Port 0 is passed here, yet the rows still treat :6931 as own and :6932 as not. The name is
    // matched without regard to case and with blanks around name and port. Listed addresses match
    // with or without brackets and port. IPv6 loopback and the IPv4-mapped loopback count as own.
    // A loopback on port 80 does not. "localhost" with a non-numeric port still counts. An empty
    // target never does.
    const SelfConnectCheck check(S("studio-a"), {S("192.168.5.20"), S("fe80::1")}, 0, S(kOwnGUID));
    struct Row
    {
        const char* Target;
        bool Own;
    };
    const Row rows[] = {
        {"studio-a", true},
        {"STUDIO-A:6931", true},
        {" studio-a : 6931 ", true},
        {"studio-a:6932", false},
        {"192.168.5.20", true},
        {"192.168.5.20:6931", true},
        {"192.168.5.21", false},
        {"[fe80::1]:6931", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"127.0.0.1:80", false},
        {"localhost:x", true},
        {"studio-b", false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(check.IsOwnTarget(S(row.Target)), row.Own) << row.Target;
}

TEST(InterpSelfConnect, HandshakeGUIDOfThisNetworkMaster)
{
    // GUIDs are compared without regard to case and outer blanks. An empty GUID never matches, not
    // even an empty own GUID, so a network master without a GUID finds no loop.
    const SelfConnectCheck check(S("studio-a"), {}, 6931, S(kOwnGUID));
    EXPECT_TRUE(check.IsOwnGUID(S(kOwnGUID).toLower()));
    EXPECT_TRUE(check.IsOwnGUID(S(" ") + S(kOwnGUID) + S(" ")));
    EXPECT_FALSE(check.IsOwnGUID(S("{11111111-2222-3333-4444-555555555556}")));
    EXPECT_FALSE(check.IsOwnGUID(QString()));
    const SelfConnectCheck noGUID(S("studio-a"), {}, 6931, QString());
    EXPECT_FALSE(noGUID.IsOwnGUID(QString())) << "two empty GUIDs are no match";
}

// --- Peer counts and names ------------------------------------------------------------

TEST(InterpPeerCounts, CountsRecordedOnTheConnectionAndPassedUp)
{
    // Connection 4 is a network peer, so its reported counts are recorded on it.
    InterpNetwork net;
    ConnectionInfo& slave = net.State.Connections[4];
    slave.AppName = S("VelmarNetMaster3");
    slave.IsNetworkPeer = true;

    EXPECT_TRUE(net.Process(S("SET SPLITS COUNTALL,3,1"), 4));
    EXPECT_EQ(slave.NumberSplits, 3);
    EXPECT_EQ(slave.NumberSlaves, 1);
    EXPECT_TRUE(net.Splits.Calls.isEmpty()) << "connection 4 carries no split";
    // Upward, the slave count grows by one for connection 4 itself: 1 reported plus 1 gives 2. The
    // reported 3 splits are passed on.
    EXPECT_EQ(net.SentTo(-1), QStringList{"SET SPLITS COUNTALL,3,2"});
    EXPECT_EQ(net.Window.Calls, QStringList{"UpdateNetMasterCaption"});
}

TEST(InterpPeerCounts, SplitBehindASlaveGetsItsCount)
{
    InterpNetwork net;
    net.Splits.SplitRefs = {5};
    EXPECT_TRUE(net.Process(S("SET SPLITS COUNTALL,4,0"), 5));
    EXPECT_EQ(net.Splits.Calls, QStringList{"SetSplitNumberSplits(5,4)"});
}

// 65539 does not fit 16 bits; wrapped, it would read as 3. The split count keeps its old 2 while
// the valid slave count is still stored, and the message counts as handled.
TEST(InterpPeerCounts, CountBeyond16BitIsRefusedNotWrapped)
{
    InterpNetwork net;
    net.State.Connections[4].NumberSplits = 2;
    EXPECT_TRUE(net.Process(S("SET SPLITS COUNTALL,65539,1"), 4));
    EXPECT_EQ(net.State.Connections[4].NumberSplits, 2);
    EXPECT_EQ(net.State.Connections[4].NumberSlaves, 1);
}

// With no items both counts are 0. Connection 9 has no record, yet totals still go upward.
TEST(InterpPeerCounts, CountsWithoutItemsStillPassTotalsUp)
{
    InterpNetwork net;
    EXPECT_TRUE(net.Process(S("SET SPLITS COUNTALL"), 9));
    EXPECT_EQ(net.SentTo(-1), QStringList{"SET SPLITS COUNTALL,0,0"});
}

// The received names are joined with '+' on split 5, and their number becomes its split count.
// Upward goes this network's own names, not the received ones. An empty list gives an empty name
// and 0. From connection 4, which is no split, nothing is set.
TEST(InterpPeerNames, NamesJoinedOnTheReportingSplit)
{
    InterpNetwork net;
    net.Splits.SplitRefs = {5};
    net.Splits.Names = {"Slave", "Local"};
    EXPECT_TRUE(net.Process(S("SET SPLITS NAMES,East,West"), 5));
    EXPECT_EQ(net.Splits.Calls, (QStringList{"SetSplitName(5,East+West)", "SetSplitNumberSplits(5,2)"}));
    EXPECT_EQ(net.SentTo(-1), QStringList{"SET SPLITS NAMES,Slave,Local"});

    net.Splits.Calls.clear();
    EXPECT_TRUE(net.Process(S("SET SPLITS NAMES"), 5));
    EXPECT_EQ(net.Splits.Calls, (QStringList{"SetSplitName(5,)", "SetSplitNumberSplits(5,0)"}));

    net.Splits.Calls.clear();
    EXPECT_TRUE(net.Process(S("SET SPLITS NAMES,X"), 4));
    EXPECT_TRUE(net.Splits.Calls.isEmpty());
}

// --- Loop detection ---------------------------------------------------------------------

struct LoopNetwork : InterpNetwork
{
    // Connection 4 is a network peer with a remote name and GUID; the shared prompter is cleared
    // so each loop test sees only its own boxes.
    LoopNetwork()
    {
        TestPrompter().Reset();
        ConnectionInfo& peer = State.Connections[4];
        peer.AppName = S("VelmarNetMaster3");
        peer.RemoteName = S("far-side");
        peer.GUID = S("{AAAAAAAA-0000-0000-0000-000000000001}");
        peer.IsNetworkPeer = true;
    }
};

// The own GUID, in lower case, second in a blank-separated list, is enough to detect a loop.
TEST(InterpLoop, OwnGUIDInASlavesListStopsTheNetwork)
{
    LoopNetwork net;
    const QString list = S("{BBBBBBBB-0000-0000-0000-000000000002} ") + S(kOwnGUID).toLower();
    EXPECT_TRUE(net.Process(S("SET SLAVES GUIDS,") + list, 4));

    EXPECT_TRUE(net.State.LoopDetected);
    // The list is stored on the connection exactly as received.
    EXPECT_EQ(net.State.Connections[4].SlaveGUIDs, list);
    EXPECT_EQ(net.Window.Calls, QStringList{"ShowLoopDetected"});
    EXPECT_TRUE(net.Links.Sends.empty()) << "nothing goes up once the loop is found";
    ASSERT_EQ(TestPrompter().MessageTexts(), QStringList{cCommandInterpreter::LoopDetectedText(S("far-side"))});
    EXPECT_TRUE(TestPrompter().MessageTexts().at(0).contains(S(" Network Slave 'far-side' is attempting")));

    // The gate: only "CFG", "CONFIG" and "GET" pass; the keep-alive is not answered.
    net.Splits.Names = {"North"};
    // With the loop found, "LOG GO", the "?" keep-alive and further GUID lists are all refused.
    EXPECT_FALSE(net.Process(S("LOG GO"), -1));
    EXPECT_FALSE(net.Process(S("?"), 4));
    EXPECT_FALSE(net.Process(S("SET SLAVES GUIDS,{X}"), 4));
    // A question still passes the gate: it is answered to connection 4 with the single split named
    // here, and the split collection is not touched.
    EXPECT_TRUE(net.Process(S("GET SPLITS COUNT"), 4));
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"SET SPLITS COUNT,1\r\n", 4, 0}}));
    EXPECT_TRUE(net.Splits.Calls.isEmpty());
    // Messages to the master are refused while the loop is detected.
    EXPECT_FALSE(net.Messenger.SendMessageToMaster(S("LOG PLAYED x")));
}

// Without the own GUID, the counts and the list go upward. The peer's own GUID is put before the
// list it reported, blank-separated, so each level adds the slave it heard from.
TEST(InterpLoop, ListWithoutOwnGUIDIsPassedUp)
{
    LoopNetwork net;
    EXPECT_TRUE(net.Process(S("SET SLAVES GUIDS,{CCCCCCCC-0000-0000-0000-000000000003}"), 4));
    EXPECT_FALSE(net.State.LoopDetected);
    EXPECT_EQ(net.SentTo(-1),
              (QStringList{"SET SPLITS COUNTALL,0,1",
                           "SET SLAVES GUIDS,{AAAAAAAA-0000-0000-0000-000000000001} "
                           "{CCCCCCCC-0000-0000-0000-000000000003}"}));
}

// A connection that is not a network peer is ignored, and the message still counts as handled. The
// list is not stored, no loop is found and nothing is sent.
TEST(InterpLoop, ConnectionThatIsNoNetworkPeerIsIgnored)
{
    LoopNetwork net;
    net.State.Connections[4].IsNetworkPeer = false;
    EXPECT_TRUE(net.Process(S("SET SLAVES GUIDS,") + S(kOwnGUID), 4));
    EXPECT_FALSE(net.State.LoopDetected);
    EXPECT_TRUE(net.State.Connections[4].SlaveGUIDs.isEmpty());
    EXPECT_TRUE(net.Links.Sends.empty());
    // Connection 40 has no record at all and is handled the same way.
    EXPECT_TRUE(net.Process(S("SET SLAVES GUIDS,") + S(kOwnGUID), 40)) << "a reference without a record";
    EXPECT_FALSE(net.State.LoopDetected);
}

// With an empty own GUID, no list can contain it.
TEST(InterpLoop, EmptyOwnGUIDFindsNoLoop)
{
    LoopNetwork net;
    net.Settings.GUID.clear();
    EXPECT_TRUE(net.Process(S("SET SLAVES GUIDS,{CCCCCCCC-0000-0000-0000-000000000003}"), 4));
    EXPECT_FALSE(net.State.LoopDetected);
}

// Three network masters, each the higher master of the next: A above B, B
// above C, C above A. Each sends its upward reports to its master on that
// master's incoming connection 3; the reports are delivered until none is left.
TEST(InterpLoop, RingOfThreeNetworkMastersIsFound)
{
    // The prompter is shared by all three nodes, so it is cleared once here.
    TestPrompter().Reset();
    struct Node
    {
        // Each node owns its own network by pointer.
        std::unique_ptr<InterpNetwork> Net = std::make_unique<InterpNetwork>();
        // Index of the node's next send not yet delivered to its master.
        size_t Delivered = 0;
    };
    Node nodes[3];
    const char* const guids[3] = {"{A0000000-0000-0000-0000-00000000000A}", "{B0000000-0000-0000-0000-00000000000B}",
                                  "{C0000000-0000-0000-0000-00000000000C}"};
    for (int i = 0; i < 3; ++i) {
        InterpNetwork& net = *nodes[i].Net;
        // Each node gets a different GUID, so only a GUID that has gone all the way round matches.
        net.Settings.GUID = S(guids[i]);
        net.Control().MasterMode = mmNetworkMaster;
        // The slave below node i is node i + 1 (C's slave is A).
        ConnectionInfo& slave = net.State.Connections[3];
        slave.AppName = S("VelmarNetMaster3");
        slave.IsNetworkPeer = true;
        slave.GUID = S(guids[(i + 1) % 3]);
        slave.RemoteName = S("node") + QString::number((i + 1) % 3);
    }
    // Each node starts by reporting its counts upward; the rest of the traffic follows from
    // delivery.
    for (Node& node : nodes)
        node.Net->Messenger.SendSplitCountsToMaster();

    // Node i's master is node i - 1 (A's master is C).
    // Every report a master takes sends its own two upward, so an undetected
    // ring multiplies its messages: the delivery count is bounded.
    bool moved = true;
    int deliveries = 0;
    // Rounds continue until one delivers nothing. The caps of 50 rounds and 500 deliveries end the
    // loop if the ring is never found.
    for (int round = 0; moved && round < 50 && deliveries < 500; ++round) {
        moved = false;
        for (int i = 0; i < 3; ++i) {
            Node& node = nodes[i];
            // (i + 2) % 3 is i - 1 wrapped: node 0's master is node 2.
            InterpNetwork& master = *nodes[(i + 2) % 3].Net;
            while (node.Delivered < node.Net->Links.Sends.size() && deliveries < 500) {
                const LinkSend send = node.Net->Links.Sends[node.Delivered++];
                // Only sends on the master link are delivered; anything else is skipped but still
                // counted as taken.
                if (send.Destination != crMasterLink)
                    continue;
                QString line = send.Data;
                // Sends carry "\r\n", which is dropped before the line is processed again.
                line.chop(2);
                // Every report arrives on the master's connection 3, the one that records this
                // node as its slave.
                master.Process(line, 3);
                ++deliveries;
                moved = true;
            }
        }
    }

    int found = 0;
    for (const Node& node : nodes)
        found += node.Net->State.LoopDetected ? 1 : 0;
    // At least one node must catch the ring; which one depends on the delivery order.
    EXPECT_GE(found, 1) << "a ring of three is caught";
    // Staying under the 500 cap shows the traffic stopped by itself once a loop was found.
    EXPECT_LT(deliveries, 500) << "the reports stop once the ring is found";
}

} // namespace

// Sending: log tags by destination, routing to this network master's own
// master by master mode, and the status reports.
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/interp_fakes.h"

#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString for expected values.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Default fixture in on-air mode. The remote target appears in the "(CM)" and "(NM)" tags and the
// network-master configuration. Slot 4 of 7 is named "studio-b", and the other slots are unnamed.
struct Sender
{
    RecordingLinks Links;
    NetworkMasterState State;
    RecordingSplits Splits;
    cSettings Settings;
    cNetworkMessenger Messenger{Links, State};

    Sender()
    {
        Messenger.SetSplits(&Splits);
        Messenger.SetSettings(&Settings);
        Control().MasterMode = mmOnAirConnects;
        Links.RemoteTarget = QStringLiteral("upper:6931");
        Links.RemoteAddress = QStringLiteral("10.0.0.1");
        State.GrowTo(7);
        State.Connections[4].RemoteName = QStringLiteral("studio-b");
    }
    // Reaches the network control held by Settings, so a test can change the master mode after
    // construction.
    cNetworkControl& Control() { return *Settings.NetworkControl; }
};

// --- Tags of the sent-message log lines -----------------------------------

struct TagCase
{
    const char* Name;
    int32_t Destination;
    bool AddToLog;
    // Tested through its first character: an empty literal means no log line is expected.
    const char* LogLine; // "" when nothing is logged
    // The single send expected: data, destination and an except reference of 0.
    LinkSend Sent;
};

void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SendingTags : public ::testing::TestWithParam<TagCase>
{ };

TEST_P(SendingTags, LogsWithTheTagOfTheDestinationAndSends)
{
    const TagCase& c = GetParam();
    Sender s;
    EXPECT_TRUE(s.Messenger.SendMessageToNetwork(QStringLiteral("LOG GO"), c.Destination, c.AddToLog));
    // An empty LogLine means no file line at all.
    const QStringList expectedLog = *c.LogLine ? QStringList{S(c.LogLine)} : QStringList{};
    EXPECT_EQ(s.Splits.ComLogFile, expectedLog);
    EXPECT_EQ(s.Links.Sends, std::vector<LinkSend>{c.Sent});
}

// Destination -1 sends without CR LF. Unnamed slot 6 is tagged "006". Slot 12 lies past the seven
// grown slots, yet it is still sent and tagged by number. The not-logged cases send but write
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Destinations, SendingTags,
    ::testing::Values(TagCase{"OnAirProgramWithoutLineEnd", -1, true, "MsgOut:[T:Velmar]:LOG GO", {"LOG GO", -1, 0}},
                      TagCase{"AllConnections", 0, true, "MsgOut:[T:All]:LOG GO", {"LOG GO\r\n", 0, 0}},
                      TagCase{"ComPortSlot", 1, true, "MsgOut:[T:upper:6931(CM)]:LOG GO", {"LOG GO\r\n", 1, 0}},
                      TagCase{"MasterLink", 2, true, "MsgOut:[T:upper:6931(NM)]:LOG GO", {"LOG GO\r\n", 2, 0}},
                      TagCase{"NamedConnection", 4, true, "MsgOut:[T:studio-b]:LOG GO", {"LOG GO\r\n", 4, 0}},
                      TagCase{"UnnamedConnectionByThreeDigits", 6, true, "MsgOut:[T:006]:LOG GO", {"LOG GO\r\n", 6, 0}},
                      TagCase{"ReferenceBeyondTable", 12, true, "MsgOut:[T:012]:LOG GO", {"LOG GO\r\n", 12, 0}},
                      TagCase{"NotLogged", 4, false, "", {"LOG GO\r\n", 4, 0}},
                      TagCase{"NotLoggedOnAir", -1, false, "", {"LOG GO", -1, 0}}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.Name); });

TEST(SendingTags, ReferenceTextHasAtLeastThreeDigits)
{
    // Pads to three characters. 1234 is left as it is, and for -1 the sign counts in the width:
    // "-01".
    EXPECT_EQ(cNetworkMessenger::FormatReference(7), "007");
    EXPECT_EQ(cNetworkMessenger::FormatReference(42), "042");
    EXPECT_EQ(cNetworkMessenger::FormatReference(1234), "1234");
    EXPECT_EQ(cNetworkMessenger::FormatReference(-1), "-01");
}

// --- Routing to this network master's own master ---------------------------

struct RouteCase
{
    const char* Name;
    // Mode is set on the network control, Loop on the state, and WithSplits decides whether the
    // collection stays attached.
    int32_t Mode;
    bool Loop;
    bool WithSplits;
    // The value expected from SendMessageToMaster.
    bool Result;
    std::vector<LinkSend> Sends;
    QStringList Log;
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SendingToMaster : public ::testing::TestWithParam<RouteCase>
{ };

// No master: nothing is sent, yet the call succeeds. On-air: sent to -1 without CR LF. Network
// master: sent to 2 with CR LF. Serial and unknown modes return false and send nothing.
TEST_P(SendingToMaster, RoutesByMasterMode)
{
    const RouteCase& c = GetParam();
    Sender s;
    s.Control().MasterMode = c.Mode;
    s.State.LoopDetected = c.Loop;
    // With no collection, routing fails for any mode.
    if (!c.WithSplits)
        s.Messenger.SetSplits(nullptr);

    EXPECT_EQ(s.Messenger.SendMessageToMaster(QStringLiteral("CG EDITED")), c.Result);
    EXPECT_EQ(s.Links.Sends, c.Sends);
    EXPECT_EQ(s.Splits.ComLogFile, c.Log);
}

// A detected loop or a missing collection stops the send even in modes that would otherwise route
// it.
INSTANTIATE_TEST_SUITE_P(
    Modes, SendingToMaster,
    ::testing::Values(RouteCase{"NoMasterSendsNothingButSucceeds", mmNone, false, true, true, {}, {}},
                      RouteCase{"OnAirPlayout",
                                mmOnAirConnects,
                                false,
                                true,
                                true,
                                {{"CG EDITED", -1, 0}},
                                {"MsgOut:[T:Velmar]:CG EDITED"}},
                      RouteCase{"HigherNetworkMaster",
                                mmNetworkMaster,
                                false,
                                true,
                                true,
                                {{"CG EDITED\r\n", 2, 0}},
                                {"MsgOut:[T:upper:6931(NM)]:CG EDITED"}},
                      RouteCase{"SerialMasterGetsNothing", mmSerial, false, true, false, {}, {}},
                      RouteCase{"UnknownModeGetsNothing", 7, false, true, false, {}, {}},
                      RouteCase{"NothingWhileLoopDetected", mmOnAirConnects, true, true, false, {}, {}},
                      RouteCase{"NothingWithoutSplitCollection", mmNetworkMaster, false, false, false, {}, {}}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.Name); });

// --- Split counts and GUIDs -----------------------------------------------------

// A split service on 3, a slave network master with 3 splits and 1 slave on
// 4, the network director on 5, and a connection without handshake on 6
// whose stale counts must not count.
void AddPeers(Sender& s)
{
    ConnectionInfo& split = s.State.Connections[3];
    split.AppName = QStringLiteral("VelmarNet3");
    split.IsNetworkPeer = true;
    split.NumberSplits = 1;
    split.GUID = QStringLiteral("{AAAA}");
    ConnectionInfo& slave = s.State.Connections[4];
    slave.AppName = QStringLiteral("VelmarNetMaster3");
    slave.IsNetworkPeer = true;
    slave.NumberSplits = 3;
    slave.NumberSlaves = 1;
    slave.GUID = QStringLiteral("{BBBB}");
    ConnectionInfo& director = s.State.Connections[5];
    director.AppName = QStringLiteral("VelmarNetDir3");
    director.IsDirector = true;
    ConnectionInfo& silent = s.State.Connections[6];
    // This slot has no app name and no peer flag, so its 9s must not appear in any count below.
    silent.NumberSplits = 9;
    silent.NumberSlaves = 9;
    // Two own split names, which the count with true adds.
    s.Splits.Names = {"own-1", "own-2"};
}

TEST(SendingCounts, CountsGoToMasterAndDirectorsThenGuidsToMaster)
{
    Sender s;
    AddPeers(s);

    // 4 matches the 1 and 3 reported on slots 3 and 4; with true it is 6, two more for the own
    // names.
    EXPECT_EQ(s.Messenger.GetNumberSplitsConnected(false), 4);
    EXPECT_EQ(s.Messenger.GetNumberSplitsConnected(true), 6);
    EXPECT_EQ(s.Messenger.GetNumberSlavesConnected(), 3);

    EXPECT_TRUE(s.Messenger.SendSplitCountsToMaster());
    // The counts go to the on-air master (-1, no CR LF), then to the director on 5 with CR LF.
    // Last, the peers' GUIDs joined by spaces go to the master.
    EXPECT_EQ(s.Links.Sends,
              (std::vector<LinkSend>{{"SET SPLITS COUNTALL,4,3", -1, 0},
                                     {"SET SPLITS COUNTALL,4,3\r\n", 5, 0},
                                     {"SET SLAVES GUIDS,{AAAA} {BBBB}", -1, 0}}));
}

// With no peers the counts are 0,0 and no GUID message is sent.
TEST(SendingCounts, NoGuidListWhileNoConnectionHasAGuid)
{
    Sender s;
    EXPECT_TRUE(s.Messenger.SendSplitCountsToMaster());
    EXPECT_EQ(s.Links.Sends, (std::vector<LinkSend>{{"SET SPLITS COUNTALL,0,0", -1, 0}}));
}

TEST(SendingCounts, GuidListCarriesEveryNetworkMasterBelowOnce)
{
    Sender s;
    AddPeers(s);
    // The slave on 4 reported two network masters below it, one of them in
    // another case than the split on 3 wrote its own; the director's list
    // is not below this network master.
    s.State.Connections[4].SlaveGUIDs = QStringLiteral("{CCCC} {aaaa}  {DDDD}");
    s.State.Connections[5].GUID = QStringLiteral("{EEEE}");
    s.State.Connections[5].SlaveGUIDs = QStringLiteral("{FFFF}");

    // The slots' own GUIDs come first, then those reported below. "{aaaa}" is dropped as a
    // case-insensitive duplicate of "{AAAA}", the double space gives no empty entry, and the
    // director's GUIDs are left out.
    EXPECT_EQ(s.Messenger.SlaveGUIDList(), S("{AAAA} {BBBB} {CCCC} {DDDD}"));
    s.Messenger.SendSplitCountsToMaster();
    EXPECT_EQ(s.Links.Sends.back(), (LinkSend{"SET SLAVES GUIDS,{AAAA} {BBBB} {CCCC} {DDDD}", -1, 0}));
}

TEST(SendingCounts, GuidListStaysWithinOneLine)
{
    Sender s;
    ConnectionInfo& slave = s.State.Connections[4];
    slave.AppName = QStringLiteral("VelmarNetMaster3");
    slave.IsNetworkPeer = true;
    slave.GUID = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    QStringList many;
    // 3000 GUIDs of 38 characters each, far longer than one line allows.
    for (int i = 1; i <= 3000; ++i)
        many << QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(i, 8, 10, QLatin1Char('0'));
    slave.SlaveGUIDs = many.join(QLatin1Char(' '));

    const QString list = s.Messenger.SlaveGUIDList();
    const QString line = S("SET SLAVES GUIDS,") + list + S("\r\n");
    // The size limit is counted in UTF-8 bytes of the whole line, prefix and CR LF included.
    EXPECT_LE(line.toUtf8().size(), cNetworkMessenger::kMaxGUIDLine);
    EXPECT_GT(line.size(), cNetworkMessenger::kMaxGUIDLine - 40) << "as many whole GUIDs as fit";
    EXPECT_TRUE(list.endsWith(QLatin1Char('}'))) << "no GUID is cut";
    // The slave's own GUID comes before the ones reported below it.
    EXPECT_TRUE(list.startsWith(slave.GUID));
}

// A loop stops the master's counts and GUIDs, and the call returns false. The director on 5 still
// gets its counts.
TEST(SendingCounts, DirectorsHearTheCountsEvenWhileTheMasterCannot)
{
    Sender s;
    AddPeers(s);
    s.State.LoopDetected = true;
    EXPECT_FALSE(s.Messenger.SendSplitCountsToMaster());
    EXPECT_EQ(s.Links.Sends, (std::vector<LinkSend>{{"SET SPLITS COUNTALL,4,3\r\n", 5, 0}}));
}

TEST(SendingNames, SplitNamesInOrderOrTheKeywordAlone)
{
    Sender s;
    // With no names the keyword is sent alone, with no trailing comma.
    s.Messenger.SendSplitNamesToMaster();
    s.Splits.Names = {"North", "South"};
    s.Messenger.SendSplitNamesToMaster();
    EXPECT_EQ(s.Links.Sends,
              (std::vector<LinkSend>{{"SET SPLITS NAMES", -1, 0}, {"SET SPLITS NAMES,North,South", -1, 0}}));
}

// --- Master configuration ---------------------------------------------------

struct ConfigCase
{
    const char* Name;
    int32_t Mode;
    const char* MasterAddress;
    bool SerialEnabled;
    int32_t SerialMode;
    bool Client;
    // The message without its CR LF; the file line carries it after the "studio-b" tag.
    const char* Expected;
};

void PrintTo(const ConfigCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SendingNetMasterConfig : public ::testing::TestWithParam<ConfigCase>
{ };

TEST_P(SendingNetMasterConfig, DescribesThisNetworkMastersOwnMaster)
{
    const ConfigCase& c = GetParam();
    Sender s;
    s.Control().MasterMode = c.Mode;
    s.Control().MasterAddress = S(c.MasterAddress);
    s.Control().SerialEnabled = c.SerialEnabled;
    s.Control().SerialMode = c.SerialMode;
    // These serial details appear only in the serial-mode cases, depending on the serial mode.
    s.Control().SerialRemoteAddress = QStringLiteral("192.168.0.9:4001");
    s.Control().SerialPortNumber = 2;
    s.Control().SerialCommSettings = QStringLiteral("9600,n,8,1");
    // The client name and address appear only in on-air mode and only when a client is present;
    // without one both fields stay empty.
    s.Links.HasClient = c.Client;
    s.Links.ClientName = QStringLiteral("ONAIR1");
    s.Links.ClientAddress = QStringLiteral("10.0.0.5");

    EXPECT_TRUE(s.Messenger.SendNetMasterConfig(4));
    EXPECT_EQ(s.Links.Sends, (std::vector<LinkSend>{{S(c.Expected) + "\r\n", 4, 0}}));
    EXPECT_EQ(s.Splits.ComLogFile, QStringList{"MsgOut:[T:studio-b]:" + S(c.Expected)});
}

// Network mode appends 6931 when the address has no port and reuses that port on RemoteAddress.
// The COM settings' commas become {2C} so they stay one field. Serial mode with the port disabled
// sends "NM,3" alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, SendingNetMasterConfig,
    ::testing::Values(
        ConfigCase{"NoMaster", mmNone, "", false, 0, false, "SET SYS NM,0"},
        ConfigCase{"OnAirWithClient", mmOnAirConnects, "", false, 0, true, "SET SYS NM,1,ONAIR1,10.0.0.5"},
        ConfigCase{"OnAirWithoutClient", mmOnAirConnects, "", false, 0, false, "SET SYS NM,1,,"},
        ConfigCase{"HigherMasterWithoutPortGets6931Twice", mmNetworkMaster, "upper", false, 0, false,
                   "SET SYS NM,2,upper:6931,10.0.0.1:6931"},
        ConfigCase{"HigherMasterWithPort", mmNetworkMaster, "upper:7000", false, 0, false,
                   "SET SYS NM,2,upper:7000,10.0.0.1:7000"},
        ConfigCase{"SerialRemoteTcp", mmSerial, "", true, serRemoteTCP, false, "SET SYS NM,3,192.168.0.9:4001"},
        ConfigCase{"SerialTcpPort", mmSerial, "", true, serTCPPort, false, "SET SYS NM,3,2"},
        ConfigCase{"SerialComPortSettingsEscaped", mmSerial, "", true, serCOMMPort, false,
                   "SET SYS NM,3,COM2,9600{2C}n{2C}8{2C}1"},
        ConfigCase{"SerialNotEnabled", mmSerial, "", false, serCOMMPort, false, "SET SYS NM,3"}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.Name); });

// --- Log and cart-group status ------------------------------------------------

TEST(SendingStatus, LogStatusCarriesStatusBreakAndFlags)
{
    Sender s;
    // lsCued is sent as 11.
    s.Splits.Status = lsCued;
    s.Splits.CurrentBreak = qdDateFunctions.TextToSerialDate(QStringLiteral("2026-12-14T10:15:30"));
    s.Splits.Near = true;
    s.Splits.Completed = true;

    EXPECT_TRUE(s.Messenger.SendLogStatus(5));
    // The break is written as date and time to the second. Near and Completed give the first and
    // last flags as 1.
    EXPECT_EQ(s.Links.Sends, (std::vector<LinkSend>{{"SET LOG STATUS,11,2026-12-14T10:15:30,1,0,1\r\n", 5, 0}}));
}

TEST(SendingStatus, LogStatusToMasterFollowsMasterMode)
{
    // A default SerialDate, formatted the same way the sender formats an unset break.
    const SerialDate none;
    Sender s;
    s.Control().MasterMode = mmNone;
    EXPECT_TRUE(s.Messenger.SendLogStatusToMaster());
    s.Control().MasterMode = mmSerial;
    // No master succeeds without sending; serial mode fails without sending.
    EXPECT_FALSE(s.Messenger.SendLogStatusToMaster());
    EXPECT_TRUE(s.Links.Sends.empty());

    s.Control().MasterMode = mmOnAirConnects;
    EXPECT_TRUE(s.Messenger.SendLogStatusToMaster());
    s.Control().MasterMode = mmNetworkMaster;
    EXPECT_TRUE(s.Messenger.SendLogStatusToMaster());
    const QString status = "SET LOG STATUS,18," + qdDateFunctions.FormatSerialDate(none, 2) + ",0,0,0";
    // With no status set it is sent as 18. The on-air copy lacks CR LF, and the copy to 2 has it.
    EXPECT_EQ(s.Links.Sends, (std::vector<LinkSend>{{status, -1, 0}, {status + "\r\n", 2, 0}}));
}

TEST(SendingStatus, CartGroupStatusOneMessagePerPlayer)
{
    Sender s;
    s.Splits.Players[1].Status = lsPlaying;
    s.Splits.Players[1].GroupNo = 12;
    s.Splits.Players[1].NearEnd = true;
    s.Splits.Players[2].Status = lsCued;
    s.Splits.Players[2].GroupNo = 400;
    s.Splits.Players[2].ReachedExtro = true;
    s.Splits.Players[2].AudioCompleted = true;

    EXPECT_TRUE(s.Messenger.SendCartGroupStatus(-1));
    // One message per player: player number, status code (lsPlaying 5, lsCued 11), group number,
    // then the NearEnd, ReachedExtro and AudioCompleted flags.
    EXPECT_EQ(s.Links.Sends,
              (std::vector<LinkSend>{{"SET CG STATUS,1,5,12,1,0,0", -1, 0}, {"SET CG STATUS,2,11,400,0,1,1", -1, 0}}));
}

} // namespace

// The interpreter and the sending logic with the real split collection: a
// command from the master fans out to every split but its source, on the
// splits' own connections, through the network master's sending.
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/protocol/cCommandInterpreter.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/splits/cSplits.h"
#include "netmaster/app/cSplitsNetworkAdapter.h"
#include "netmaster/network/tests/interp_fakes.h"

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order. Links and State exist before Messenger takes them,
// Messenger before Splits gets its address, Splits before Adapter, and Messenger before
// Interpreter.
struct LiveNetwork
{
    RecordingLinks Links;
    NetworkMasterState State;
    cSettings Settings;
    cNetworkMessenger Messenger{Links, State};
    // Only the messenger is given; the other three services are null.
    cSplits Splits{SplitsServices{&Messenger, nullptr, nullptr, nullptr}};
    cSplitsNetworkAdapter Adapter{Splits};
    QStringList ComLog;
    cCommandInterpreter Interpreter{Messenger};

    LiveNetwork()
    {
        // Com-log lines go to ComLog instead of a file, so tests can compare them.
        Adapter.SetComLogFileWriter([this](const QString& line) { ComLog << line; });
        Messenger.SetSplits(&Adapter);
        Messenger.SetSettings(&Settings);
        // On-air-connects mode with both respond flags on, so log play and other log commands are
        // handled and answered.
        Settings.NetworkControl->MasterMode = mmOnAirConnects;
        Settings.NetworkControl->RespondLogPlayCommands = true;
        Settings.NetworkControl->RespondLogOtherCommands = true;
        // Grows the connection table so Connections[3] exists. It is named "north", which is why
        // sends to 3 log as [T:north] while sends to 4, unnamed, log as [T:004].
        State.GrowTo(4);
        State.Connections[3].RemoteName = QStringLiteral("north");
        // Split comm refs 3 and 4 match the connection numbers the sends go to.
        Splits.AddSplit(3, QStringLiteral("North"), QStringLiteral("10.0.0.3"));
        Splits.AddSplit(4, QStringLiteral("South"), QStringLiteral("10.0.0.4"));
    }
    bool Process(const QString& message, int32_t source, bool fail = false)
    {
        // Every message gets the same origin label, which shows up as "PrcMsg:[F:src]:..." in
        // ComLog; fail is passed through unchanged.
        return Interpreter.ProcessMessage(QStringLiteral("[F:src]"), message, true, source, fail);
    }
};

TEST(InterpWithSplits, MasterCommandReachesEverySplitOnItsConnection)
{
    LiveNetwork net;
    EXPECT_TRUE(net.Process(QStringLiteral("LOG RECUE"), crOnAirProgram));
    // From the on-air program, the command goes to both splits, each with CRLF added.
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"LOG RECUE\r\n", 3, 0}, {"LOG RECUE\r\n", 4, 0}}));
    EXPECT_EQ(net.ComLog,
              (QStringList{"PrcMsg:[F:src]:LOG RECUE", "MsgOut:[T:north]:LOG RECUE", "MsgOut:[T:004]:LOG RECUE"}));
}

TEST(InterpWithSplits, CommandFromASplitLeavesItsSourceOut)
{
    LiveNetwork net;
    // From split 3 the command goes only to 4. The report to -1 has no CRLF, and its date
    // 1899-12-30 is serial day 0.
    EXPECT_TRUE(net.Process(QStringLiteral("LOG DUMP"), 3));
    // The master hears of every dump; no break was cued, so the date is day 0.
    EXPECT_EQ(net.Links.Sends,
              (std::vector<LinkSend>{{"LOG DUMP\r\n", 4, 0}, {"LOG DUMPED 1899-12-30T00:00:00", -1, 0}}));
}

TEST(InterpWithSplits, KeepAliveAnswerMakesTheSplitGood)
{
    LiveNetwork net;
    // Three health checks pending makes split 4 bad before the answer arrives.
    net.State.Connections[4].LastHealthSent = qdDateFunctions.NowSerialDate();
    net.State.Connections[4].NumHealthPending = 3;
    ASSERT_EQ(net.Splits.GetSplitByCommRef(4)->Status, shBad);

    // A "*" from connection 4 marks only that split good; split 3 stays bad.
    EXPECT_TRUE(net.Process(QStringLiteral("*"), 4));
    EXPECT_EQ(net.Splits.GetSplitByCommRef(4)->Status, shGood);
    EXPECT_EQ(net.Splits.GetSplitByCommRef(3)->Status, shBad);
}

TEST(InterpWithSplits, FailureReportOnlyFromASplit)
{
    LiveNetwork net;
    // With fail set, source 3 (a split) returns true and source 7 (no split) returns false.
    // Neither sends anything.
    EXPECT_TRUE(net.Process(QStringLiteral("LOG GO"), 3, true));
    EXPECT_FALSE(net.Process(QStringLiteral("LOG GO"), 7, true));
    EXPECT_TRUE(net.Links.Sends.empty());
}

TEST(InterpWithSplits, SplitNamesReportedInCollectionOrder)
{
    LiveNetwork net;
    EXPECT_TRUE(net.Messenger.SendSplitNamesToMaster());
    // Names joined by commas, in the order AddSplit added them.
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"SET SPLITS NAMES,North,South", -1, 0}}));
}

TEST(InterpWithSplits, CartGroupListReachesTheSplitAndIsAnsweredMerged)
{
    LiveNetwork net;
    // Entries are comma-separated, with fields split by '|': group, shortest, longest, then
    // optional title and priority. "8|10|20" gives only lengths.
    EXPECT_TRUE(net.Process(QStringLiteral("SET CG INS,7|30|60|Seven|55,8|10|20"), 3));
    const cSplit* north = net.Splits.GetSplitByCommRef(3);
    ASSERT_NE(north, nullptr);
    EXPECT_FLOAT_EQ(north->CartGroupSplit(7)->ShortestLength, 30.0f);
    EXPECT_FLOAT_EQ(north->CartGroupSplit(7)->LongestLength, 60.0f);
    EXPECT_FLOAT_EQ(north->CartGroupSplit(7)->PriorityLength, 55.0f);
    EXPECT_EQ(north->CartGroupSplit(7)->ItemTitle, QStringLiteral("Seven"));
    EXPECT_FLOAT_EQ(north->CartGroupSplit(8)->LongestLength, 20.0f);

    // A second list replaces the first whole.
    EXPECT_TRUE(net.Process(QStringLiteral("SET CG INS,8|11|21"), 3));
    // Group 7 was left out of the second list, so it falls back to shortest 0, priority -1 and an
    // empty title.
    EXPECT_FLOAT_EQ(north->CartGroupSplit(7)->ShortestLength, 0.0f);
    EXPECT_FLOAT_EQ(north->CartGroupSplit(7)->PriorityLength, -1.0f);
    EXPECT_TRUE(north->CartGroupSplit(7)->ItemTitle.isEmpty());

    net.Links.Sends.clear();
    // The master's question is answered from split 3's latest values for group 8: 11 and 21.
    EXPECT_TRUE(net.Process(QStringLiteral("GET CG GL,8"), crOnAirProgram));
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"SET CG GL,8,11,21", -1, 0}}));
}

TEST(InterpWithSplits, NamesOfASlaveNetworkMasterBecomeItsSplitName)
{
    LiveNetwork net;
    EXPECT_TRUE(net.Process(QStringLiteral("SET SPLITS NAMES,East,West"), 4));
    const cSplit* south = net.Splits.GetSplitByCommRef(4);
    ASSERT_NE(south, nullptr);
    // The slave master's names are joined with '+' into one split name, and the split counts as 2.
    // The names report sent up uses the joined name.
    EXPECT_EQ(south->SplitName(), QStringLiteral("East+West"));
    EXPECT_EQ(south->NumberSplits(), 2);
    EXPECT_EQ(net.Links.Sends.back(), (LinkSend{"SET SPLITS NAMES,North,East+West", -1, 0}));
}

TEST(InterpWithSplits, RangeTitlesReachTheSplitAndTheSettings)
{
    LiveNetwork net;
    EXPECT_TRUE(net.Process(QStringLiteral("SET CGR INS,1|News,2|Sport,3|Weather{2C} local"), 3));
    // The {2C} in the sent text comes out as a comma in the stored title. Range 2's name also
    // lands in the settings, and the master gets CGR EDITED.
    EXPECT_EQ(net.Splits.GetSplitByCommRef(3)->CartGroupRange(3), QStringLiteral("Weather, local"));
    EXPECT_EQ(net.Settings.CartGroupRangeName(2), QStringLiteral("Sport"));
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{"CGR EDITED", -1, 0}}));
}

TEST(InterpWithSplits, ReportFromAConnectionWithoutSplitChangesNoSplit)
{
    LiveNetwork net;
    // Connection 9 has no split. The play report returns false; SET CG IN returns true but leaves
    // group 7 unchanged on both splits.
    EXPECT_FALSE(net.Process(QStringLiteral("CG PLAYCOMPLETE 7"), 9));
    EXPECT_TRUE(net.Process(QStringLiteral("SET CG IN,7,30,60,Title"), 9));
    EXPECT_FLOAT_EQ(net.Splits.GetSplitByCommRef(3)->CartGroupSplit(7)->ShortestLength, 0.0f);
    EXPECT_FLOAT_EQ(net.Splits.GetSplitByCommRef(4)->CartGroupSplit(7)->ShortestLength, 0.0f);
}

} // namespace

// Three network masters on loopback, each the higher network master of the
// next (A below B, B below C, C below A): the GUID reports find the ring,
// and a network master that found it takes only "CFG", "CONFIG" and "GET"
// messages, answers no keep-alive and sends nothing to its own master until
// its links are reopened.
#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/interp_fakes.h"
#include "netmaster/network/tests/netwin_loopback.h"
#include "netmaster/network/links/uComm3.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct RingMember
{
    cSettings Settings;
    RecordingSplits Splits;
    cNetworkMaster Net;

    explicit RingMember(int number)
    {
        Settings.GUID = QStringLiteral("{0000000%1-AAAA-BBBB-CCCC-DDDDDDDDDDDD}").arg(number);
        cNetworkControl& control = *Settings.NetworkControl;
        control.AllowSlaveConnections = true;
        control.SlaveConnectionPort = 0;
        control.RespondLogPlayCommands = true;
        control.RespondLogOtherCommands = true;
        Net.SetSettings(&Settings);
        Net.SetSplits(&Splits, nullptr);
    }
    cNetworkControl& Control() { return *Settings.NetworkControl; }
};

class E2eRing : public ::testing::Test
{
protected:
    std::array<std::unique_ptr<RingMember>, 3> Ring;

    void SetUp() override
    {
        TestPrompter().Reset();
        for (int i = 0; i < 3; ++i) {
            Ring[size_t(i)] = std::make_unique<RingMember>(i + 1);
            ASSERT_TRUE(Ring[size_t(i)]->Net.LoadSettings());
            // Keep the port the system picked across reopenings.
            Ring[size_t(i)]->Control().SlaveConnectionPort = Ring[size_t(i)]->Net.CommRemote().ListeningPort();
        }
        for (int i = 0; i < 3; ++i) {
            RingMember& member = *Ring[size_t(i)];
            member.Control().MasterMode = mmNetworkMaster;
            member.Control().MasterAddress =
                QStringLiteral("127.0.0.1:%1").arg(Ring[size_t((i + 1) % 3)]->Control().SlaveConnectionPort);
            member.Net.InitialiseNetworkSockets();
        }
    }
    bool AllFoundTheLoop() const
    {
        for (const auto& member : Ring)
            if (!member->Net.LoopDetected())
                return false;
        return true;
    }
};

TEST_F(E2eRing, EveryMemberFindsTheLoopAndClosesItsGate)
{
    ASSERT_TRUE(WaitFor([&] { return AllFoundTheLoop(); }, 10000));
    // Each found it once, warned without waiting.
    const QList<ScriptedPrompter::Shown> shown = TestPrompter().ShownItems();
    EXPECT_EQ(shown.size(), 3);
    for (const ScriptedPrompter::Shown& item : shown) {
        EXPECT_FALSE(item.modal);
        EXPECT_TRUE(item.text.startsWith(QLatin1String("A 'Velmar Network Loop' has been detected:")));
    }

    // A peer of A (no handshake) tries a command, a question and a keep-alive.
    RingMember& a = *Ring[0];
    LoopbackSplit probe(QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(probe.Connect(quint16(a.Net.CommRemote().ListeningPort())));
    ASSERT_TRUE(probe.WaitForLine(QStringLiteral("SET SYS NM,")));
    probe.Lines.clear();
    a.Splits.Calls.clear();
    probe.Send(QStringLiteral("LOG GO"));
    probe.Send(QStringLiteral("GET SPLITS COUNT"));
    probe.Send(QStringLiteral("?"));
    ASSERT_TRUE(probe.WaitForLine(QStringLiteral("SET SPLITS COUNT")));
    Settle(200);
    EXPECT_TRUE(probe.Lines.contains(QStringLiteral("+FAIL LOG GO")));
    EXPECT_FALSE(probe.HasLine(QStringLiteral("*")));
    EXPECT_TRUE(a.Splits.Calls.filter(QStringLiteral("BreakPlay")).isEmpty());
    // Nothing goes up to A's own master.
    EXPECT_FALSE(a.Net.Messenger().SendMessageToMaster(QStringLiteral("LOG EDITED")));
}

TEST_F(E2eRing, ReopeningClearsTheLoopUntilTheNextReport)
{
    ASSERT_TRUE(WaitFor([&] { return AllFoundTheLoop(); }, 10000));
    // One member reopening alone hears no report: the member below it still
    // keeps its gate closed.
    RingMember& b = *Ring[1];
    b.Net.InitialiseNetworkSockets();
    EXPECT_FALSE(b.Net.LoopDetected());
    Settle(500);
    EXPECT_FALSE(b.Net.LoopDetected());

    // Once every member reopened, the reports flow again and find the ring again.
    for (const auto& member : Ring) {
        member->Net.InitialiseNetworkSockets();
        EXPECT_FALSE(member->Net.LoopDetected());
    }
    EXPECT_TRUE(WaitFor([&] { return AllFoundTheLoop(); }, 10000));
}

} // namespace

// Opening and closing the network links by the settings, with real sockets
// on loopback: the listening port, "/NONETWORK", the warning for a link that
// fails to open (once, without waiting), and the client link to a higher
// network master coming back by itself.
#include "netmaster/network/links/LinkRetry.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/comm_test_wait.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "common/helpers/cqdSystemFunctions.h"
#include "netmaster/network/links/uComm3.h"
#include "netmaster/network/links/uNetControlServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct LinksRig
{
    cSettings Settings;
    cNetworkMaster Net;

    LinksRig()
    {
        TestPrompter().Reset();
        Settings.GUID = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
        Net.SetSettings(&Settings);
    }
    cNetworkControl& Control() { return *Settings.NetworkControl; }
};

// A port on 127.0.0.1 that nobody listens on (just now).
uint16_t FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The warnings shown, each checked to be non-modal.
QStringList Warnings()
{
    QStringList texts;
    for (const ScriptedPrompter::Shown& shown : TestPrompter().ShownItems()) {
        EXPECT_FALSE(shown.modal) << shown.text.toStdString();
        texts << shown.text;
    }
    return texts;
}

// Reads lines from one accepted socket.
struct PeerLines
{
    QTcpSocket* Socket = nullptr;
    QByteArray Buffer;
    QStringList Lines;
    void Pump()
    {
        if (!Socket)
            return;
        Buffer += Socket->readAll();
        qsizetype end;
        while ((end = Buffer.indexOf("\r\n")) >= 0) {
            Lines << QString::fromUtf8(Buffer.left(end));
            Buffer.remove(0, end + 2);
        }
    }
};

TEST(NetwinLinks, NoNetworkSwitchOpensNothing)
{
    LinksRig rig;
    rig.Control().AllowSlaveConnections = true;
    const QString before = qdGeneralFunctions.StartupOptions();
    qdGeneralFunctions.SetStartupOptions(QStringLiteral("/Profile=x /nonetwork"));
    EXPECT_TRUE(rig.Net.LoadSettings());
    qdGeneralFunctions.SetStartupOptions(before);

    EXPECT_FALSE(rig.Net.CommRemote().Listening());
    EXPECT_FALSE(rig.Net.TimerRunning());
}

TEST(NetwinLinks, ListeningPortFollowsTheSettingAndConfigurationChanged)
{
    LinksRig rig;
    rig.Control().AllowSlaveConnections = true;
    rig.Control().SlaveConnectionPort = 0; // a free port the system picks
    ASSERT_TRUE(rig.Net.LoadSettings());
    EXPECT_TRUE(rig.Net.CommRemote().Listening());
    EXPECT_TRUE(rig.Net.TimerRunning());

    // A connection made stays when listening stops.
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, quint16(rig.Net.CommRemote().ListeningPort()));
    ASSERT_TRUE(WaitFor([&] { return rig.Net.CommRemote().ConnectionCount() == 1; }));

    rig.Control().AllowSlaveConnections = false;
    emit rig.Control().ConfigurationChanged();
    EXPECT_FALSE(rig.Net.CommRemote().Listening());
    Settle(100);
    EXPECT_EQ(rig.Net.CommRemote().ConnectionCount(), 1);
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST(NetwinLinks, FailedOpeningWarnsOnceWithoutWaiting)
{
    QTcpServer occupier;
    ASSERT_TRUE(occupier.listen(QHostAddress::Any, 0));
    LinksRig rig;
    rig.Control().MasterMode = mmOnAirConnects;
    rig.Control().MasterVelmarControlPort = occupier.serverPort();

    rig.Net.InitialiseNetworkSockets();
    rig.Net.InitialiseNetworkSockets();
    const QStringList warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(
        QLatin1String("There was a problem opening the connection that allows Velmar to connect")));
    // The other links still opened.
    EXPECT_TRUE(rig.Net.TimerRunning());
}

TEST(NetwinLinks, MasterNamedAsThisComputerIsNotConnected)
{
    LinksRig rig;
    rig.Control().MasterMode = mmNetworkMaster;
    rig.Control().MasterAddress = qdSystemFunctions.ComputerName().toUpper();
    rig.Net.InitialiseNetworkSockets();
    EXPECT_FALSE(rig.Net.CommRemote().Active());
    EXPECT_FALSE(rig.Net.MasterLinkRetry().Wanted());
    Settle(100);
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST(NetwinLinks, LinkToHigherMasterComesBackWithoutReopening)
{
    const uint16_t port = FreePort();
    LinksRig rig;
    rig.Control().MasterMode = mmNetworkMaster;
    rig.Control().MasterAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    rig.Net.InitialiseNetworkSockets();

    // Nobody listens: the failure warns once, the retries only log.
    ASSERT_TRUE(WaitFor([&] { return rig.Net.MasterLinkRetry().Attempts() >= 2; }, 6000));
    EXPECT_EQ(Warnings().size(), 1);
    EXPECT_TRUE(Warnings().value(0).startsWith(
        QStringLiteral("There was a problem opening the connection to the Velmar Network Master on '127.0.0.1:%1'")
            .arg(port)));

    // A retry connects the link only: a loop found meanwhile stays found.
    rig.Net.State().LoopDetected = true;
    QTcpServer master;
    ASSERT_TRUE(master.listen(QHostAddress::LocalHost, port));
    PeerLines first;
    ASSERT_TRUE(WaitFor([&] { return (first.Socket = master.nextPendingConnection()) != nullptr; }, 10000));
    ASSERT_TRUE(WaitFor([&] {
        first.Pump();
        return first.Lines.size() >= 2;
    }));
    EXPECT_TRUE(first.Lines[0].startsWith(QLatin1String("+Connected AppName=\"VelmarNetMaster3\"")));
    EXPECT_EQ(first.Lines[1], QStringLiteral("GET LOG CURRENTITEMS"));
    EXPECT_TRUE(rig.Net.HasMaster());
    EXPECT_TRUE(rig.Net.State().LoopDetected);

    // The master drops the link: it comes back after the first pause.
    first.Socket->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !rig.Net.HasMaster(); }));
    PeerLines second;
    ASSERT_TRUE(WaitFor([&] { return (second.Socket = master.nextPendingConnection()) != nullptr; }, 4000));
    ASSERT_TRUE(WaitFor([&] {
        second.Pump();
        return !second.Lines.isEmpty();
    }));
    EXPECT_TRUE(second.Lines[0].startsWith(QLatin1String("+Connected")));
    EXPECT_EQ(Warnings().size(), 1);
}

// Connects from one loopback address to a port on another; true when the
// connection is still open a while later (a refused peer is closed at once).
bool StaysConnected(const QString& from, const QString& to, uint16_t port)
{
    QTcpSocket peer;
    if (!peer.bind(QHostAddress(from)))
        return false;
    peer.connectToHost(QHostAddress(to), port);
    if (!WaitFor([&] {
            return peer.state() == QAbstractSocket::ConnectedState || peer.state() == QAbstractSocket::UnconnectedState;
        }))
        return false;
    Settle(300);
    const bool open = peer.state() == QAbstractSocket::ConnectedState;
    // Leave: the listener sees the close before the next peer comes (the
    // control server hands control on only then).
    peer.disconnectFromHost();
    WaitFor([&] { return peer.state() == QAbstractSocket::UnconnectedState; });
    Settle(100);
    return open;
}

TEST(NetwinLinks, EveryListenerKeepsOnlyTheAllowedPeers)
{
    struct Case
    {
        const char* Name;
        std::function<uint16_t(LinksRig&)> Open; // sets the listener up, opens the links, gives its port
    };
    const Case cases[] = {
        {"port for splits and slaves",
         [](LinksRig& rig) {
             rig.Control().AllowSlaveConnections = true;
             rig.Control().SlaveConnectionPort = 0;
             rig.Net.InitialiseNetworkSockets();
             return uint16_t(rig.Net.CommRemote().ListeningPort());
         }},
        {"control server",
         [](LinksRig& rig) {
             rig.Control().MasterMode = mmOnAirConnects;
             rig.Control().MasterVelmarControlPort = FreePort();
             rig.Net.InitialiseNetworkSockets();
             return uint16_t(rig.Control().MasterVelmarControlPort);
         }},
        {"monitor port",
         [](LinksRig& rig) {
             rig.Control().SerialEnabled = true;
             rig.Control().SerialMonitorPort = FreePort();
             rig.Net.InitialiseNetworkSockets();
             return uint16_t(rig.Control().SerialMonitorPort);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LinksRig rig;
        rig.Control().AllowedPeerAddresses = cNetworkControl::ParseAddressList(QStringLiteral("127.0.0.2, 10.9.9.9"));
        const uint16_t port = c.Open(rig);
        ASSERT_NE(port, 0);
        EXPECT_FALSE(StaysConnected(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), port));
        EXPECT_TRUE(StaysConnected(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1"), port));

        // An empty list lets any peer in again once the links are reopened.
        rig.Control().AllowedPeerAddresses.clear();
        rig.Net.InitialiseNetworkSockets();
        EXPECT_TRUE(StaysConnected(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), port));
        EXPECT_TRUE(Warnings().isEmpty());
    }
}

TEST(NetwinLinks, ListenersAreBoundToTheConfiguredAddress)
{
    LinksRig rig;
    rig.Control().ListenBindAddress = QStringLiteral("127.0.0.3");
    rig.Control().AllowSlaveConnections = true;
    rig.Control().SlaveConnectionPort = 0;
    rig.Net.InitialiseNetworkSockets();
    const uint16_t port = uint16_t(rig.Net.CommRemote().ListeningPort());
    ASSERT_NE(port, 0);
    EXPECT_TRUE(StaysConnected(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3"), port));
    EXPECT_FALSE(StaysConnected(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), port));

    EXPECT_TRUE(Warnings().isEmpty());
}

TEST(NetwinLinks, BindAddressThatIsNoNumericAddressFailsTheOpening)
{
    LinksRig rig;
    rig.Control().ListenBindAddress = QStringLiteral("studio-a");
    rig.Control().AllowSlaveConnections = true;
    rig.Control().SlaveConnectionPort = 0;
    rig.Net.InitialiseNetworkSockets();
    EXPECT_FALSE(rig.Net.CommRemote().Listening());
    const QStringList warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(
        QLatin1String("There was a problem opening the connection that allows Network Slaves to connect")));
}

// A master reached by an address that is not recognised as this computer's
// (a name or a forwarded port) shows who it is by its handshake.
TEST(NetwinLinks, MasterThatIsThisNetworkMasterItselfIsDroppedForGood)
{
    QTcpServer master;
    ASSERT_TRUE(master.listen(QHostAddress::LocalHost, 0));
    LinksRig rig;
    rig.Control().MasterMode = mmNetworkMaster;
    rig.Control().MasterAddress = QStringLiteral("127.0.0.1:%1").arg(master.serverPort());
    rig.Net.InitialiseNetworkSockets();

    PeerLines link;
    ASSERT_TRUE(WaitFor([&] { return (link.Socket = master.nextPendingConnection()) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] {
        link.Pump();
        return link.Lines.size() >= 2;
    }));
    link.Socket->write("+Connected AppName=\"VelmarNetMaster3\" Version=\"3.6.0\" GUID=\"" +
                       rig.Settings.GUID.toLower().toUtf8() + "\"\r\nGET SPLITS COUNT\r\n");
    ASSERT_TRUE(WaitFor([&] { return link.Socket->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(rig.Net.HasMaster());
    EXPECT_FALSE(rig.Net.MasterLinkRetry().Wanted());

    // No answer went out, and no new attempt follows the first pause.
    link.Pump();
    EXPECT_TRUE(link.Lines.filter(QStringLiteral("SET SPLITS COUNT")).isEmpty());
    Settle(1500);
    EXPECT_FALSE(master.hasPendingConnections());
    EXPECT_TRUE(Warnings().isEmpty());

    // Reopening the links (the settings changed) tries again.
    rig.Net.InitialiseNetworkSockets();
    EXPECT_TRUE(WaitFor([&] { return master.hasPendingConnections(); }));
}

TEST(NetwinLinks, RetryingStopsWhenTheMasterModeChanges)
{
    const uint16_t port = FreePort();
    LinksRig rig;
    rig.Control().MasterMode = mmNetworkMaster;
    rig.Control().MasterAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    rig.Net.InitialiseNetworkSockets();
    ASSERT_TRUE(WaitFor([&] { return rig.Net.MasterLinkRetry().AttemptPending(); }));

    rig.Control().MasterMode = mmNone; // changed, links not yet reopened
    QTcpServer master;
    ASSERT_TRUE(master.listen(QHostAddress::LocalHost, port));
    Settle(2500);
    EXPECT_FALSE(master.hasPendingConnections());
    EXPECT_FALSE(rig.Net.MasterLinkRetry().Wanted());
}

TEST(NetwinLinks, ReopeningStopsTheRetries)
{
    const uint16_t port = FreePort();
    LinksRig rig;
    rig.Control().MasterMode = mmNetworkMaster;
    rig.Control().MasterAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    rig.Net.InitialiseNetworkSockets();
    ASSERT_TRUE(WaitFor([&] { return rig.Net.MasterLinkRetry().AttemptPending(); }));

    rig.Control().MasterMode = mmNone;
    rig.Net.InitialiseNetworkSockets();
    EXPECT_FALSE(rig.Net.MasterLinkRetry().AttemptPending());
    EXPECT_FALSE(rig.Net.MasterLinkRetry().Wanted());
}

} // namespace

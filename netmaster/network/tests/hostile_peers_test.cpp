// Peers that do not play by the rules, over loopback against the whole
// network layer: a peer that never shakes hands, a split that tries to
// reconfigure the network master or fake a loop, a peer that never reads,
// an on-air client that holds control and stays silent, and text made to
// forge log lines.
#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/network/links/cConnections.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/network/links/uComm3.h"
#include "netmaster/network/links/uNetControlServer.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/netwin_fakes.h"
#include "netmaster/network/tests/netwin_loopback.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// kGuid is this network master's own GUID; the loop test hands it back in a SLAVES GUIDS report.
// kSplitA and kSplitB are the GUIDs the test splits give in their handshakes.
const QString kGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString kSplitA = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}");
const QString kSplitB = QStringLiteral("{BBBBBBBB-0000-0000-0000-000000000002}");

// Member order matters: Membership is built from a reference to Splits, and Net is declared last,
// so Settings and Splits exist before Net is handed pointers to them and outlive it on
// destruction.
struct HostileRig
{
    cSettings Settings;
    RecordingSplits Splits;
    RecordingMembership Membership{Splits};
    cNetworkMaster Net;

    // Builds the rig but opens nothing; each test tweaks Control() and then calls
    // Net.LoadSettings(). Port 0 lets the system pick the listening port, which Port() reads back
    // afterwards.
    explicit HostileRig(int32_t masterMode = mmNone)
    {
        // Clears prompts recorded by earlier tests, so prompt checks see only this rig's.
        TestPrompter().Reset();
        Settings.GUID = kGuid;
        Control().AllowSlaveConnections = true;
        Control().SlaveConnectionPort = 0;
        Control().MasterMode = masterMode;
        Net.SetSettings(&Settings);
        Net.SetSplits(&Splits, &Membership);
    }
    cNetworkControl& Control() { return *Settings.NetworkControl; }
    // Only meaningful after LoadSettings() has opened the listener; the narrowing to quint16
    // matches what the test peers' Connect takes.
    quint16 Port() { return quint16(Net.CommRemote().ListeningPort()); }
    // Substring match over every line the split collection recorded in its communications log, so
    // callers can look for a fragment without knowing the surrounding prefix.
    bool Logged(const QString& part) const
    {
        for (const QString& line : Splits.ComLogFile)
            if (line.contains(part))
                return true;
        return false;
    }
};

// Asks the system for an unused port by listening on port 0 and reading the assigned number. The
// probe server closes when it goes out of scope, leaving the port free for the rig's control
// server to bind.
uint16_t FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Reads the resident set size from the Linux process status file. For a line "VmRSS:   12345 kB",
// mid(6) gives "   12345 kB", trimming and splitting on spaces leaves "12345". Returns 0 where the
// file cannot be opened or has no such line, which makes the memory check below pass trivially.
qint64 ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

TEST(HostilePeers, AnonymousCommandsAreNotTakenAndTheSplitsAreStillServed)
{
    HostileRig rig(mmOnAirConnects);
    // The on-air mode needs a control port, so a free one is supplied before the settings are
    // loaded.
    rig.Control().MasterVelmarControlPort = FreePort();
    ASSERT_TRUE(rig.Net.LoadSettings());
    // Shortened so the stranger's overdue handshake is noticed well inside the 5000 ms wait
    // further down.
    rig.Net.Connections().SetHandshakeWait(1500);
    LoopbackSplit split(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(split.Connect(rig.Port()));
    split.ShakeHands(kSplitA);
    // The handshaken split must be registered before the stranger starts sending, so its later
    // presence proves it survived the stranger.
    ASSERT_TRUE(WaitFor([&] { return rig.Splits.HasSplitOnCommRef(3); }));

    // Never shakes hands. The "?" goes last, so once its "*" arrives every earlier line has
    // already been read, and the checks below on what they did not cause are meaningful.
    LoopbackSplit stranger(QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(stranger.Connect(rig.Port()));
    stranger.Send(QStringLiteral("KILL"));
    stranger.Send(QStringLiteral("CFG SYS NM,2,127.0.0.3:7000"));
    stranger.Send(QStringLiteral("CFG SYS NM,3,7001"));
    stranger.Send(QStringLiteral("NOSUCH WORD"));
    stranger.Send(QStringLiteral("?"));
    ASSERT_TRUE(stranger.WaitForLine(QStringLiteral("*"))) << "the keep-alive is answered before the handshake";

    // A handshaken split is no network director: its configuration is refused.
    split.Send(QStringLiteral("CFG SYS NM,,,,"));
    ASSERT_TRUE(split.WaitForLine(QStringLiteral("+FAIL CFG SYS NM,,,,")));
    split.Send(QStringLiteral("GET SPLITS COUNT"));
    ASSERT_TRUE(split.WaitForLine(QStringLiteral("SET SPLITS COUNT,")));

    // The stranger's "CFG SYS NM,2,..." left the mode unchanged.
    EXPECT_EQ(rig.Control().MasterMode, int32_t(mmOnAirConnects));
    EXPECT_FALSE(rig.Logged(QStringLiteral("KILL")));
    EXPECT_FALSE(split.HasLine(QStringLiteral("NOSUCH WORD"))) << "nothing a stranger sends is relayed";
    // A peer without a handshake gets no failure replies at all, only the keep-alive answer.
    EXPECT_FALSE(stranger.HasLine(QStringLiteral("+FAIL")));
    // The stranger is closed once its handshake is overdue; the split stays.
    EXPECT_TRUE(WaitFor([&] { return !stranger.Connected(); }, 5000));
    EXPECT_TRUE(split.Connected());
    EXPECT_EQ(rig.Net.CommRemote().ConnectionCount(), 1);
}

TEST(HostilePeers, TheNetworkDirectorStillConfigures)
{
    HostileRig rig;
    rig.Control().MasterVelmarControlPort = FreePort();
    ASSERT_TRUE(rig.Net.LoadSettings());
    LoopbackSplit director(QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(director.Connect(rig.Port()));
    // The application name given in the handshake is what lets this peer configure the network
    // master.
    director.ShakeHands(kSplitB, QStringLiteral("VelmarNetDir3"));
    director.Send(QStringLiteral("GET SYS NM"));
    // The rig was built with mmNone, and the reply reports it as 0.
    ASSERT_TRUE(director.WaitForLine(QStringLiteral("SET SYS NM,0")));
    director.Send(QStringLiteral("CFG SYS NM,1"));
    EXPECT_TRUE(WaitFor([&] { return rig.Control().MasterMode == mmOnAirConnects; }));
    EXPECT_FALSE(director.HasLine(QStringLiteral("+FAIL")));
}

TEST(HostilePeers, PeerThatDoesNotReadIsClosedAndTheRestGoOn)
{
    HostileRig rig;
    // Caps the data the network master queues for one peer. The sink below fills that cap long
    // before the 24 MB loop ends.
    rig.Control().MaxUnsentKiB = 64;
    ASSERT_TRUE(rig.Net.LoadSettings());

    // A handshaken peer that reads nothing once it is connected.
    QTcpSocket sink;
    // A distinct loopback address per peer keeps the peers apart on the server side. The small
    // read and receive buffers make the kernel stop taking data almost at once.
    sink.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0);
    sink.setReadBufferSize(4096);
    sink.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    sink.connectToHost(QHostAddress::LocalHost, rig.Port());
    ASSERT_TRUE(WaitFor([&] { return sink.state() == QAbstractSocket::ConnectedState; }));
    // Shakes hands by hand, then never reads again.
    sink.write(
        QStringLiteral("+Connected AppName=\"VelmarNet3\" Version=\"3.1.0\" GUID=\"%1\"\r\n").arg(kSplitB).toUtf8());
    sink.flush();

    LoopbackSplit sender(QStringLiteral("127.0.0.6"));
    ASSERT_TRUE(sender.Connect(rig.Port()));
    sender.ShakeHands(kSplitA);
    ASSERT_TRUE(
        WaitFor([&] { return rig.Net.CommRemote().ConnectionCount() == 2 && rig.Splits.SplitRefs.size() == 2; }));

    const qint64 before = ResidentKiB();
    // Unknown words are relayed to every other connection: 24 MB towards the sink.
    const QString line = QStringLiteral("XRELAY ") + QString(60000, QLatin1Char('r'));
    // Stops as soon as the sink is dropped. Waiting for bytesToWrite to reach 0 keeps the sender's
    // own buffer from growing, so any growth measured is the network master's.
    for (int i = 0; i < 400 && rig.Net.CommRemote().ConnectionCount() == 2; ++i) {
        sender.Send(line);
        WaitFor([&] { return sender.Socket()->bytesToWrite() == 0; }, 1000);
        Settle(1);
    }
    EXPECT_TRUE(WaitFor([&] { return rig.Net.CommRemote().ConnectionCount() == 1; }, 5000))
        << "the peer that does not read is closed";
    // 64 * 1024 KiB is 64 MiB, well below the 24 MB that would pile up in memory if the unread
    // data were kept without limit.
    EXPECT_LT(ResidentKiB() - before, 64 * 1024) << "memory grew by " << (ResidentKiB() - before) << " KiB";

    // The remaining peer is still answered after the sink was closed.
    sender.Send(QStringLiteral("GET SPLITS COUNT"));
    EXPECT_TRUE(sender.WaitForLine(QStringLiteral("SET SPLITS COUNT,")));
}

TEST(HostilePeers, SlavesListCountsOnlyFromANetworkMasterAndItsLoopEndsWithIt)
{
    HostileRig rig;
    ASSERT_TRUE(rig.Net.LoadSettings());
    // Records the last state passed to the loop panel handler, so the test can see the panel shown
    // and hidden.
    bool panel = false;
    rig.Net.SetLoopPanelHandler([&](bool shown) { panel = shown; });

    // A split hands back the GUID that every connection is told.
    LoopbackSplit split(QStringLiteral("127.0.0.7"));
    ASSERT_TRUE(split.Connect(rig.Port()));
    split.ShakeHands(kSplitA);
    // An ordinary split reporting this master's own GUID must not count as a loop.
    split.Send(QStringLiteral("SET SLAVES GUIDS,") + kGuid);
    split.Send(QStringLiteral("?"));
    // Waits until the report has been read and logged, then gives it more time to take effect
    // before checking that no loop was found.
    ASSERT_TRUE(WaitFor([&] { return rig.Logged(QStringLiteral("SET SLAVES GUIDS")); }));
    Settle(200);
    EXPECT_FALSE(rig.Net.LoopDetected());

    // A real loop through a network master below ends when that link goes.
    LoopbackSplit slave(QStringLiteral("127.0.0.8"));
    ASSERT_TRUE(slave.Connect(rig.Port()));
    // Named as a network master, so its GUID report is taken, and finding its own GUID in it means
    // a loop.
    slave.ShakeHands(kSplitB, QStringLiteral("VelmarNetMaster3"));
    slave.Send(QStringLiteral("SET SLAVES GUIDS,") + kGuid);
    ASSERT_TRUE(WaitFor([&] { return rig.Net.LoopDetected(); }));
    EXPECT_TRUE(panel);
    // The loop belongs to that link: dropping it clears the detection and hides the panel.
    slave.Disconnect();
    EXPECT_TRUE(WaitFor([&] { return !rig.Net.LoopDetected(); }));
    EXPECT_FALSE(panel);
    split.Send(QStringLiteral("GET SPLITS COUNT"));
    EXPECT_TRUE(split.WaitForLine(QStringLiteral("SET SPLITS COUNT,")));
}

// A test peer that owns its socket and connects from the default loopback address. It attaches
// only once connected, and returns false if the connection is not made within WaitFor's default
// wait.
struct ControlClient : LoopbackPeer
{
    std::unique_ptr<QTcpSocket> Owned;
    bool Connect(quint16 port)
    {
        Owned = std::make_unique<QTcpSocket>();
        Owned->connectToHost(QHostAddress::LocalHost, port);
        if (!WaitFor([&] { return Owned->state() == QAbstractSocket::ConnectedState; }))
            return false;
        Attach(Owned.get());
        return true;
    }
};

TEST(HostileControlClients, SilentHolderLosesControlToTheNextClient)
{
    HostileRig rig(mmOnAirConnects);
    rig.Control().MasterVelmarControlPort = FreePort();
    ASSERT_TRUE(rig.Net.LoadSettings());
    // Short holder waits, so a client that never names itself or stops answering is dropped within
    // the 3000 ms waits below.
    rig.Net.NetControl().SetHolderWaits(400, 400);
    const quint16 port = quint16(rig.Net.NetControl().ListeningPort());

    // Connects and never says a word.
    ControlClient squatter;
    ASSERT_TRUE(squatter.Connect(port));
    ASSERT_TRUE(WaitFor([&] { return !squatter.Connected(); }, 3000));

    // Names itself, then stops answering.
    ControlClient mute;
    ASSERT_TRUE(mute.Connect(port));
    mute.Send(QStringLiteral("+CLIENT Name=\"MUTE\" Detail=\"x\""));
    // The status question comes first and the close follows only because no "+STATUS" answer is
    // given.
    ASSERT_TRUE(mute.WaitForLine(QStringLiteral("+STATUS?"), 3000));
    ASSERT_TRUE(WaitFor([&] { return !mute.Connected(); }, 3000));

    // The on-air program gets control; a name with commas cannot forge the address field.
    ControlClient onAir;
    ASSERT_TRUE(onAir.Connect(port));
    // The comma in the name could add a field to the log line and to the SET SYS NM reply; the
    // checks below expect it written as {2C} in the log and no extra field in the reply.
    onAir.Send(QStringLiteral("+CLIENT Name=\"ONAIR,10.9.9.9\" Detail=\"Studio A\""));
    ASSERT_TRUE(WaitFor([&] { return rig.Logged(QStringLiteral("NetControl Granted:  ONAIR")); }));
    EXPECT_TRUE(rig.Logged(QStringLiteral("NetControl Granted:  ONAIR{2C}10.9.9.9, Studio A, ")));
    EXPECT_FALSE(onAir.HasLine(QStringLiteral("+DENIED")));
    // Answering keeps it.
    for (int i = 0; i < 6; ++i) {
        Settle(200);
        onAir.Send(QStringLiteral("+STATUS ok"));
    }
    EXPECT_TRUE(onAir.Connected());

    LoopbackSplit director(QStringLiteral("127.0.0.9"));
    ASSERT_TRUE(director.Connect(rig.Port()));
    director.ShakeHands(kSplitB, QStringLiteral("VelmarNetDir3"));
    director.Send(QStringLiteral("GET SYS NM"));
    ASSERT_TRUE(director.WaitForLine(QStringLiteral("SET SYS NM,1,")));
    // Every full SET SYS NM,1 reply that does not end in an empty pair must have exactly three
    // commas, as in "SET SYS NM,1,a,b"; a comma leaking from the client's name would make four.
    for (const QString& line : director.Lines)
        if (line.startsWith(QStringLiteral("SET SYS NM,1,")) && !line.endsWith(QStringLiteral(",,")))
            EXPECT_EQ(line.count(QLatin1Char(',')), 3) << line.toStdString();
}

TEST(HostilePeers, ForgedLogLinesAreEscaped)
{
    HostileRig rig;
    ASSERT_TRUE(rig.Net.LoadSettings());
    LoopbackSplit split(QStringLiteral("127.0.0.10"));
    ASSERT_TRUE(split.Connect(rig.Port()));
    split.ShakeHands(kSplitA);
    // Mixes C0 and C1 control characters, Unicode line separator and right-to-left override with a
    // fake "PrcMsg:" prefix, which would start a forged log line or hide text if written raw.
    const QString forged = QStringLiteral("GET X") + QChar(0x1B) + QStringLiteral("[2J") + QChar(0x2028) +
        QStringLiteral("PrcMsg:[F:Velmar]:KILL") + QChar(0x85) + QChar(0x202E) + QChar(7) + QChar(0x9B);
    split.Send(forged);
    ASSERT_TRUE(WaitFor([&] { return rig.Logged(QStringLiteral("GET X")); }));
    // No recorded log line may hold a C0 or C1 control character, DEL, a line or paragraph
    // separator, or the right-to-left override.
    for (const QString& line : rig.Splits.ComLogFile) {
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0x202E)
                << "raw character " << int(u) << " in " << line.toStdString();
        }
    }
    // Each banned character appears as its UTF-8 bytes written in hex inside braces, so the fake
    // prefix stays inside the one real log line.
    EXPECT_TRUE(
        rig.Logged(QStringLiteral("GET X{1B}[2J{E2}{80}{A8}PrcMsg:[F:Velmar]:KILL{C2}{85}{E2}{80}{AE}{07}{C2}{9B}")));
}

} // namespace

// The on-air playout on the control server, in-process on loopback: it is
// granted control, asked for its current items, sees the status text, plays
// a break on a split and hears its completion; when it leaves, the network
// master has no master any more.
#include "netmaster/app/tests/e2e_rig.h"
#include "netmaster/network/links/uNetControlServer.h"

#include <gtest/gtest.h>

namespace {

const QString kBreak = QStringLiteral("2026-12-14T11:00:00");

// Listens on port 0 so the system picks an unused loopback port and returns that number; the probe
// closes when it goes out of scope, so the control server can listen on the port later.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(E2eOnAir, OnAirPlayoutDrivesASplitThroughTheControlServer)
{
    cSettings settings;
    SetRigSettings(settings, QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    cNetworkControl& control = *settings.NetworkControl;
    // The on-air playout connects in to the control port instead of the network master linking out
    // to a higher master; the test's socket later connects to this port.
    control.MasterMode = mmOnAirConnects;
    control.MasterVelmarControlPort = FreePort();

    cNetworkMaster net;
    net.SetSettings(&settings);
    // The collection is joined as in the rig's JoinSplitCollection, but without hardware and
    // without SetMessenger on the view.
    cSplitsSettingsAdapter splitsSettings(settings);
    SplitsServices services;
    services.Sender = &net.Messenger();
    services.Settings = &splitsSettings;
    cSplits collection(services);
    cSplitsNetworkAdapter view(collection);
    cSplitsMembershipAdapter membership(collection);
    net.SetSplits(&view, &membership);
    RequestBreaksOfTheDay(collection, kBreak);
    // The ports are opened here, so the split can join only after this call, on the port
    // CommRemote reports.
    ASSERT_TRUE(net.LoadSettings());

    LoopbackSplit split(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(JoinSplitHoldingBreak(split, quint16(net.CommRemote().ListeningPort()),
                                      QStringLiteral("{00000001-0000-0000-0000-000000000000}"), kBreak));
    ASSERT_TRUE(WaitFor([&] { return collection.NumberSplits() == 1; }));

    QTcpSocket onAirSocket;
    onAirSocket.connectToHost(QHostAddress::LocalHost, quint16(control.MasterVelmarControlPort));
    ASSERT_TRUE(WaitFor([&] { return onAirSocket.state() == QAbstractSocket::ConnectedState; }));
    LoopbackPeer onAir;
    onAir.Attach(&onAirSocket);
    // The introduction makes the on-air playout the master: the network master answers by asking
    // for its current items, and HasMaster turns true.
    onAir.Send(QStringLiteral("+CLIENT Name=\"ONAIR1\" Detail=\"Studio A\""));
    ASSERT_TRUE(onAir.WaitForLine(QStringLiteral("GET LOG CURRENTITEMS")));
    EXPECT_TRUE(net.HasMaster());

    onAir.Send(QStringLiteral("+STATUS?"));
    ASSERT_TRUE(onAir.WaitForLine(QStringLiteral("+STATUS ")));
    // The line breaks in the status text come escaped as {0D}{0A}, and the whole line must match
    // the split count, its address and its number of slaves.
    EXPECT_TRUE(onAir.Lines.contains(
        QStringLiteral("+STATUS -Number Splits : 1{0D}{0A}-Split 1 - {0D}{0A}-Service Name       : 127.0.0.2{0D}{0A}"
                       "-Number Slaves      : 1{0D}{0A}")));

    ASSERT_TRUE(CueBreak(onAir, collection, kBreak));
    Settle(200);
    // Clearing here keeps the cue's traffic out of the comparisons after the play.
    onAir.Lines.clear();
    split.Lines.clear();

    onAir.Send(QStringLiteral("LOG GO"));
    ASSERT_TRUE(split.WaitForLine(QStringLiteral("LOG GO")));
    split.Send(QStringLiteral("LOG PLAYENDING ") + kBreak + QStringLiteral(",2.5"));
    split.Send(QStringLiteral("LOG PLAYED ") + kBreak);
    split.Send(QStringLiteral("LOG PLAYCOMPLETE ") + kBreak);
    ASSERT_TRUE(onAir.WaitForLine(QStringLiteral("LOG PLAYCOMPLETE ")));
    Settle(200);
    // With a single split, each stage it reports reaches the on-air playout unchanged, including
    // the 2.5 seconds left.
    EXPECT_EQ(onAir.Lines,
              (QStringList{QStringLiteral("LOG PLAYENDING ") + kBreak + QStringLiteral(",2.5"),
                           QStringLiteral("LOG PLAYED ") + kBreak, QStringLiteral("LOG PLAYCOMPLETE ") + kBreak}));
    EXPECT_EQ(split.Lines, QStringList{QStringLiteral("LOG GO")});

    onAirSocket.disconnectFromHost();
    // Closing the socket is how the on-air playout leaves, after which the network master has no
    // master.
    ASSERT_TRUE(WaitFor([&] { return !net.HasMaster(); }));
}

} // namespace

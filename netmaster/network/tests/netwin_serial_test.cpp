// The custom serial control link as the network master opens it, with real
// sockets on loopback: a silent serial master of the XML-like profile gets
// the links reopened once per silence period (clock stepped by hand), a
// serial port that cannot be opened warns once, and a TCP serial client
// comes back by itself.
#include "netmaster/network/links/LinkRetry.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/comm_test_wait.h"
#include "netmaster/network/tests/interp_fakes.h"
#include "netmaster/network/links/uComm3.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

uint16_t FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct SerialRig
{
    cSettings Settings;
    RecordingSplits Splits;
    cNetworkMaster Net;
    SerialDate Now{46000, 36000.0f};

    SerialRig()
    {
        TestPrompter().Reset();
        Net.SetSettings(&Settings);
        Net.SetSplits(&Splits, nullptr);
        Net.SetClock([this] { return Now; });
        cNetworkControl& control = Control();
        control.MasterMode = mmSerial;
        control.SerialEnabled = true;
        control.SerialProfileMode = 11;
    }
    cNetworkControl& Control() { return *Settings.NetworkControl; }
    void Advance(double seconds) { Now.Time = float(Now.Time + seconds); }
    // One tick of the timer; the links' own events of a reopening follow.
    void Tick()
    {
        Net.Tick();
        Settle(30);
    }
};

TEST(NetwinSerial, SilentMasterGetsTheLinksReopenedOncePerPeriod)
{
    SerialRig rig;
    rig.Control().SerialMode = serTCPPort;
    rig.Control().SerialPortNumber = FreePort();
    rig.Net.InitialiseNetworkSockets();
    ASSERT_TRUE(rig.Net.CommSerial().Listening());

    QTcpSocket master;
    master.connectToHost(QHostAddress::LocalHost, quint16(rig.Control().SerialPortNumber));
    ASSERT_TRUE(WaitFor([&] { return rig.Net.CommSerial().ConnectionCount() == 1; }));
    Settle(50);
    master.write("<Master UID=\"7\" />");
    ASSERT_TRUE(WaitFor([&] { return rig.Net.Silence().LastSerialDataTime().Date > 0; }));

    // Each reopening stops and starts listening on the serial port again.
    struct
    {
        int n = 0;
        int count() const { return n; }
    } reopened;
    QObject::connect(&rig.Net.CommSerial(), &uComm3::ListenStateChanged, [&](bool listening) {
        if (listening)
            ++reopened.n;
    });
    rig.Advance(40);
    rig.Tick();
    EXPECT_EQ(reopened.count(), 0) << "40 s of silence is not yet too long";
    rig.Advance(1);
    rig.Tick();
    ASSERT_GT(reopened.count(), 0);
    const int afterFirst = reopened.count();

    // The next tick, and every tick for a whole period, leaves the links alone.
    for (int tick = 0; tick < 19; ++tick) {
        rig.Advance(2);
        rig.Tick();
    }
    EXPECT_EQ(reopened.count(), afterFirst);
    rig.Advance(3);
    rig.Tick();
    EXPECT_GT(reopened.count(), afterFirst);
    EXPECT_TRUE(TestPrompter().ShownItems().isEmpty());
}

TEST(NetwinSerial, SerialPortThatCannotOpenWarnsOnce)
{
    QTcpServer occupier;
    ASSERT_TRUE(occupier.listen(QHostAddress::Any, 0));
    SerialRig rig;
    rig.Control().SerialMode = serTCPPort;
    rig.Control().SerialPortNumber = occupier.serverPort();
    for (int i = 0; i < 3; ++i)
        rig.Net.InitialiseNetworkSockets();

    const QList<ScriptedPrompter::Shown> shown = TestPrompter().ShownItems();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].modal);
    EXPECT_TRUE(shown[0].text.startsWith(QLatin1String("There was a problem opening the Serial control port")));
}

TEST(NetwinSerial, TcpSerialClientComesBack)
{
    QTcpServer master;
    ASSERT_TRUE(master.listen(QHostAddress::LocalHost, 0));
    SerialRig rig;
    rig.Control().SerialMode = serRemoteTCP;
    rig.Control().SerialRemoteAddress = QStringLiteral("127.0.0.1:%1").arg(master.serverPort());
    rig.Net.InitialiseNetworkSockets();

    QTcpSocket* first = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (first = master.nextPendingConnection()) != nullptr; }));
    // The XML-like profile asks the serial master for its status at once.
    ASSERT_TRUE(WaitFor([&] { return first->bytesAvailable() > 0 || first->waitForReadyRead(10); }));
    EXPECT_EQ(first->readAll(), QByteArray("<Control cmd=\"STATUS?\" />"));

    first->disconnectFromHost();
    QTcpSocket* second = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (second = master.nextPendingConnection()) != nullptr; }, 4000));
    EXPECT_TRUE(rig.Net.SerialLinkRetry().Wanted());
    EXPECT_TRUE(TestPrompter().ShownItems().isEmpty());
}

} // namespace

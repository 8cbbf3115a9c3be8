// The serial control's monitor port with real sockets on loopback: the status
// line each controlling system receives, and "CONNECT" requests that move the
// serial link, fed as junk, halves and whole elements.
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

// Lets the system pick a free loopback port and returns it; the probe closes when it goes out of
// scope, so the port is free only as of the return.
uint16_t FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Numbers the rigs' settings profiles, so each rig reads and saves its own profile (Monitor1,
// Monitor2 and so on) and a value one test saves is not what the next one reads.
int g_Profile = 0;

struct MonitorRig
{
    QString Profile = QStringLiteral("Monitor%1").arg(++g_Profile);
    cSettings Settings;
    RecordingSplits Splits;
    cNetworkMaster Net;
    QTcpServer SerialMaster; // where a CONNECT may send the serial link

    MonitorRig()
    {
        TestPrompter().Reset();
        // A fresh profile is read first; the rig then sets a serial master of profile 11 over
        // remote TCP, with the monitor and slave ports on free ports that each test opens through
        // InitialiseNetworkSockets.
        EXPECT_TRUE(Settings.ReadSettings(Profile));
        Net.SetSettings(&Settings);
        Net.SetSplits(&Splits, nullptr);
        cNetworkControl& control = *Settings.NetworkControl;
        control.MasterMode = mmSerial;
        control.SerialEnabled = true;
        control.SerialMode = serRemoteTCP;
        control.SerialProfileMode = 11;
        control.SerialMonitorPort = FreePort();
        control.SlaveConnectionPort = FreePort();
        // The serial master listens on a system-chosen port so that a CONNECT naming it can be
        // seen to arrive.
        SerialMaster.listen(QHostAddress::LocalHost, 0);
    }
    cNetworkControl& Control() { return *Settings.NetworkControl; }

    // A controlling system on the monitor port; returns once its status line came.
    std::unique_ptr<QTcpSocket> Attach(QByteArray* firstLine)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(Control().SerialMonitorPort));
        // The wait's result is not checked: firstLine gets whatever has arrived by then, empty if
        // nothing did, and the test's comparison catches that.
        WaitFor([&] {
            // waitForReadyRead gives the socket up to 10 ms on each poll to take in data.
            socket->waitForReadyRead(10);
            return socket->bytesAvailable() > 0;
        });
        if (firstLine)
            *firstLine = socket->readAll();
        return socket;
    }
    // Sends pieces with a pause between them, so they arrive apart.
    void Send(QTcpSocket& socket, const QList<QByteArray>& pieces)
    {
        for (const QByteArray& piece : pieces) {
            socket.write(piece);
            socket.flush();
            // The 40 ms pause lets each piece arrive as its own read, so the monitor has to join a
            // request split across reads.
            Settle(40);
        }
    }
    bool SerialLinkReached(int timeoutMs = 3000)
    {
        return WaitFor([&] { return SerialMaster.hasPendingConnections(); }, timeoutMs);
    }
};

} // namespace

TEST(NetwinMonitor, EachConnectionGetsTheStatusLine)
{
    MonitorRig rig;
    rig.Control().SerialRemoteAddress = QStringLiteral("10.9.9.9:5100");
    rig.Net.InitialiseNetworkSockets();
    ASSERT_TRUE(rig.Net.CommMonitor().Listening());
    QByteArray first;
    auto a = rig.Attach(&first);
    EXPECT_EQ(first, QByteArray("<Slave status=OK host=10.9.9.9 port=5100 />"));

    // In another master mode host and port are empty.
    rig.Control().MasterMode = mmNone;
    // Reopening the links keeps the first monitor connection open, so both are counted afterwards.
    rig.Net.InitialiseNetworkSockets();
    auto b = rig.Attach(&first);
    EXPECT_EQ(first, QByteArray("<Slave status=OK host=\"\" port=\"\" />"));
    EXPECT_EQ(rig.Net.MonitorConnectionCount(), 2);

    // A "<Master" element on the serial side tells every monitor connection.
    a->readAll();
    b->readAll();
    rig.Control().MasterMode = mmSerial;
    // The element is put straight into the serial buffer and processed, without a serial link.
    rig.Net.SerialDataBuffer() = QStringLiteral("<Master UID=\"R1\" >");
    rig.Net.ProcessSerialBuffer();
    ASSERT_TRUE(WaitFor([&] { return a->bytesAvailable() > 0 && b->bytesAvailable() > 0; }));
    EXPECT_TRUE(b->readAll().startsWith("<Slave status=OK host=10.9.9.9"));

    a->disconnectFromHost();
    // Closing one client lowers the count once the monitor sees the close.
    ASSERT_TRUE(WaitFor([&] { return rig.Net.MonitorConnectionCount() == 1; }));
}

TEST(NetwinMonitor, NoStatusLineOutsideTheXmlProfileOrWithoutMonitorPort)
{
    MonitorRig rig;
    // Profile 1 instead of 11: the monitor port still listens and accepts, but no status goes out,
    // neither by call nor on connection.
    rig.Control().SerialProfileMode = 1;
    rig.Net.InitialiseNetworkSockets();
    EXPECT_FALSE(rig.Net.SendSlaveStatusToRCS(0));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(rig.Control().SerialMonitorPort));
    ASSERT_TRUE(socket.waitForConnected(2000));
    // 200 ms gives any status line time to arrive before the check that none did.
    Settle(200);
    EXPECT_EQ(socket.bytesAvailable(), 0);
    EXPECT_FALSE(rig.Net.SendSlaveStatusToRCS(-1));
}

TEST(NetwinMonitor, ConnectAfterJunkAndHalvesMovesTheSerialLinkAndIsSaved)
{
    MonitorRig rig;
    rig.Net.InitialiseNetworkSockets();
    auto socket = rig.Attach(nullptr);
    const QByteArray target = "127.0.0.1:" + QByteArray::number(rig.SerialMaster.serverPort());
    // The first piece holds a junk line and an element that is no request; the command name is
    // then cut between "CONN" and "ECT", so only the second and third pieces joined form the
    // CONNECT.
    rig.Send(*socket,
             {"garbage\r\n<Slave x />", "<Control cmd=\"CONN",
              "ECT\" host=127.0.0.1 port=" + QByteArray::number(rig.SerialMaster.serverPort()) + " />\r\n"});
    ASSERT_TRUE(rig.SerialLinkReached());
    EXPECT_EQ(rig.Control().SerialRemoteAddress, QString::fromLatin1(target));

    // A fresh settings object reading the same profile sees the new address, so the change was
    // saved and not only set in memory.
    cSettings fresh;
    ASSERT_TRUE(fresh.ReadSettings(rig.Profile));
    EXPECT_EQ(fresh.NetworkControl->SerialRemoteAddress, QString::fromLatin1(target));

    // The monitor port stays usable: a second request is taken too.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    // This request has an unquoted command value and no line end, and is acted on as well.
    rig.Send(*socket, {"<Control cmd=CONNECT host=127.0.0.1 port=" + QByteArray::number(other.serverPort()) + " />"});
    ASSERT_TRUE(WaitFor([&] { return other.hasPendingConnections(); }));
}

TEST(NetwinMonitor, ConnectMatchingAPresetAppliesThePreset)
{
    MonitorRig rig;
    const QString target = QStringLiteral("127.0.0.1:%1").arg(rig.SerialMaster.serverPort());
    // Preset 4 names the serial master's address with serial mode; the serial mode starts as a TCP
    // port on a free port, so a switch to remote TCP after the request shows the preset was
    // applied.
    rig.Control().SetMasterHWBCDAddress(4, target);
    rig.Control().SetMasterHWBCDMode(4, mmSerial);
    rig.Control().SerialMode = serTCPPort;
    rig.Control().SerialPortNumber = FreePort();
    rig.Net.InitialiseNetworkSockets();
    auto socket = rig.Attach(nullptr);
    // A lowercase command with quoted host and port is accepted too.
    rig.Send(*socket,
             {"<Control cmd=\"connect\" host=\"127.0.0.1\" port=\"" +
              QByteArray::number(rig.SerialMaster.serverPort()) + "\" />"});
    ASSERT_TRUE(rig.SerialLinkReached());
    EXPECT_EQ(rig.Control().SerialMode, serRemoteTCP) << "the preset set the serial mode";
}

TEST(NetwinMonitor, ConnectToItselfOrAStrangerIsRefused)
{
    struct Row
    {
        const char* name;
        bool restrictPeers;
        bool ownPort;
    };
    for (const Row row : {Row{"own slave port", false, true}, Row{"not an allowed peer", true, false}}) {
        SCOPED_TRACE(row.name);
        MonitorRig rig;
        if (row.restrictPeers)
            rig.Control().AllowedPeerAddresses = {QStringLiteral("127.0.0.1")};
        rig.Control().AllowSlaveConnections = true;
        rig.Net.InitialiseNetworkSockets();
        auto socket = rig.Attach(nullptr);
        const QByteArray host = row.restrictPeers ? "127.0.0.2" : "127.0.0.1";
        const quint16 port = row.ownPort ? quint16(rig.Control().SlaveConnectionPort) : rig.SerialMaster.serverPort();
        rig.Send(*socket, {"<Control cmd=\"CONNECT\" host=" + host + " port=" + QByteArray::number(port) + " />"});
        // The wait gives a wrongly taken request time to show before checking that no address was
        // stored and the serial link stayed closed.
        Settle(200);
        EXPECT_TRUE(rig.Control().SerialRemoteAddress.isEmpty());
        EXPECT_FALSE(rig.Net.CommSerial().Active());
    }
}

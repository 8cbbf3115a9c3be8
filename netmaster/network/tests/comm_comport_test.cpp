// The comm control's COM port, over a pseudo-terminal named in the registry
// store, and the COM port number's device.
#include "netmaster/network/links/ComPortDevice.h"
#include "netmaster/network/links/LinkErrors.h"
#include "common/helpers/RegistryStore.h"
#include "netmaster/network/tests/comm_test_wait.h"
#include "netmaster/network/links/uComm3.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The master side of a pseudo-terminal; its slave stands in for a COM port.
struct PseudoTerminal
{
    int master = -1;
    QString slavePath;

    PseudoTerminal()
    {
        // O_NONBLOCK lets ReadAvailable stop when no data is waiting instead of blocking;
        // slavePath stays empty if any of the three steps fails.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slavePath = QString::fromLocal8Bit(ptsname(master));
    }
    ~PseudoTerminal()
    {
        if (master >= 0)
            ::close(master);
    }
    QByteArray ReadAvailable() const
    {
        QByteArray data;
        char buffer[256];
        ssize_t n;
        // On a non-blocking descriptor, read returns -1 once the data is used up, which ends the
        // loop.
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<qsizetype>(n));
        return data;
    }
    void Write(const QByteArray& data) const
    {
        (void)!::write(master, data.constData(), static_cast<size_t>(data.size()));
    }
};

TEST(CommComPortDevice, NumberMapsToTtySUnlessTheStoreNamesADevice)
{
    // Without a store entry, number n maps to /dev/ttyS(n-1), so 1 gives ttyS0 and 16 gives
    // ttyS15; 0 has no device.
    EXPECT_EQ(ComPortDevicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(ComPortDevicePath(16), QStringLiteral("/dev/ttyS15"));
    EXPECT_EQ(ComPortDevicePath(0), QString());
    RegistryStore store;
    // A COMn value in the machine hive overrides only that number: COM2 goes to ttyUSB0 while 3
    // still gives ttyS2.
    ASSERT_TRUE(store.WriteString(RegistryHive::Machine, QString::fromLatin1(kComPortsRegistryKey),
                                  QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(ComPortDevicePath(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ComPortDevicePath(3), QStringLiteral("/dev/ttyS2"));
}

TEST(CommComPort, OpensCarriesDataBothWaysOnReferenceOneAndCloses)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slavePath.isEmpty());
    RegistryStore store;
    // Points COM5 at the pseudo-terminal's slave, so connecting to target "5" opens it.
    ASSERT_TRUE(store.WriteString(RegistryHive::Machine, QString::fromLatin1(kComPortsRegistryKey),
                                  QStringLiteral("COM5"), pty.slavePath));

    uComm3 comm;
    int connected = 0;
    int closed = 0;
    QString received;
    int32_t receivedOn = 0;
    QObject::connect(&comm, &uComm3::LinkConnected, [&] { ++connected; });
    QObject::connect(&comm, &uComm3::LinkClosed, [&] { ++closed; });
    QObject::connect(&comm, &uComm3::DataReceived, [&](const QString& data, int32_t reference) {
        received += data;
        receivedOn = reference;
    });

    comm.SetRemoteTarget(QStringLiteral("5"));
    comm.SetCommSettings(QStringLiteral("19200,n,8,1"));
    ASSERT_TRUE(comm.Connect()) << comm.LastErrorText().toStdString();
    // LinkConnected must come later through the event loop, not during Connect; WaitFor waits
    // until it has arrived.
    EXPECT_EQ(connected, 0) << "LinkConnected raised inside Connect";
    ASSERT_TRUE(WaitFor([&] { return connected == 1; }));
    EXPECT_TRUE(comm.Connected());
    EXPECT_EQ(comm.RemoteAddress(), QStringLiteral("COM5"));

    comm.Send(QStringLiteral("<Control cmd=\"STATUS?\" />"));
    QByteArray atDevice;
    // The bytes are collected across polls because they may arrive in pieces, and they must match
    // exactly, with no terminator added.
    ASSERT_TRUE(WaitFor([&] {
        atDevice += pty.ReadAvailable();
        return atDevice == "<Control cmd=\"STATUS?\" />";
    })) << atDevice.constData();

    pty.Write("Y12:00:00,001\r");
    ASSERT_TRUE(WaitFor([&] { return received == QStringLiteral("Y12:00:00,001\r"); })) << received.toStdString();
    // Data from the COM port is reported with reference 1.
    EXPECT_EQ(receivedOn, 1);

    comm.Disconnect();
    // LinkClosed is deferred the same way, while Active turns false at once.
    EXPECT_EQ(closed, 0) << "LinkClosed raised inside Disconnect";
    EXPECT_FALSE(comm.Active());
    ASSERT_TRUE(WaitFor([&] { return closed == 1; }));
    comm.Send(QStringLiteral("AFTER")); // silent
}

TEST(CommComPort, UnusableSettingsOrMissingDeviceFailAtConnect)
{
    PseudoTerminal pty;
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(RegistryHive::Machine, QString::fromLatin1(kComPortsRegistryKey),
                                  QStringLiteral("COM6"), pty.slavePath));
    uComm3 comm;
    comm.SetRemoteTarget(QStringLiteral("6"));
    // The store entry points at a real pseudo-terminal, so each failure comes from the settings
    // text alone and must report BadSettings.
    for (const char* settings : {"9600,x,8,1", "fast,n,8,1", "9600,n,9,1", "9600,n,8,3", "9600,n,8,1,1"}) {
        comm.SetCommSettings(QString::fromLatin1(settings));
        EXPECT_FALSE(comm.Connect()) << settings;
        EXPECT_EQ(comm.LastErrorNumber(), LinkErrors::BadSettings) << settings;
    }

    ASSERT_TRUE(store.WriteString(RegistryHive::Machine, QString::fromLatin1(kComPortsRegistryKey),
                                  QStringLiteral("COM7"), QStringLiteral("/dev/quendra-no-such-port")));
    comm.SetCommSettings(QStringLiteral("9600,n,8,1"));
    comm.SetRemoteTarget(QStringLiteral("7"));
    EXPECT_FALSE(comm.Connect());
    EXPECT_GE(comm.LastErrorNumber(), LinkErrors::SerialBase);
    EXPECT_FALSE(comm.LastErrorText().isEmpty());
    EXPECT_FALSE(comm.Active());
}

} // namespace

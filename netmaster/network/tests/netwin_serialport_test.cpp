// The custom serial control link on a COM port, over a pseudo-terminal pair
// named in the registry store: the status question on every opening, the
// logging of received text, the reopening after silence, the handshaking
// codes on the line, and the engines and commands the window offers.
#include "netmaster/network/links/ComPortDevice.h"
#include "common/helpers/RegistryStore.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/network/settings/SerialLineSettings.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/comm_test_wait.h"
#include "netmaster/network/tests/interp_fakes.h"
#include "netmaster/network/links/uComm3.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// PtyPair writes this number into the registry and ComRig sets it as the serial port number, so
// the link ends up opening the pseudo-terminal's slave.
constexpr int kComPort = 7;

// Both ends of a pseudo-terminal; the slave stands in for COM port 7. The
// test keeps the slave open as well, so the line survives the link's
// closing and reopening.
struct PtyPair
{
    // The master end is the test's side of the line, and it is -1 until openpty succeeds; the
    // destructor closes only descriptors that are not negative.
    int master = -1;
    int slave = -1;
    // This stays empty when openpty fails, and the first test checks it before doing anything
    // else.
    QString slavePath;

    PtyPair()
    {
        char name[128] = {};
        // On failure both descriptors stay -1 and nothing goes into the registry.
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            slavePath = QString::fromLocal8Bit(name);
            RegistryStore store;
            // The entry under the COM ports key ties the port number to the slave path in the
            // machine hive.
            store.WriteString(RegistryHive::Machine, QString::fromLatin1(kComPortsRegistryKey),
                              ComPortValueName(kComPort), slavePath);
        }
    }
    ~PtyPair()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // Collects what the link wrote until it holds text or the time is up.
    QByteArray ReadUntil(const QByteArray& text, int timeoutMs = 3000)
    {
        // The result of WaitFor is ignored, so on a timeout this returns whatever has arrived and
        // the caller compares the bytes itself.
        WaitFor(
            [&] {
                char buffer[256];
                ssize_t n;
                // The master end was made non-blocking, so read returns -1 once the line is
                // drained instead of stalling the poll.
                while ((n = ::read(master, buffer, sizeof buffer)) > 0)
                    received.append(buffer, static_cast<qsizetype>(n));
                // The check runs over everything gathered so far, so text that is split across
                // several reads still matches.
                return received.contains(text);
            },
            timeoutMs);
        // received keeps growing across calls, so a test clears it before waiting for a second
        // status question; otherwise the first one would match at once.
        return received;
    }
    void Write(const QByteArray& data) const { (void)!::write(master, data.constData(), size_t(data.size())); }
    termios Line() const
    {
        // If tcgetattr fails, the returned flags stay zero.
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }

    QByteArray received;
};

// The link sends this on every opening under SerialProfileMode 11 and sends nothing under mode 1.
const QByteArray kStatusQuestion = "<Control cmd=\"STATUS?\" />";

struct ComRig
{
    // Pty is declared first, so the registry entry exists before Net is built, and because members
    // are destroyed in reverse order, the line outlives Net.
    PtyPair Pty;
    cSettings Settings;
    RecordingSplits Splits;
    cNetworkMaster Net;
    // Net reads this through SetClock, so a test moves Now.Time to fake silence without waiting.
    SerialDate Now{46000, 36000.0f};

    ComRig()
    {
        // Reset clears prompts recorded by earlier tests, so ShownItems checks see only this rig's
        // prompts.
        TestPrompter().Reset();
        Net.SetSettings(&Settings);
        Net.SetSplits(&Splits, nullptr);
        Net.SetClock([this] { return Now; });
        cNetworkControl& control = *Settings.NetworkControl;
        control.MasterMode = mmSerial;
        control.SerialEnabled = true;
        control.SerialMode = serCOMMPort;
        control.SerialPortNumber = kComPort;
        control.SerialCommSettings = QStringLiteral("9600,n,8,1");
        control.SerialProfileMode = 11;
    }
    cNetworkControl& Control() { return *Settings.NetworkControl; }
};

} // namespace

TEST(NetwinSerialPort, AsksForStatusOnEveryOpeningLogsDataAndReopensAfterSilence)
{
    ComRig rig;
    ASSERT_FALSE(rig.Pty.slavePath.isEmpty());
    rig.Net.InitialiseNetworkSockets();
    ASSERT_TRUE(rig.Net.CommSerial().Connected());
    // ReadUntil returns every byte received, so the equality also shows that nothing was written
    // before the question.
    EXPECT_EQ(rig.Pty.ReadUntil(kStatusQuestion), kStatusQuestion);

    // Received text goes to the communication log line by line with its tab
    // escaped, and restarts the silence period.
    rig.Pty.Write("<Master UID=\"9\" />\tgo\r\n");
    ASSERT_TRUE(WaitFor([&] { return rig.Net.Silence().LastSerialDataTime().Date > 0; }));
    ASSERT_TRUE(WaitFor([&] { return rig.Splits.ComLogFile.join(QString()).contains("{09}go"); }));
    EXPECT_TRUE(rig.Splits.ComLogFile.join('\n').contains(QStringLiteral("Msg-In:[F:Serial]<Master UID=\"9\" />")));
    // In this profile, incoming text is logged and stamped but never left for ProcessSerialBuffer.
    EXPECT_TRUE(rig.Net.SerialDataBuffer().isEmpty()) << "received text is not fed to the engine";

    // The first question is dropped so that it cannot satisfy the next ReadUntil.
    rig.Pty.received.clear();
    // After 40 s past the last data nothing is reopened, but after 41.5 s the link is reopened, so
    // the silence limit lies between those two times.
    rig.Now.Time += 40;
    rig.Net.Tick();
    Settle(100);
    EXPECT_FALSE(rig.Pty.ReadUntil(kStatusQuestion, 200).contains(kStatusQuestion)) << "40 s is not yet silence";
    rig.Now.Time += 1.5f;
    rig.Net.Tick();
    EXPECT_EQ(rig.Pty.ReadUntil(kStatusQuestion), kStatusQuestion) << "the reopened port asks again";
    EXPECT_TRUE(rig.Net.CommSerial().Connected());
    EXPECT_TRUE(TestPrompter().ShownItems().isEmpty());
}

TEST(NetwinSerialPort, CodeProfileAsksNothing)
{
    ComRig rig;
    rig.Control().SerialProfileMode = 1;
    rig.Net.InitialiseNetworkSockets();
    ASSERT_TRUE(rig.Net.CommSerial().Connected());
    // The first test shows the question arrives on opening, so 300 ms of quiet shows this profile
    // sends none.
    EXPECT_TRUE(rig.Pty.ReadUntil(kStatusQuestion, 300).isEmpty());
}

TEST(NetwinSerialPort, HandshakingCodesSetTheLine)
{
    struct Row
    {
        int16_t code;
        bool rtsCts;
        bool xonXoff;
    };
    // comRTSXOnXOff must turn on both hardware and software flow control, and comNone must turn on
    // neither.
    const Row rows[] = {
        {comNone, false, false}, {comXOnXOff, false, true}, {comRTS, true, false}, {comRTSXOnXOff, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // Each row gets a fresh rig, so each code is checked on a newly opened line.
        ComRig rig;
        rig.Control().SerialCommHandshaking = row.code;
        rig.Net.InitialiseNetworkSockets();
        ASSERT_TRUE(rig.Net.CommSerial().Connected());
        const termios line = rig.Pty.Line();
        EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, row.rtsCts);
        EXPECT_EQ((line.c_iflag & IXON) != 0, row.xonXoff);
        // Software flow control must set IXON and IXOFF together.
        EXPECT_EQ((line.c_iflag & IXOFF) != 0, row.xonXoff);
    }
}

TEST(NetwinSerialPort, EnginesAndCommandsActOnTheSplits)
{
    ComRig rig;
    rig.Control().SerialProfileMode = 1;
    rig.Control().SerialStartCode = QStringLiteral("A");
    rig.Control().SerialEndCode = QStringLiteral("Z");
    // Each entry pairs a framed code with a command, and entries are separated by spaces: AB1Z
    // runs GR5 and AB2Z runs KI.
    rig.Control().SerialControlString = QStringLiteral("AB1Z=GR5 AB2Z=KI ");
    int tests = 0;
    rig.Net.SetTestCommandHandler([&] { ++tests; });

    rig.Net.SerialDataBuffer() = QStringLiteral("xAB1ZAB2ZAB");
    // The "x" before the first start code is discarded and logged, while AB1Z and AB2Z each run
    // their command (GR5 becomes CartGroupPlay(5,..., KI becomes KillAllOutput). The trailing "AB"
    // has no end code, so it stays for the next read.
    rig.Net.ProcessSerialBuffer();
    EXPECT_EQ(rig.Net.SerialDataBuffer(), QStringLiteral("AB"));
    EXPECT_EQ(rig.Splits.ComLogFile, QStringList{QStringLiteral("DISCARD : x : PREVALID START CODE")});
    ASSERT_EQ(rig.Splits.Calls.size(), 2);
    EXPECT_TRUE(rig.Splits.Calls[0].startsWith(QLatin1String("CartGroupPlay(5,1,0")));
    EXPECT_TRUE(rig.Splits.Calls[1].startsWith(QLatin1String("KillAllOutput(1,0")));

    // The handler set through SetTestCommandHandler runs once, and the command's name is returned.
    EXPECT_EQ(rig.Net.PerformSerialCommand(QStringLiteral("te")), QStringLiteral("Test Command"));
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(rig.Net.PerformSerialCommand(QStringLiteral("BR")), QStringLiteral("Break"));

    // The XML-like profile names the serial master from a "<Master" element.
    rig.Control().SerialProfileMode = 11;
    rig.Net.SerialDataBuffer() = QStringLiteral("<Master UID=\"STUDIO\" >");
    rig.Net.ProcessSerialBuffer();
    // The UID is taken from between the quotes of the Master element's attribute.
    EXPECT_EQ(rig.Net.SerialRemoteUID, QStringLiteral("STUDIO"));
}

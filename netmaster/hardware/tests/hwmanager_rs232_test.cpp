// The RS232 line controller over a pseudo-terminal: configuration, output
// and request messages, input replies with their callbacks, line noise,
// replies in pieces, overlong replies and a port that comes back.

#include "netmaster/hardware/tests/HardwareManagerTestSupport.h"
#include "netmaster/hardware/QtSerialLine.h"
#include "netmaster/hardware/RS232LineController.h"
#include "common/testsupport/ScriptedPrompter.h"

namespace {

class RS232Test : public HardwareTest
{
protected:
    void SetUp() override
    {
        HardwareTest::SetUp();
        ASSERT_FALSE(pty.SlavePath.isEmpty());
        TestPrompter().Reset();
        devicePath = pty.SlavePath;
        // Card 1: an RS232 controller on COM3, lines 1-4 inputs, 5-8 outputs.
        HWCard& card = gHWCards[1];
        card.Type = hctRS232Controller;
        card.Reference = 3;
        GetNumberHardwareLines(card, true);
        for (int n = 1; n <= 8; ++n)
            card.Lines[n].Type = n <= 4 ? hltInput : hltOutput;
        manager = std::make_unique<HardwareManager>([this](int32_t port) {
            ports << port;
            return std::make_unique<QtSerialLine>(devicePath);
        });
        manager->SetPollIntervalMs(3600 * 1000);
    }
    void TearDown() override
    {
        manager.reset();
        TestPrompter().Reset();
        HardwareTest::TearDown();
    }
    // Loads, registers the callback and takes the "!C".
    QByteArray Load()
    {
        manager->LoadSettings(true);
        gHWCallback = &recorder;
        return pty.ReadSettled();
    }
    void Reply(const QByteArray& text)
    {
        pty.Write(text);
        Settle(150);
    }
    int State(int line) const { return gHWCards[1].Lines[line].State; }

    PseudoTerminal pty;
    QString devicePath;
    QList<int32_t> ports;
    ProcessRecorder recorder;
    std::unique_ptr<HardwareManager> manager;
};

TEST_F(RS232Test, ConfiguresPollsAndTakesInputsAsTheControllerSpeaks)
{
    EXPECT_EQ(Load(), QByteArray("!C15\r"));
    EXPECT_EQ(ports, QList<int32_t>{3});
    EXPECT_TRUE(manager->PollRunning());

    manager->UpdateHardware(3);
    EXPECT_EQ(pty.ReadSettled(), QByteArray("!W0\r!R\r"));

    SetHardware(5, hlvOn);
    SetHardware(7, hlvOn);
    recorder.Calls.clear();
    manager->UpdateHardware(3);
    EXPECT_EQ(pty.ReadSettled(), QByteArray("!W80\r!R\r"));
    // The same outputs again: only the request.
    manager->UpdateHardware(3);
    EXPECT_EQ(pty.ReadSettled(), QByteArray("!R\r"));

    // Line 2 comes on; the outputs set since the last reply are reported too.
    Reply("!I2\r");
    EXPECT_EQ(recorder.Calls, (QStringList{"1-2", "1-5", "1-7"}));
    EXPECT_EQ(State(1), 0);
    EXPECT_EQ(State(2), kHardwareTrue);

    recorder.Calls.clear();
    Reply("!I3\r");
    EXPECT_EQ(recorder.Calls, QStringList{"1-1"});
    EXPECT_EQ(State(1), kHardwareTrue);
    EXPECT_EQ(State(2), kHardwareTrue);
}

TEST_F(RS232Test, ActiveLowLinesInvertBothWays)
{
    gHWCards[1].Lines[1].ActiveLow = kHardwareTrue;
    gHWCards[1].Lines[6].ActiveLow = kHardwareTrue;
    Load();
    manager->UpdateHardware(3);
    // Line 6 off but active-low: its bit is 1 (32).
    EXPECT_EQ(pty.ReadSettled(), QByteArray("!W32\r!R\r"));
    Reply("!I0\r");
    EXPECT_EQ(State(1), kHardwareTrue);
    EXPECT_EQ(recorder.Calls, QStringList{"1-1"});
}

TEST_F(RS232Test, NoiseHalfRepliesAndOverlongRepliesAreHandled)
{
    Load();
    struct Step
    {
        QByteArray sent;
        QStringList calls;
        int line1, line3;
    };
    const Step steps[] = {
        // Noise before the "!" is dropped; lower case is taken.
        {"\x01zz garbage!i1\r", {"1-1"}, kHardwareTrue, 0},
        // Half a reply: nothing until its end arrives.
        {"!I", {}, kHardwareTrue, 0},
        {"4\r", {"1-1", "1-3"}, 0, kHardwareTrue},
        // A reply that never ends is dropped up to the next "!".
        {"!I" + QByteArray(60, '7') + "!I5\r", {"1-1"}, kHardwareTrue, kHardwareTrue},
        // Two replies in one arrival, both taken in order.
        {"!I1\r!I4\r", {"1-3", "1-1", "1-3"}, 0, kHardwareTrue},
        // Other replies, and a value that does not fit, change nothing.
        {"!A\r!N12\r!I99999\r", {}, 0, kHardwareTrue},
        // A reply without a value counts as 0.
        {"!I\r", {"1-3"}, 0, 0},
    };
    for (const Step& step : steps) {
        recorder.Calls.clear();
        Reply(step.sent);
        EXPECT_EQ(recorder.Calls, step.calls) << step.sent.toStdString();
        EXPECT_EQ(State(1), step.line1) << step.sent.toStdString();
        EXPECT_EQ(State(3), step.line3) << step.sent.toStdString();
    }
}

TEST_F(RS232Test, NothingIsTakenOrSentWhileCheckingIsOff)
{
    Load();
    manager->SetCheckingEnabled(false);
    manager->UpdateHardware(3);
    Reply("!I1\r");
    EXPECT_EQ(pty.Read(), QByteArray());
    EXPECT_TRUE(recorder.Calls.isEmpty());
    EXPECT_EQ(State(1), 0);
}

TEST_F(RS232Test, AllOutputsAreNeverAskedForInputs)
{
    for (int n = 1; n <= 8; ++n)
        gHWCards[1].Lines[n].Type = hltOutput;
    EXPECT_EQ(Load(), QByteArray("!C0\r"));
    manager->UpdateHardware(3);
    EXPECT_EQ(pty.ReadSettled(), QByteArray("!W0\r"));
}

TEST_F(RS232Test, AMissingPortIsReportedOnceAndOpenedWhenItComesBack)
{
    ManualClock clock;
    clock.Install();
    devicePath = QStringLiteral("/nonexistent/tty");
    manager->LoadSettings(true);
    ASSERT_EQ(TestPrompter().MessageTexts().size(), 1);
    EXPECT_TRUE(TestPrompter().MessageTexts().front().startsWith(
        QStringLiteral("There was a problem opening Serial Port 3 for serial I/O card")));
    EXPECT_TRUE(manager->PollRunning());

    for (int i = 0; i < 3; ++i) {
        clock.Now += RS232LineController::kReopenIntervalMs;
        manager->UpdateHardware(3);
    }
    EXPECT_EQ(ports.size(), 4);
    EXPECT_EQ(TestPrompter().MessageTexts().size(), 1);

    // The adapter is back: configured again and the outputs sent.
    devicePath = pty.SlavePath;
    manager->UpdateHardware(3);
    EXPECT_EQ(ports.size(), 4); // not before its time
    clock.Now += RS232LineController::kReopenIntervalMs;
    manager->UpdateHardware(3);
    EXPECT_EQ(pty.ReadSettled(), QByteArray("!C15\r!W0\r!R\r"));
}

TEST_F(RS232Test, PortsOutsideOneToSixteenAreNotOpened)
{
    gHWCards[1].Reference = 17;
    manager->LoadSettings(true);
    EXPECT_TRUE(ports.isEmpty());
    EXPECT_FALSE(manager->PollRunning());
}

TEST_F(RS232Test, ReloadSendsTheOutputsAgain)
{
    Load();
    manager->UpdateHardware(3);
    pty.ReadSettled();
    manager->Reload();
    EXPECT_EQ(pty.ReadSettled(), QByteArray("!C15\r"));
    manager->UpdateHardware(3);
    EXPECT_EQ(pty.ReadSettled(), QByteArray("!W0\r!R\r"));
}

} // namespace

// The hardware manager's poll without a serial line: the flash phases, pulse
// ends, checking switched off, the Advantech card's bytes and ports (through
// the pipe-driven simulator), failure reports once per episode, and a
// reload that keeps what did not change.

#include "netmaster/hardware/FifoDioDriver.h"
#include "netmaster/hardware/tests/HardwareManagerTestSupport.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Drives the hardware manager by hand: polls happen only when a test calls UpdateHardware. Time
// comes from a manual clock for pulses and from hundredths for the flash phase, and card 1 is
// pointed at a simulated board.
class PollTest : public HardwareTest
{
protected:
    void SetUp() override
    {
        HardwareTest::SetUp();
        // The prompter is cleared at both ends, so each test counts only its own failure messages.
        TestPrompter().Reset();
        clock.Install();
        manager = std::make_unique<HardwareManager>(SerialLineFactory{});
        // An hour between timer polls keeps the timer from firing during a test, so every poll is
        // one the test asked for.
        manager->SetPollIntervalMs(3600 * 1000);
        // The time of day comes from the fixture's hundredths field, which the flash test steps
        // through one second.
        manager->SetTimeOfDayHundredths([this] { return hundredths; });
    }
    void TearDown() override
    {
        // The manager is destroyed first, before the prompter and the base fixture are reset.
        manager.reset();
        TestPrompter().Reset();
        HardwareTest::TearDown();
    }

    // Card 1: a simulated Advantech board with the given ports, loaded.
    void LoadBoard(int16_t boardId, std::array<int16_t, 10> ports, int16_t inputs = 0, int16_t outputs = 0)
    {
        // The simulated board is registered as device 2 with its board ID, channel counts and port
        // codes, and card 1 refers to it through Reference 2.
        SimDioDriver::Device device;
        device.Features.BoardID = boardId;
        device.Features.MaxDIChannels = inputs;
        device.Features.MaxDOChannels = outputs;
        device.PortCodes = ports;
        dio->AddDevice(2, device);
        gHWCards[1].Type = hctAdvantech;
        gHWCards[1].Reference = 2;
        // Line counts and directions come from the board before the manager loads them.
        ASSERT_TRUE(ReadLinesWithoutStore());
        manager->LoadSettings(true);
        // The recorder is installed after the load, so it sees only the callbacks of the test's
        // own steps.
        gHWCallback = &recorder;
    }
    // The line counts and directions of card 1 as reading the profile sets them.
    static bool ReadLinesWithoutStore()
    {
        HWCard& card = gHWCards[1];
        // ok reports whether the card's line counts were found; the directions are set even when
        // it is false.
        const bool ok = GetNumberHardwareLines(card, true);
        for (int n = 1; n <= card.TotalLines; ++n) {
            // The first Inputs lines become inputs and the rest outputs, all active high, so a set
            // input bit reads as on and an on output writes a 1 bit.
            card.Lines[n].Type = n <= card.Inputs ? hltInput : hltOutput;
            card.Lines[n].ActiveLow = 0;
        }
        return ok;
    }
    std::vector<QString> Writes() const
    {
        // Collects only the Write calls of the simulated driver, in call order, so tests can check
        // exactly which port bytes a poll sent.
        std::vector<QString> writes;
        for (const QString& call : dio->Calls)
            if (call.startsWith(QStringLiteral("Write")))
                writes.push_back(call);
        return writes;
    }

    ManualClock clock;
    int hundredths = 0;
    ProcessRecorder recorder;
    std::unique_ptr<HardwareManager> manager;
};

TEST_F(PollTest, FlashingOutputFollowsTheFourWindowsOfEachSecond)
{
    LoadBoard(2, {}, 8, 8);
    SetHardware(9, hlvFlash);
    QString pattern;
    // One poll per hundredth of a second across a whole second records the output bit each time.
    for (hundredths = 0; hundredths < 100; ++hundredths) {
        manager->UpdateHardware(2);
        pattern += dio->FindDevice(2)->OutputBytes[0] & 1 ? QLatin1Char('1') : QLatin1Char('0');
    }
    // Four windows of 13 on and 12 off fill the 100 hundredths, with the output on at 0-12, 25-37,
    // 50-62 and 75-87.
    const QString expected = QString(13, '1') + QString(12, '0') + QString(13, '1') + QString(12, '0') +
        QString(13, '1') + QString(12, '0') + QString(13, '1') + QString(12, '0');
    EXPECT_EQ(pattern, expected);
    // The phase is the time of day modulo one second.
    hundredths = 8640000 - 100 + 30;
    manager->UpdateHardware(2);
    EXPECT_TRUE(manager->FlashOn());
}

TEST_F(PollTest, PulseEndsAtTheFirstPollAfterOneSecondWithItsCallbacks)
{
    LoadBoard(2, {}, 8, 8);
    SetHardware(9, hlvPulse);
    // The calls from SetHardware itself are dropped, so only the pulse end's callback is counted.
    recorder.Calls.clear();
    // Polls every 100 ms: on through 900 ms, off at the poll at 1000 ms.
    for (int step = 1; step <= 9; ++step) {
        clock.Now += 100;
        manager->UpdateHardware(2);
        ASSERT_EQ(gHWCards[1].Lines[9].State, kHardwareTrue) << step;
        ASSERT_TRUE(dio->FindDevice(2)->OutputBytes[0] & 1) << step;
    }
    EXPECT_TRUE(recorder.Calls.isEmpty());
    clock.Now += 100;
    manager->UpdateHardware(2);
    EXPECT_EQ(gHWCards[1].Lines[9].State, 0);
    EXPECT_EQ(recorder.Calls, QStringList{"1-9"});
    EXPECT_EQ(dio->FindDevice(2)->OutputBytes[0] & 1, 0);
}

TEST_F(PollTest, PulseGoesOffAtTheFirstPollAtOrAfterItsEnd)
{
    LoadBoard(2, {}, 8, 8);
    SetHardware(9, hlvPulse);
    recorder.Calls.clear();
    // 999 ms after the set the pulse is still on; one more millisecond reaches the end exactly and
    // turns it off, so the end itself counts.
    clock.Now += 999;
    manager->UpdateHardware(2);
    EXPECT_EQ(gHWCards[1].Lines[9].State, kHardwareTrue);
    EXPECT_TRUE(recorder.Calls.isEmpty());
    clock.Now += 1;
    manager->UpdateHardware(2);
    EXPECT_EQ(gHWCards[1].Lines[9].State, 0);
    EXPECT_EQ(recorder.Calls, QStringList{"1-9"});
    EXPECT_EQ(dio->FindDevice(2)->OutputBytes[0] & 1, 0);
}

TEST_F(PollTest, NothingHappensWhileCheckingIsOff)
{
    LoadBoard(2, {}, 8, 8);
    SetHardware(9, hlvPulse);
    // All inputs are set and the pulse will be 4 s past its end, so any work at all by the poll
    // would show.
    dio->FindDevice(2)->InputBytes[0] = 0xFF;
    recorder.Calls.clear();
    dio->Calls.clear();
    manager->SetCheckingEnabled(false);
    clock.Now += 5000;
    manager->UpdateHardware(3);
    // With checking off, the poll makes no driver call and no callback, leaves the pulse on and
    // reads no inputs.
    EXPECT_TRUE(dio->Calls.empty());
    EXPECT_TRUE(recorder.Calls.isEmpty());
    EXPECT_EQ(gHWCards[1].Lines[9].State, kHardwareTrue);
    EXPECT_EQ(gHWCards[1].Lines[1].State, 0);
}

TEST_F(PollTest, OutputPortFollowsTheBoardsPortConfiguration)
{
    struct Case
    {
        int16_t board;
        std::array<int16_t, 10> ports;
        int16_t in, out;
        QString write;
        int lastIndex; // the output port whose last byte is kept
    };
    // Swapping the first two port codes of board 8 moves the write from port 1 to port 0; board 2
    // with 8 and 8 channels writes port 0.
    const Case cases[] = {
        {8, {0, 1, 2}, 0, 0, QStringLiteral("Write 1 1"), 1},
        {8, {1, 0, 2}, 0, 0, QStringLiteral("Write 0 1"), 0},
        {2, {}, 8, 8, QStringLiteral("Write 0 1"), 0},
    };
    for (const Case& c : cases) {
        // Each case runs its own SetUp and TearDown, so every board starts with a new manager and
        // a freshly registered device.
        SetUp();
        LoadBoard(c.board, c.ports, c.in, c.out);
        ASSERT_EQ(gHWCards[1].Inputs, 8);
        SetHardware(9, hlvOn);
        dio->Calls.clear();
        manager->UpdateHardware(2);
        EXPECT_EQ(Writes(), std::vector<QString>{c.write}) << c.board;
        // LastOutput keeps the last byte written for each output port index; here it is 1, bit 0.
        EXPECT_EQ(manager->LastOutput(1, c.lastIndex), 1) << c.board;
        TearDown();
    }
}

TEST_F(PollTest, TwelveInputsAreReadInTwoBytesWithoutTouchingOutputs)
{
    // Board 8: port 0 inputs, port 1 half inputs and half outputs.
    LoadBoard(8, {0, 3, 2});
    ASSERT_EQ(gHWCards[1].Inputs, 12);
    ASSERT_EQ(gHWCards[1].Outputs, 4);
    // Every input bit set, and the upper half of port 1 too.
    dio->FindDevice(2)->InputBytes[0] = 0xFF;
    dio->FindDevice(2)->InputBytes[1] = 0xFF;
    manager->UpdateHardware(1);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(gHWCards[1].Lines[n].State, kHardwareTrue) << n;
    for (int n = 13; n <= 16; ++n)
        EXPECT_EQ(gHWCards[1].Lines[n].State, 0) << n;
    // One callback per input that changed, 12 in all.
    EXPECT_EQ(recorder.Calls.size(), 12);

    // Output line 13 is bit 4 of port 1, written with only the output bits.
    SetHardware(13, hlvOn);
    dio->Calls.clear();
    manager->UpdateHardware(2);
    // Bit 4 of port 1 has value 16; the upper-half bits read as set are not written back.
    EXPECT_EQ(Writes(), std::vector<QString>{QStringLiteral("Write 1 16")});
}

TEST_F(PollTest, WholeInputStateIsSetBeforeTheFirstCallback)
{
    LoadBoard(2, {}, 8, 8);
    QStringList seen;
    struct Peek : IHardware3Callback
    {
        QStringList* pSeen;
        void ProcessHardware(int16_t card, int16_t line) override
        {
            *pSeen
                << QStringLiteral("%1:%2%3").arg(line).arg(gHWCards[1].Lines[1].State).arg(gHWCards[1].Lines[2].State);
        }
    } peek;
    peek.pSeen = &seen;
    gHWCallback = &peek;
    // Inputs 1 and 2 change in the same poll, and both callbacks see both lines already on (-1),
    // so the whole input state is stored before any callback runs.
    dio->FindDevice(2)->InputBytes[0] = 0x03;
    manager->UpdateHardware(1);
    EXPECT_EQ(seen, (QStringList{"1:-1-1", "2:-1-1"}));
}

TEST_F(PollTest, CardThatKeepsFailingIsReportedOncePerEpisode)
{
    LoadBoard(2, {}, 8, 8);
    // A nonzero read code makes each read fail, yet five failing polls give only one message.
    dio->FindDevice(2)->ReadCode = 77;
    for (int i = 0; i < 5; ++i)
        manager->UpdateHardware(1);
    EXPECT_EQ(TestPrompter().MessageTexts().size(), 1);
    EXPECT_TRUE(TestPrompter().MessageTexts().front().startsWith(
        QStringLiteral("There was a problem reading data from the Advantech Card for Hardware Card 1")));
    // Recovered, then failing again: a new episode.
    dio->FindDevice(2)->ReadCode = 0;
    // A poll that succeeds ends the episode, so the next failure is reported again.
    manager->UpdateHardware(1);
    dio->FindDevice(2)->ReadCode = 77;
    manager->UpdateHardware(1);
    EXPECT_EQ(TestPrompter().MessageTexts().size(), 2);
}

TEST_F(PollTest, AbsentCardIsReportedOnceAtStartUp)
{
    gHWCards[1].Type = hctAdvantech;
    gHWCards[1].Reference = 9; // no such device
    GetNumberHardwareLines(gHWCards[1], false);
    manager->LoadSettings(true);
    // Five polls after the failed start-up add no more messages, and the poll is not running.
    for (int i = 0; i < 5; ++i)
        manager->UpdateHardware(3);
    EXPECT_EQ(TestPrompter().MessageTexts().size(), 1);
    EXPECT_FALSE(manager->PollRunning());
}

TEST_F(PollTest, ReloadKeepsUnchangedLinesAndRestartsTheHeartbeat)
{
    LoadBoard(2, {}, 8, 8);
    HWCard& card = gHWCards[1];
    card.Lines[9].Action = haMiscOutput; // heartbeat
    card.Lines[9].ActionData[1] = 1;
    card.Lines[2].Action = haNetPlayGroup;
    card.Lines[2].ActionData[1] = 4;
    SetHardwareItem(haMiscOutput, hlvFlash, 1, kHardwareAny, kHardwareAny, kHardwareAny, false);
    SetHardware(10, hlvPulse);
    dio->FindDevice(2)->InputBytes[0] = 0x03;
    manager->UpdateHardware(3);
    recorder.Calls.clear();

    // The settings give input line 2 another group; the rest stays as it was.
    manager->Reload([] { gHWCards[1].Lines[2].ActionData[1] = 6; });
    EXPECT_TRUE(manager->CheckingEnabled());
    // Unchanged input 1 keeps its on state, while changed input 2 is reset to 0; the flash and the
    // pulse end survive.
    EXPECT_EQ(card.Lines[1].State, kHardwareTrue);
    EXPECT_EQ(card.Lines[2].State, 0);
    EXPECT_EQ(card.Lines[9].Flash, kHardwareTrue);
    EXPECT_GT(card.Lines[10].PulseEnd, 0);
    // The reload sets the heartbeat again, so its Process callback is the only one.
    EXPECT_EQ(recorder.Calls, QStringList{"1-9"}); // the heartbeat set again
    // One open handle shows the board was not opened a second time.
    EXPECT_EQ(dio->OpenHandles(), 1);

    // Only the changed input is news to the callback.
    recorder.Calls.clear();
    // Input 2 is still on at the board but was reset by the reload, so it is the only change this
    // poll reports.
    manager->UpdateHardware(1);
    EXPECT_EQ(recorder.Calls, QStringList{"1-2"});
}

TEST_F(PollTest, ReloadFlashesANewHeartbeatLine)
{
    LoadBoard(2, {}, 8, 8);
    // A line given the heartbeat action only inside the reload is set flashing by it.
    manager->Reload([] {
        gHWCards[1].Lines[12].Action = haMiscOutput;
        gHWCards[1].Lines[12].ActionData[1] = 1;
    });
    EXPECT_EQ(gHWCards[1].Lines[12].Flash, kHardwareTrue);
}

TEST_F(PollTest, PipeDrivenSimulatorSetsInputsAndShowsOutputs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The pipe-driven driver works in a temporary folder, with a control file that feeds input
    // bits and an outputs file it writes port states to.
    auto fifo = std::make_shared<FifoDioDriver>(folder.path());
    ASSERT_TRUE(fifo->IsReady());
    SetDioDriver(fifo);
    gHWCards[1].Type = hctAdvantech;
    gHWCards[1].Reference = 0;
    ASSERT_TRUE(ReadLinesWithoutStore());
    // The board ID is 0 after only counting lines and 8 after the manager loads.
    EXPECT_EQ(gHWCards[1].BoardID, 0);
    EXPECT_EQ(gHWCards[1].Inputs, 8);
    EXPECT_EQ(gHWCards[1].Outputs, 8);
    manager->LoadSettings(true);
    gHWCallback = &recorder;
    EXPECT_EQ(gHWCards[1].BoardID, 8);

    QFile control(fifo->ControlPath());
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    control.write("bit 0 0 2 1\nnonsense\n");
    control.flush();
    manager->UpdateHardware(1);
    EXPECT_EQ(recorder.Calls, QStringList{"1-3"});

    // Board 8 with 8 inputs: output line 9 is bit 0 of port 1.
    SetHardware(10, hlvOn);
    manager->UpdateHardware(2);
    QFile outputs(fifo->OutputsPath());
    ASSERT_TRUE(outputs.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(outputs.readAll());
    // The outputs file shows each port's input and output bits, most significant first: input bit
    // 2 on port 0 and output bit 1 on port 1.
    EXPECT_TRUE(text.contains(QStringLiteral("device 0 port 0 in 00000100 out 00000000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("device 0 port 1 in 00000000 out 00000010"))) << text.toStdString();
    EXPECT_EQ(manager->LastOutput(1, 1), 2);
}

} // namespace

namespace {

TEST_F(PollTest, PollDoesNotReEnterFromItsOwnCallback)
{
    LoadBoard(2, {}, 8, 8);
    struct Nested : IHardware3Callback
    {
        HardwareManager* pManager;
        SimDioDriver* pDio;
        int calls = 0;
        void ProcessHardware(int16_t, int16_t) override
        {
            ++calls;
            // A callback that runs the event loop lets the next tick come in.
            pDio->FindDevice(2)->InputBytes[0] = 0x00;
            // The nested poll would read input 1 as off if it ran.
            pManager->UpdateHardware(3);
        }
    } nested;
    nested.pManager = manager.get();
    nested.pDio = dio.get();
    gHWCallback = &nested;
    dio->FindDevice(2)->InputBytes[0] = 0x01;
    manager->UpdateHardware(3);
    EXPECT_EQ(nested.calls, 1);
    EXPECT_EQ(gHWCards[1].Lines[1].State, kHardwareTrue);
    gHWCallback = nullptr;
}

} // namespace

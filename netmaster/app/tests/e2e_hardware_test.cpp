// Hardware lines end to end on loopback: an input line of the simulated I/O
// card, set through its control pipe, plays the current break on every
// split; when the splits have played it and the master hears
// "LOG PLAYCOMPLETE", the "Audio Run Ended" output pulses for a second.
#include "netmaster/hardware/FifoDioDriver.h"
#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/splits/HardwareLineActions.h"
#include "netmaster/app/HardwareActionTargets.h"
#include "netmaster/hardware/HardwareManager.h"
#include "netmaster/hardware/HardwareReports.h"
#include "netmaster/splits/cSplitsHardwareAdapter.h"
#include "netmaster/app/tests/e2e_rig.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kBreak = QStringLiteral("2026-12-14T11:00:00");

class E2eHardware : public E2eNetworkMasterRig<2>
{
protected:
    cSplitsHardwareAdapter HardwareOut;
    QTemporaryDir SimFolder;
    std::shared_ptr<FifoDioDriver> Card;
    std::unique_ptr<HardwareManager> Manager;
    std::unique_ptr<IHardwareActionTargets> Targets;
    std::unique_ptr<HardwareLineActions> Actions;

    void SetUp() override
    {
        HardwareReportsReset();
        gHWCards = {};
        // The simulated card: board 8, port 0 inputs, port 1 outputs.
        ASSERT_TRUE(SimFolder.isValid());
        Card = std::make_shared<FifoDioDriver>(SimFolder.path());
        ASSERT_TRUE(Card->IsReady());
        SetDioDriver(Card);
        HWCard& card = gHWCards[1];
        card.Type = hctAdvantech;
        card.Reference = 0;
        ASSERT_TRUE(GetNumberHardwareLines(card, true));
        for (int n = 1; n <= card.TotalLines; ++n)
            card.Lines[n].Type = n <= card.Inputs ? hltInput : hltOutput;
        card.Lines[1].Action = haLogOther; // play the current break
        card.Lines[1].ActionData[1] = 1;
        card.Lines[9].Action = haMiscOutput; // Audio Run Ended
        card.Lines[9].ActionData[1] = 2;

        ConfigureNetworkMaster(QStringLiteral("{21111111-2222-3333-4444-555555555555}"));
        JoinSplitCollection(&HardwareOut);

        // The program's order: the manager loads, then the callback is set.
        Manager = std::make_unique<HardwareManager>(SerialLineFactory{});
        Manager->LoadSettings(true);
        ASSERT_TRUE(Manager->PollRunning());
        Targets = MakeHardwareActionTargets(*Collection, *Settings.NetworkControl, [] {});
        Actions = std::make_unique<HardwareLineActions>(*Targets);
        gHWCallback = Actions.get();

        RequestBreaksOfTheDay(*Collection, kBreak);
        ASSERT_TRUE(LinkToMaster());
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(JoinSplitHoldingBreak(
                Splits[i], SplitPort(), QStringLiteral("{0000000%1-0000-0000-0000-00000000000A}").arg(i + 1), kBreak));
        ASSERT_TRUE(WaitFor([&] { return Collection->NumberSplits() == 2; }));
        ASSERT_TRUE(CueBreak(Master, *Collection, kBreak));
        Settle(300);
        ClearLines();
    }

    void TearDown() override
    {
        gHWCallback = nullptr;
        Actions.reset();
        Targets.reset();
        Manager.reset();
        SetDioDriver(nullptr);
        gHWCards = {};
    }

    void Command(const QByteArray& line)
    {
        QFile control(Card->ControlPath());
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
        control.write(line + '\n');
    }
    // Output line 9 as the card holds it: bit 0 of port 1.
    bool AudioRunEndedOnTheCard() { return (Card->FindDevice(0)->OutputBytes[1] & 1) != 0; }
};

TEST_F(E2eHardware, InputLinePlaysTheBreakAndItsEndPulsesTheOutput)
{
    // Nothing happens while the line stays inactive.
    Settle(300);
    for (LoopbackSplit& split : Splits)
        EXPECT_EQ(split.Lines, QStringList());

    // The contact closes: input line 1 is bit 0 of port 0.
    Command("bit 0 0 0 1");
    for (LoopbackSplit& split : Splits)
        ASSERT_TRUE(split.WaitForLine(QStringLiteral("LOG GO")));
    EXPECT_FALSE(AudioRunEndedOnTheCard());

    for (int i = 0; i < 2; ++i) {
        Splits[i].Send(QStringLiteral("LOG PLAYENDING ") + kBreak + QStringLiteral(",5"));
        Splits[i].Send(QStringLiteral("LOG PLAYED ") + kBreak);
        Splits[i].Send(QStringLiteral("LOG PLAYCOMPLETE ") + kBreak);
    }
    ASSERT_TRUE(Master.WaitForLine(QStringLiteral("LOG PLAYCOMPLETE ")));
    ASSERT_TRUE(WaitFor([&] { return AudioRunEndedOnTheCard(); }, 1000));
    EXPECT_EQ(gHWCards[1].Lines[9].State, kHardwareTrue);
    EXPECT_GT(gHWCards[1].Lines[9].PulseEnd, 0);
    // One second later the pulse has ended, on the card as well.
    ASSERT_TRUE(WaitFor([&] { return !AudioRunEndedOnTheCard(); }, 2500));
    EXPECT_EQ(gHWCards[1].Lines[9].State, 0);

    // Each split was told once; the contact staying closed plays nothing more.
    Settle(300);
    for (LoopbackSplit& split : Splits)
        EXPECT_EQ(split.Lines, QStringList{QStringLiteral("LOG GO")});
}

} // namespace

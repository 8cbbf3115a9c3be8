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
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/splits/cSplits.h"
#include "netmaster/splits/cSplitsHardwareAdapter.h"
#include "netmaster/app/cSplitsMembershipAdapter.h"
#include "netmaster/app/cSplitsNetworkAdapter.h"
#include "netmaster/network/settings/cSplitsSettingsAdapter.h"
#include "common/helpers/cqdDateFunctions.h"
#include "netmaster/network/tests/netwin_loopback.h"
#include "netmaster/network/links/uComm3.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kBreak = QStringLiteral("2026-12-14T11:00:00");

class E2eHardware : public ::testing::Test
{
protected:
    LoopbackMaster Master;
    LoopbackSplit Splits[2] = {LoopbackSplit(QStringLiteral("127.0.0.2")), LoopbackSplit(QStringLiteral("127.0.0.3"))};
    cSettings Settings;
    cNetworkMaster Net;
    cSplitsHardwareAdapter HardwareOut;
    std::unique_ptr<cSplitsSettingsAdapter> SplitsSettings;
    std::unique_ptr<cSplits> Collection;
    std::unique_ptr<cSplitsNetworkAdapter> CollectionView;
    std::unique_ptr<cSplitsMembershipAdapter> Membership;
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

        Settings.GUID = QStringLiteral("{21111111-2222-3333-4444-555555555555}");
        cNetworkControl& control = *Settings.NetworkControl;
        control.MasterMode = mmNetworkMaster;
        control.MasterAddress = QStringLiteral("127.0.0.1:%1").arg(Master.Port());
        control.AllowSlaveConnections = true;
        control.SlaveConnectionPort = 0;
        control.RespondLogPlayCommands = true;
        control.RespondLogOtherCommands = true;
        Net.SetSettings(&Settings);

        SplitsSettings = std::make_unique<cSplitsSettingsAdapter>(Settings);
        SplitsServices services;
        services.Sender = &Net.Messenger();
        services.Settings = SplitsSettings.get();
        services.Hardware = &HardwareOut;
        Collection = std::make_unique<cSplits>(services);
        CollectionView = std::make_unique<cSplitsNetworkAdapter>(*Collection);
        Membership = std::make_unique<cSplitsMembershipAdapter>(*Collection);
        Net.SetSplits(CollectionView.get(), Membership.get());

        // The program's order: the manager loads, then the callback is set.
        Manager = std::make_unique<HardwareManager>(SerialLineFactory{});
        Manager->LoadSettings(true);
        ASSERT_TRUE(Manager->PollRunning());
        Targets = MakeHardwareActionTargets(*Collection, control, [] {});
        Actions = std::make_unique<HardwareLineActions>(*Targets);
        gHWCallback = Actions.get();

        const SerialDate day = qdDateFunctions.TextToSerialDate(kBreak);
        Collection->RequestBreaksRange(SerialDate{day.Date, 0.0f}, SerialDate{day.Date, 86399.0f});
        ASSERT_TRUE(Net.LoadSettings());
        ASSERT_TRUE(Master.WaitForLink());
        const quint16 port = quint16(Net.CommRemote().ListeningPort());
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Splits[i].Connect(port));
            Splits[i].ShakeHands(QStringLiteral("{0000000%1-0000-0000-0000-00000000000A}").arg(i + 1));
            ASSERT_TRUE(Splits[i].WaitForLine(QStringLiteral("GET LOG BLSR,")));
            Splits[i].Send(QStringLiteral("SET LOG BLS,") + kBreak + QStringLiteral("|30|32|-1"));
        }
        ASSERT_TRUE(WaitFor([&] { return Collection->NumberSplits() == 2; }));
        Master.Send(QStringLiteral("LOG CUE ") + kBreak);
        ASSERT_TRUE(
            WaitFor([&] { return qdDateFunctions.FormatSerialDate(Collection->GetCurrentBreakDate(), 2) == kBreak; }));
        Settle(300);
        Master.Lines.clear();
        for (LoopbackSplit& split : Splits)
            split.Lines.clear();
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

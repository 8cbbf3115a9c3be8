// The BCD master selection: the input lines of card 1 with the action
// "VelNet:Sel Master (BCD)" form one preset number, worked out once the poll
// has set all of the card's inputs, and applied only when it changed.

#include "netmaster/app/tests/hwactions_fakes.h"

#include "netmaster/app/HardwareActionTargets.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/splits/cSplits.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <map>

namespace {

// Card 1 lines 2, 5 and 9 are bits 0, 1 and 2; lines between carry other actions.
constexpr int kBit0 = 2, kBit1 = 5, kBit2 = 9;

void MakeBCDLines(HardwareLineActions::CardTable& cards)
{
    for (int n : {kBit0, kBit1, kBit2})
        cards[1].Lines[n].Action = haNetSelectMasterBCD;
    cards[1].Lines[3].Action = haLogOther;
    cards[1].Lines[7].Action = haMiscInput;
}

// One poll of a card as the hardware manager runs it: line by line, each
// line's new state is stored and, when it changed, the callback is called
// before the next line is read.
void Poll(HardwareLineActions::CardTable& cards, IHardware3Callback& callback, int card,
          const std::map<int, bool>& states)
{
    for (const auto& [n, on] : states) {
        HWLine& line = cards[card].Lines[n];
        const int16_t state = on ? kHardwareTrue : 0;
        line.State = state;
        if (line.State != line.PrevState)
            callback.ProcessHardware(static_cast<int16_t>(card), static_cast<int16_t>(n));
        line.PrevState = line.State;
    }
}

std::map<int, bool> Pattern(int value)
{
    return {{kBit0, (value & 1) != 0}, {kBit1, (value & 2) != 0}, {kBit2, (value & 4) != 0}};
}

// The number the lines show, read the way the test sets them up.
int ShownValue(const HardwareLineActions::CardTable& cards)
{
    return (cards[1].Lines[kBit0].State ? 1 : 0) | (cards[1].Lines[kBit1].State ? 2 : 0) |
        (cards[1].Lines[kBit2].State ? 4 : 0);
}

struct BCDFixture : ::testing::Test
{
    HardwareLineActions::CardTable Cards = MakeCards();
    RecordingTargets Targets;
    ManualDeferral Deferral;
    std::unique_ptr<HardwareLineActions> Actions;
    std::vector<int> Applied; // the number the lines showed at each selection

    void SetUp() override
    {
        MakeBCDLines(Cards);
        Actions = std::make_unique<HardwareLineActions>(Targets, Cards, Deferral.Fn());
        Targets.OnSelectMasterByBCD = [this]() { Applied.push_back(ShownValue(Cards)); };
    }
};

TEST_F(BCDFixture, APresetIsChosenByTheWholePatternNotOneHalfWayThrough)
{
    Poll(Cards, *Actions, 1, Pattern(4));
    Deferral.RunAll();
    ASSERT_EQ(Applied, std::vector<int>{4});

    // 4 -> 3: read in line order the card shows 5 and then 7 on the way.
    Poll(Cards, *Actions, 1, Pattern(3));
    EXPECT_EQ(Applied, std::vector<int>{4}) << "selected before the poll ended";
    EXPECT_EQ(Deferral.Tasks.size(), 1u) << "one check for the whole poll";
    Deferral.RunAll();
    EXPECT_EQ(Applied, (std::vector<int>{4, 3}));
    EXPECT_EQ(Actions->BCDValue(), 3);
}

TEST_F(BCDFixture, OnlyAChangedNumberInOneToTwoFiftyFiveSelectsAPreset)
{
    struct Step
    {
        const char* name;
        int value;
        bool selects;
    };
    const Step steps[] = {
        {"first pattern", 4, true},
        {"bits on", 7, true},
        {"bits off", 1, true},
        {"all off selects nothing", 0, false},
        {"back on after all off", 1, true},
        {"one bit swapped for another", 2, true},
        {"the same again", 2, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Targets.Calls.clear();
        Poll(Cards, *Actions, 1, Pattern(step.value));
        // A line set again by hand calls back without any change.
        Actions->ProcessHardware(1, kBit0);
        Deferral.RunAll();
        EXPECT_EQ(Targets.Calls.size(), step.selects ? 1 : 0) << Targets.Calls.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(BCDFixture, TheSameNumberSetAgainIsNotAppliedAgain)
{
    Poll(Cards, *Actions, 1, Pattern(5));
    Deferral.RunAll();
    Targets.Calls.clear();
    // SetHardware calls back after every set, changed or not.
    for (int n : {kBit0, kBit1, kBit2})
        Actions->ProcessHardware(1, static_cast<int16_t>(n));
    Deferral.RunAll();
    EXPECT_TRUE(Targets.Calls.isEmpty()) << Targets.Calls.join(QLatin1Char(' ')).toStdString();
}

TEST_F(BCDFixture, OnlyInputLinesOfCardOneAreBits)
{
    // Bits 3 to 8 on card 1 make any number with one of them above 255.
    for (int n = 10; n <= 15; ++n)
        Cards[1].Lines[n].Action = haNetSelectMasterBCD;
    Poll(Cards, *Actions, 1, {{kBit0, true}, {10, true}, {15, true}});
    Deferral.RunAll();
    EXPECT_TRUE(Targets.Calls.isEmpty()) << "1 + 8 + 256 is no preset";
    EXPECT_EQ(Actions->BCDValue(), 1 + 8 + 256);

    // An output line with the action carries no bit: 1 + 8 with line 15 an output.
    Cards[1].Lines[15].Type = hltOutput;
    Actions->ProcessHardware(1, 10);
    Deferral.RunAll();
    EXPECT_EQ(Actions->BCDValue(), 9);
    EXPECT_EQ(Targets.Calls, QStringList{QStringLiteral("SelectMasterByBCD")});

    // Lines of card 2 take no part: the number stays 9, nothing is applied.
    Targets.Calls.clear();
    Cards[2].Lines[1].Action = haNetSelectMasterBCD;
    Poll(Cards, *Actions, 2, {{1, true}});
    Deferral.RunAll();
    EXPECT_TRUE(Targets.Calls.isEmpty());
}

TEST(HardwareActionsBCD, WithoutADeferralTheCheckRunsFromTheEventLoop)
{
    auto cards = MakeCards();
    MakeBCDLines(cards);
    RecordingTargets targets;
    {
        HardwareLineActions actions(targets, cards);
        Poll(cards, actions, 1, Pattern(6));
        EXPECT_TRUE(targets.Calls.isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(targets.Calls, QStringList{QStringLiteral("SelectMasterByBCD")});

        // A check still pending when the actions go away does nothing.
        Poll(cards, actions, 1, Pattern(2));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(targets.Calls, QStringList{QStringLiteral("SelectMasterByBCD")});
}

// With the program's targets the network control applies only the preset
// the finished pattern names, once.
TEST(HardwareActionsBCD, TheNetworkControlSeesOnlyTheFinalPreset)
{
    const auto savedCards = gHWCards;
    gHWCards = MakeCards();
    MakeBCDLines(gHWCards);

    cSplits splits(SplitsServices{});
    cNetworkControl networkControl;
    for (int preset = 1; preset <= 7; ++preset) {
        networkControl.SetMasterHWBCDMode(preset, mmNetworkMaster);
        networkControl.SetMasterHWBCDAddress(preset, QStringLiteral("10.0.0.%1").arg(preset));
    }
    int changed = 0;
    QObject::connect(&networkControl, &cNetworkControl::ConfigurationChanged, [&changed]() { ++changed; });
    auto targets = MakeHardwareActionTargets(splits, networkControl, {});
    ManualDeferral deferral;
    HardwareLineActions actions(*targets, gHWCards, deferral.Fn());

    Poll(gHWCards, actions, 1, Pattern(4));
    deferral.RunAll();
    EXPECT_EQ(networkControl.MasterAddress, QStringLiteral("10.0.0.4"));
    Poll(gHWCards, actions, 1, Pattern(3));
    deferral.RunAll();
    EXPECT_EQ(networkControl.MasterMode, mmNetworkMaster);
    EXPECT_EQ(networkControl.MasterAddress, QStringLiteral("10.0.0.3"));
    EXPECT_EQ(changed, 2);

    gHWCards = savedCards;
}

} // namespace

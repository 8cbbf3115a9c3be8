#pragma once
// A recorder in place of the program's hardware-action targets, and a card
// table with a deferral queue the test runs by hand.

#include "netmaster/splits/HardwareLineActions.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <set>

class RecordingTargets : public IHardwareActionTargets
{
public:
    QStringList Calls;
    // Master names SelectMasterByName finds a preset for.
    std::set<QString> Presets;
    // Called when SelectMasterByBCD is, to see the card table at that moment.
    std::function<void()> OnSelectMasterByBCD;

    void PlayCurrentBreak() override { Calls << QStringLiteral("PlayCurrentBreak"); }
    void PlayCartGroup(int16_t GroupNo) override { Calls << QStringLiteral("PlayCartGroup(%1)").arg(GroupNo); }
    void SetMaster(int32_t MasterMode, const QString& MasterAddress) override
    {
        Calls << QStringLiteral("SetMaster(%1,\"%2\")").arg(MasterMode).arg(MasterAddress);
    }
    bool SelectMasterByName(const QString& MasterName) override
    {
        Calls << QStringLiteral("SelectMasterByName(\"%1\")").arg(MasterName);
        return Presets.count(MasterName) > 0;
    }
    bool SelectMasterByBCD() override
    {
        Calls << QStringLiteral("SelectMasterByBCD");
        if (OnSelectMasterByBCD)
            OnSelectMasterByBCD();
        return true;
    }
    void SaveNetworkSettings() override { Calls << QStringLiteral("SaveNetworkSettings"); }
    void ReopenNetworkLinks() override { Calls << QStringLiteral("ReopenNetworkLinks"); }
    void SetSerialIgnoreCommands(bool bIgnore) override
    {
        Calls << QStringLiteral("SetSerialIgnoreCommands(%1)")
                     .arg(bIgnore ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void SyncClock(int16_t OffsetSeconds) override { Calls << QStringLiteral("SyncClock(%1)").arg(OffsetSeconds); }
};

// Tasks deferred to "after the poll", run when the test says so.
struct ManualDeferral
{
    std::deque<std::function<void()>> Tasks;
    HardwareLineActions::Defer Fn()
    {
        return [this](std::function<void()> fnTask) { Tasks.push_back(std::move(fnTask)); };
    }
    void RunAll()
    {
        while (!Tasks.empty()) {
            auto fnTask = std::move(Tasks.front());
            Tasks.pop_front();
            fnTask();
        }
    }
};

// Three cards of 16 lines each, card 1 an Advantech card, all lines inputs
// without an action.
inline HardwareLineActions::CardTable MakeCards()
{
    HardwareLineActions::CardTable cards{};
    for (int c = 1; c <= kHardwareCards; ++c) {
        cards[c].Type = hctAdvantech;
        cards[c].TotalLines = 16;
        for (int n = 1; n <= 16; ++n)
            cards[c].Lines[n].Type = hltInput;
    }
    return cards;
}

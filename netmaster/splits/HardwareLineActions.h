#pragma once
// The main window's actions for hardware input lines: when a line changes,
// the hardware services call IHardware3Callback::ProcessHardware and the main
// window hands the call to HardwareLineActions, which reads the line from the
// card table and runs its action on the targets below.
//
// While a line is set (State not 0):
//   haLogOther, ActionData(1) = 1    play the network's current break
//   haSetTime, ActionData(2) = 0     set the clock, offset ActionData(1) s
//   haMiscInput, ActionData(1) = 3   ignore serial commands
//   haNetOnAirMaster                 master mode 1, no address, save, reopen links
//   haNetSelectMaster                StringData(1) empty: mode 0, no address, save;
//                                    else the preset of that name, or when none
//                                    has it mode 2 with that address and save;
//                                    then always reopen links
//   haNetPlayGroup                   play cart group ActionData(1)
// When a line is cleared (State 0):
//   haSetTime, ActionData(2) <> 0    set the clock, offset ActionData(1) s
//   haMiscInput, ActionData(1) = 3   stop ignoring serial commands
// haNetSelectMasterBCD (set or cleared): the input lines of card 1 with this
// action form one number (the k-th such line in line order is bit k - 1). The
// number is worked out once the poll has set all of the card's inputs (the
// check is deferred to the event loop), and a master preset is applied only
// when the number differs from the one last worked out and lies in 1 to 255.
// So a preset is chosen by the whole pattern of lines, never by a pattern
// half-way through a change, and switching bits off selects too.
// Anything else, and the listed actions with other data, does nothing.
//
// User-interface thread only. Calls run synchronously inside the poll or
// inside SetHardware and may set lines themselves (nested calls).

#include "netmaster/hardware/HWCards.h"
#include "netmaster/hardware/IHardware3Callback.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// What the line actions act on. The program implements it over the split
// collection, the network-control settings and the network master window;
// tests record the calls. Results are ignored: every called operation reports
// its own failures.
class IHardwareActionTargets
{
public:
    virtual ~IHardwareActionTargets() = default;

    // cSplits::BreakPlay with NotifyNetwork true and connection reference 0.
    virtual void PlayCurrentBreak() = 0;
    // cSplits::CartGroupPlay(GroupNo, true, 0); GroupNo as the line carries
    // it (the collection refuses numbers outside 1 to 400).
    virtual void PlayCartGroup(int16_t GroupNo) = 0;
    // cNetworkControl::MasterMode and MasterAddress (enMasterMode), not saved.
    virtual void SetMaster(int32_t MasterMode, const QString& MasterAddress) = 0;
    // cNetworkControl::SetMasterByName: applies, saves and announces the first
    // preset in use with that address; false when none has it.
    virtual bool SelectMasterByName(const QString& MasterName) = 0;
    // cNetworkControl::CheckHardwareNMBCD: applies, saves and announces the
    // preset the BCD lines of card 1 form; false when none was applied.
    virtual bool SelectMasterByBCD() = 0;
    // cNetworkControl::WriteSettings with an empty profile name (the profile
    // last read).
    virtual void SaveNetworkSettings() = 0;
    // frmNetworkMaster::InitialiseNetworkSockets: closes and reopens every link.
    virtual void ReopenNetworkLinks() = 0;
    // cNetworkControl::SerialIgnoreCommands.
    virtual void SetSerialIgnoreCommands(bool bIgnore) = 0;
    // qdDateFunctions.SyncClock: the clock to the nearest whole minute plus
    // OffsetSeconds, where the process may set it.
    virtual void SyncClock(int16_t OffsetSeconds) = 0;
};

class HardwareLineActions : public IHardware3Callback
{
public:
    // Runs fnTask after the current event has been handled (after the poll
    // that called has set every input of every card).
    using Defer = std::function<void(std::function<void()> fnTask)>;
    using CardTable = std::array<HWCard, kHardwareCards + 1>;

    // rTargets and rCards are not owned and must outlive this object. An
    // empty fnDefer posts to the Qt event loop of this thread.
    explicit HardwareLineActions(IHardwareActionTargets& rTargets, CardTable& rCards = gHWCards, Defer fnDefer = {});
    ~HardwareLineActions() override;
    HardwareLineActions(const HardwareLineActions&) = delete;
    HardwareLineActions& operator=(const HardwareLineActions&) = delete;

    // Runs the action of line LineNumber (1 to 100) of card CardNumber (1 to
    // 3) for its present state; other numbers only write a debug line.
    void ProcessHardware(int16_t CardNumber, int16_t LineNumber) override;
    // Never cancel and never change the value; PostSetHardware does nothing.
    void PreSetHardware(int16_t CardNumber, int16_t LineNumber, int32_t& NewValue, bool& Cancel) override { }
    void PostSetHardware(int16_t CardNumber, int16_t LineNumber, int32_t LineValue) override { }

    // The number the BCD lines of card 1 form now: 0 with no line set or no
    // such line; above 255 when more bits are set than a preset number has.
    int32_t BCDValue() const;
    // Works out the BCD number and selects its preset when it changed; the
    // deferred check calls this. True when a preset was applied.
    bool CheckMasterBCD();

private:
    void ActOnSet(const HWLine& line);
    void ActOnClear(const HWLine& line);
    // "Set Time": the clock moved by the line's offset; an offset that does
    // not fit 16 bits is logged and ignored.
    void SyncClockByOffset(int32_t lOffsetSeconds);
    void ScheduleMasterBCD();
    void SelectMasterByName(const QString& strName);

    IHardwareActionTargets& m_rTargets;
    CardTable& m_rCards;
    Defer m_fnDefer;
    // The BCD number last worked out; -1 before the first check.
    int32_t m_lLastBCD = -1;
    bool m_bBCDCheckPending = false;
    // Lets a deferred check that outlives this object do nothing.
    std::shared_ptr<HardwareLineActions*> m_pAlive;
};

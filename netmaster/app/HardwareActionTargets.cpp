/*
 * Adapts the hardware line actions' target interface onto the running program. Each override
 * forwards one action to the split collection, the network control's fields and methods, the clock
 * function or the reopen callback. MakeHardwareActionTargets is the only way to build it, and it
 * hands back the interface, so callers never see the concrete type.
 */
#include "netmaster/app/HardwareActionTargets.h"

#include "common/CommonModule.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/splits/cSplits.h"

namespace {

class ProgramTargets : public IHardwareActionTargets
{
public:
    ProgramTargets(cSplits& rSplits, cNetworkControl& rNetworkControl, std::function<void()> fnReopenLinks)
        : m_rSplits(rSplits), m_rNetworkControl(rNetworkControl), m_fnReopenLinks(std::move(fnReopenLinks))
    { }

    // Plays with network notification on. The 0 fills the CommReference argument, the same one
    // that cSplitsNetworkAdapter::BreakPlay passes through.
    void PlayCurrentBreak() override { m_rSplits.BreakPlay(true, 0); }
    void PlayCartGroup(int16_t GroupNo) override { m_rSplits.CartGroupPlay(GroupNo, true, 0); }
    // Only sets the two fields. Nothing is saved here; SaveNetworkSettings is a separate call.
    void SetMaster(int32_t MasterMode, const QString& MasterAddress) override
    {
        m_rNetworkControl.MasterMode = MasterMode;
        m_rNetworkControl.MasterAddress = MasterAddress;
    }
    bool SelectMasterByName(const QString& MasterName) override
    {
        return m_rNetworkControl.SetMasterByName(MasterName);
    }
    // The result of the BCD check is returned unchanged.
    bool SelectMasterByBCD() override { return m_rNetworkControl.CheckHardwareNMBCD(); }
    void SaveNetworkSettings() override { m_rNetworkControl.WriteSettings(QString()); }
    // The callback may be empty, and then this does nothing.
    void ReopenNetworkLinks() override
    {
        if (m_fnReopenLinks)
            m_fnReopenLinks();
    }
    void SetSerialIgnoreCommands(bool bIgnore) override { m_rNetworkControl.SerialIgnoreCommands = bIgnore; }
    void SyncClock(int16_t OffsetSeconds) override { qdDateFunctions.SyncClock(OffsetSeconds); }

private:
    cSplits& m_rSplits;
    cNetworkControl& m_rNetworkControl;
    std::function<void()> m_fnReopenLinks;
};

} // namespace

std::unique_ptr<IHardwareActionTargets> MakeHardwareActionTargets(cSplits& rSplits, cNetworkControl& rNetworkControl,
                                                                  std::function<void()> fnReopenLinks)
{
    return std::make_unique<ProgramTargets>(rSplits, rNetworkControl, std::move(fnReopenLinks));
}

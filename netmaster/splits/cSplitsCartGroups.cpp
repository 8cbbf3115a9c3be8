// The split collection: cart groups.

#include "netmaster/splits/cSplits.h"

#include "common/DebugLog.h"
#include "common/FormatIsoDateTime.h"
#include "netmaster/contracts/INetworkSender.h"
#include "netmaster/contracts/ISplitsHardware.h"
#include "netmaster/contracts/ISplitsSettings.h"
#include "netmaster/contracts/ISplitsView.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/contracts/WireNumbers.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "netmaster/splits/SplitLengthMerge.h"

#include <algorithm>
#include <limits>

namespace {

// The cart groups' "Group Active" lines (first action datum: the group).
constexpr int32_t haNetGroupActive = 258;
// Values written to a group's Group Active line: off and on.
constexpr int32_t hlvOff = 0;
constexpr int32_t hlvOn = 1;

// Text for the debug lines only.
QString YesNo(bool bFlag)
{
    return bFlag ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

// ---------------------------------------------------------------------------
// Cart groups. One player number carries a group on every split, so the
// progress checks above can follow it.

void cSplits::SetGroupActiveOutputs(int32_t GroupNo, bool bOn)
{
    // The group goes in as the first action datum and the other three are AnyActionData; the
    // dump-all and kill paths pass AnyActionData as the group too. Without hardware nothing is
    // set.
    if (m_Services.Hardware)
        m_Services.Hardware->SetHardwareItem(haNetGroupActive, bOn ? hlvOn : hlvOff, GroupNo,
                                             ISplitsHardware::AnyActionData, ISplitsHardware::AnyActionData,
                                             ISplitsHardware::AnyActionData, false);
}

void cSplits::CartGroupTitleReported(int16_t SplitNumber, int16_t GroupNo, const QString& GroupTitle)
{
    const cSplit* pSplit = SplitAt(SplitNumber);
    // A report from an unknown split, with no settings, or for a number that is not a cart group
    // is ignored.
    if (!pSplit || !m_Services.Settings || !IsCartGroupNo(GroupNo))
        return;
    // While the priority split is connected only it names the groups;
    // otherwise the split that reported last does.
    if (!PriorityIsConnected() || IsPrioritySplit(*pSplit))
        m_Services.Settings->SetCartGroupName(GroupNo, GroupTitle);
}

// The first split in collection order that has the group cued gives the player; 0 means none has.
int16_t cSplits::IsCartGroupCued(int16_t GroupNo) const
{
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        const int16_t iPlayer = pSplit->IsCartGroupCued(GroupNo);
        if (iPlayer != 0)
            return iPlayer;
    }
    return 0;
}

// Gives the lowest player number that no split is using, 1 when there are no splits, and 0 when
// every player is busy somewhere.
int16_t cSplits::GetAvailableCartGroupPlayer() const
{
    for (int16_t p = 1; p <= CartGroupPlayerCount; ++p)
        if (std::none_of(m_Splits.begin(), m_Splits.end(),
                         [p](const auto& pSplit) { return pSplit->IsCartGroupPlayerInUse(p); }))
            return p;
    return 0;
}

int16_t cSplits::ChooseCartGroupPlayer(int16_t GroupNo) const
{
    const int16_t iCued = IsCartGroupCued(GroupNo);
    // Reusing a cued player keeps a cue followed by a play on the same player of every split.
    const int16_t iPlayer = iCued != 0 ? iCued : GetAvailableCartGroupPlayer();
    if (iPlayer == 0)
        WriteDebug(QStringLiteral("Exit as all group players busy"));
    return iPlayer;
}

void cSplits::CueStep(int16_t GroupNo, int16_t Player, int32_t CommReference)
{
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot()) {
        // A split that already has this group cued on this player is left alone, so a play after a
        // cue does not cue it again.
        if (pSplit->CGActive(Player) == GroupNo && pSplit->CGStatus(Player) == lsCued)
            continue;
        // Clearing first resets the player's stage flags, so an earlier play's progress cannot
        // count for this one.
        ClearCartGroupPlayer(pSplit->SplitNumber(), Player);
        pSplit->CartGroupCue(GroupNo, Player, FanOut(*pSplit, CommReference));
    }
}

bool cSplits::CartGroupPlay(int16_t GroupNo, bool bNotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("CartGroupPlay:Group:%1:NotifyNetwork:").arg(GroupNo) + YesNo(bNotifyNetwork));
    if (!IsCartGroupNo(GroupNo))
        return false;
    const int16_t iPlayer = ChooseCartGroupPlayer(GroupNo);
    if (iPlayer == 0)
        return false;

    // The outputs go on before anything is cued; the checks at the end can switch them off again
    // in the same call.
    SetGroupActiveOutputs(GroupNo, true);
    // Resets this group's sent stages, so each stage is reported to the master once per play.
    m_GroupStagesSent[static_cast<size_t>(GroupNo)] = StagesSent{};
    CueStep(GroupNo, iPlayer, CommReference);

    for (const std::shared_ptr<cSplit>& pSplit : Snapshot()) {
        const int16_t iNumber = pSplit->SplitNumber();
        if (pSplit->CGActive(iPlayer) == GroupNo) {
            // A new play: what the player reached before does not count.
            pSplit->SetCGNearEnd(iPlayer, false);
            pSplit->SetCGReachedExtro(iPlayer, false);
            pSplit->SetCGAudioCompleted(iPlayer, false);
            // A split whose play returns 0 gives up the group, so the check below treats it as
            // failed.
            if (pSplit->CartGroupPlay(GroupNo, iPlayer, FanOut(*pSplit, CommReference)) == 0)
                pSplit->SetCGActive(iPlayer, 0);
        }
        if (pSplit->CGActive(iPlayer) != GroupNo) {
            // The cue or the play failed there: that split must not hold up
            // the others.
            NotifyCartGroupNearEnd(iNumber, iPlayer, 0.0f);
            pSplit->SetCGReachedExtro(iPlayer, true);
            pSplit->SetCGAudioCompleted(iPlayer, true);
        }
    }

    // The checks run after every split is settled: when no split plays the group, "CG PLAYED" goes
    // out and the outputs go off at once.
    CheckAllGroupsReachedExtro(iPlayer, GroupNo);
    CheckAllGroupsAudioCompleted(iPlayer, GroupNo);
    return true;
}

bool cSplits::CartGroupCue(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("CartGroupCue:Group:%1:NotifyNetwork:").arg(GroupNo) + YesNo(NotifyNetwork));
    if (!IsCartGroupNo(GroupNo))
        return false;
    const int16_t iPlayer = ChooseCartGroupPlayer(GroupNo);
    if (iPlayer == 0)
        return false;
    // A cue alone leaves the outputs and the sent stages unchanged; those are set by a play.
    CueStep(GroupNo, iPlayer, CommReference);
    return true;
}

bool cSplits::CartGroupDump(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("CartGroupDump:Group:%1").arg(GroupNo));
    if (!IsCartGroupNo(GroupNo))
        return false;
    // "CG DUMP" goes to the master only on request, while "CG DUMPED" is always sent, before the
    // splits dump.
    if (NotifyNetwork)
        SendToMaster(QStringLiteral("CG DUMP %1").arg(GroupNo));
    SendToMaster(QStringLiteral("CG DUMPED %1").arg(GroupNo));
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->CartGroupDump(GroupNo, FanOut(*pSplit, CommReference));
    // The dump frees the players at once, so the splits' later reports of the
    // group find none and "CG PLAYED" never switches the outputs off.
    SetGroupActiveOutputs(GroupNo, false);
    return true;
}

bool cSplits::CartGroupDumpAll(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("CartGroupDumpAll"));
    if (NotifyNetwork)
        SendToMaster(QStringLiteral("CG DUMPALL"));
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->CartGroupDumpAll(FanOut(*pSplit, CommReference));
    // "CG DUMPED ALL" is sent only after every split has been told to dump.
    SendToMaster(QStringLiteral("CG DUMPED ALL"));
    SetGroupActiveOutputs(ISplitsHardware::AnyActionData, false);
    return true;
}

bool cSplits::CartGroupDumpAllCued(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("CartGroupDumpAllCued"));
    if (NotifyNetwork)
        SendToMaster(QStringLiteral("CG DUMPALLCUED"));
    // The outputs are left alone, because a cue does not switch them on.
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->CartGroupDumpAllCued(FanOut(*pSplit, CommReference));
    SendToMaster(QStringLiteral("CG DUMPED ALLCUED"));
    return true;
}

bool cSplits::KillAllOutput(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("KillAllOutput"));
    // Nothing is sent to the master; only the splits and the outputs are stopped.
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->KillAllOutput(FanOut(*pSplit, CommReference));
    SetGroupActiveOutputs(ISplitsHardware::AnyActionData, false);
    return true;
}

bool cSplits::IsCartGroupInUse(int16_t GroupNumber, bool MustHaveHDRefs) const
{
    WriteDebug(QStringLiteral("IsCartGroupInUse:%1").arg(GroupNumber));
    if (!IsCartGroupNo(GroupNumber))
        return false;
    // Unless MustHaveHDRefs is set, a group with a name in the settings counts as in use even if
    // no split has it.
    if (!MustHaveHDRefs && m_Services.Settings && !m_Services.Settings->CartGroupName(GroupNumber).isEmpty())
        return true;
    return std::any_of(m_Splits.begin(), m_Splits.end(), [GroupNumber](const auto& pSplit) {
        // std::as_const makes the call use CartGroupSplit's const form; the group counts only when
        // some split reports a shortest length above 0.
        const cCartGroupSplit* pGroup = std::as_const(*pSplit).CartGroupSplit(GroupNumber);
        return pGroup && pGroup->ShortestLength > 0.0f;
    });
}

bool cSplits::GetCartGroupLength(int16_t GroupNumber, float& ShortestLength, float& LongestLength,
                                 float& PriorityLength, bool ReturnActualLengths) const
{
    WriteDebug(QStringLiteral("GetCartGroupLength:%1").arg(GroupNumber));
    // Outputs are reset before the number is checked, so an invalid group returns false with 0, 0
    // and -1.
    ShortestLength = 0.0f;
    LongestLength = 0.0f;
    PriorityLength = -1.0f;
    if (!IsCartGroupNo(GroupNumber))
        return false;
    bool bPriorityFound = false;
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        float fShortest = 0.0f;
        float fLongest = 0.0f;
        float fPriority = -1.0f;
        if (!pSplit->GetCartGroupLengths(GroupNumber, fShortest, fLongest, fPriority))
            continue;
        MergeSplitLengths(IsPrioritySplit(*pSplit), fShortest, fLongest, fPriority, bPriorityFound, ShortestLength,
                          LongestLength, PriorityLength);
    }
    // True even when no split reported lengths, leaving the reset values.
    return true;
}

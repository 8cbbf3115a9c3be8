// The split collection: the progress of plays the splits report.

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

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------------
// Progress of plays. Each split reports every stage into its own flags; the
// network-wide stage reports to the master are built on these flags and go
// out at most once per play.
//
// Outside priority mode every split counts and a stage is reported once every
// split taking part (CorrectBreak, or holding the group) has reached it. In
// priority mode only the priority split counts, and the three break stages
// ask three different things of it: the near end is reported on its own first
// near end; "LOG PLAYED" also needs it to hold the break (there is none in a
// play it does not hold); "LOG PLAYCOMPLETE" is also reported when it does
// not hold the break.

const QString& cSplits::PlayingBreakText() const
{
    if (m_strPlayingBreakText.isEmpty() || m_sdPlayingBreakTextOf.Date != m_sdPlayingBreak.Date ||
        m_sdPlayingBreakTextOf.Time != m_sdPlayingBreak.Time) {
        m_sdPlayingBreakTextOf = m_sdPlayingBreak;
        m_strPlayingBreakText = FormatIsoDateTime(m_sdPlayingBreak);
    }
    return m_strPlayingBreakText;
}

void cSplits::NotifyBreakNearEnd(int16_t SplitNumber, float SecondsRemaining)
{
    cSplit* pSplit = SplitAt(SplitNumber);
    if (!pSplit || pSplit->NearEnd)
        return;
    pSplit->NearEnd = true;
    if (m_BreakStagesSent.NearEnd)
        return;
    const PriorityState& priority = Priority();
    if (!Counts(*pSplit, priority) || !AllHoldersReached(m_NearEndScan, &cSplit::NearEnd, priority))
        return;
    m_BreakStagesSent.NearEnd = true;
    SendToMaster(QStringLiteral("LOG PLAYENDING ") + PlayingBreakText() + QLatin1Char(',') +
                 WireNumbers::FormatSingle(SecondsRemaining));
}

void cSplits::NotifyBreakReachedExtro(int16_t SplitNumber)
{
    cSplit* pSplit = SplitAt(SplitNumber);
    if (!pSplit)
        return;
    pSplit->ReachedExtro = true;
    if (Counts(*pSplit, Priority()))
        CheckAllBreaksReachedExtro();
}

void cSplits::NotifyBreakAudioCompleted(int16_t SplitNumber)
{
    cSplit* pSplit = SplitAt(SplitNumber);
    if (!pSplit)
        return;
    pSplit->AudioCompleted = true;
    if (Counts(*pSplit, Priority()))
        CheckAllBreaksAudioCompleted();
}

void cSplits::CheckAllBreaksReachedExtro()
{
    WriteDebug(QStringLiteral("CheckAllBreaksReachedExtro"));
    if (m_BreakStagesSent.Played)
        return;
    const PriorityState& priority = Priority();
    if (!AllHoldersReached(m_ExtroScan, &cSplit::ReachedExtro, priority))
        return;
    // In priority mode the break has played only when the priority split
    // played it.
    if (!priority.Splits.empty() && std::none_of(priority.Splits.begin(), priority.Splits.end(), [](const cSplit* p) {
            return bool(p->CorrectBreak);
        }))
        return;
    m_BreakStagesSent.Played = true;
    SendToMaster(QStringLiteral("LOG PLAYED ") + PlayingBreakText());
    PulseAudioRunEnded();
}

void cSplits::CheckAllBreaksAudioCompleted()
{
    WriteDebug(QStringLiteral("CheckAllBreaksAudioCompleted"));
    if (m_BreakStagesSent.Complete)
        return;
    if (!AllHoldersReached(m_CompletedScan, &cSplit::AudioCompleted, Priority()))
        return;
    m_BreakStagesSent.Complete = true;
    LogRunning = false;
    // The report leaves first: the flags below are not part of it, and
    // clearing them walks every split.
    SendToMaster(QStringLiteral("LOG PLAYCOMPLETE ") + PlayingBreakText());
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        pSplit->AudioCompleted = false;
        pSplit->ReachedExtro = false;
        pSplit->NearEnd = false;
        pSplit->CorrectBreak = false;
    }
}

void cSplits::NotifyCartGroupNearEnd(int16_t SplitNumber, int16_t Player, float SecondsRemaining)
{
    cSplit* pSplit = SplitAt(SplitNumber);
    if (!pSplit || !IsCartGroupPlayer(Player) || pSplit->CGNearEnd(Player))
        return;
    const int16_t iGroup = pSplit->CGActive(Player);
    pSplit->SetCGNearEnd(Player, true);
    // A free player names no group the master could know.
    const PriorityState& priority = Priority();
    if (!IsCartGroupNo(iGroup) || !Counts(*pSplit, priority))
        return;
    for (const std::shared_ptr<cSplit>& pOther : m_Splits) {
        if (!Counts(*pOther, priority))
            continue;
        for (int16_t p = 1; p <= CartGroupPlayerCount; ++p)
            if (pOther->CGActive(p) == iGroup && !pOther->CGNearEnd(p))
                return;
    }
    StagesSent& sent = m_GroupStagesSent[static_cast<size_t>(iGroup)];
    if (sent.NearEnd)
        return;
    sent.NearEnd = true;
    SendToMaster(QStringLiteral("CG PLAYENDING %1,").arg(iGroup) + WireNumbers::FormatSingle(SecondsRemaining));
}

void cSplits::NotifyCartGroupReachedExtro(int16_t SplitNumber, int16_t Player)
{
    cSplit* pSplit = SplitAt(SplitNumber);
    if (!pSplit || !IsCartGroupPlayer(Player) || pSplit->CGReachedExtro(Player))
        return;
    pSplit->SetCGReachedExtro(Player, true);
    if (Counts(*pSplit, Priority()))
        CheckAllGroupsReachedExtro(Player, pSplit->CGActive(Player));
}

void cSplits::NotifyCartGroupAudioCompleted(int16_t SplitNumber, int16_t Player)
{
    cSplit* pSplit = SplitAt(SplitNumber);
    if (!pSplit || !IsCartGroupPlayer(Player) || pSplit->CGAudioCompleted(Player))
        return;
    pSplit->SetCGAudioCompleted(Player, true);
    if (Counts(*pSplit, Priority()))
        CheckAllGroupsAudioCompleted(Player, pSplit->CGActive(Player));
}

// Both group checks look at both players of every split that counts: the
// group may stand in another player on a split that took it before.
void cSplits::CheckAllGroupsReachedExtro(int16_t Player, int16_t GroupNo)
{
    WriteDebug(QStringLiteral("CheckAllGroupsReachedExtro"));
    if (!IsCartGroupNo(GroupNo))
        return;
    const PriorityState& priority = Priority();
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        if (!Counts(*pSplit, priority))
            continue;
        for (int16_t p = 1; p <= CartGroupPlayerCount; ++p)
            if (pSplit->CGActive(p) == GroupNo && !pSplit->CGReachedExtro(p))
                return;
    }
    StagesSent& sent = m_GroupStagesSent[static_cast<size_t>(GroupNo)];
    if (sent.Played)
        return;
    sent.Played = true;
    SendToMaster(QStringLiteral("CG PLAYED %1").arg(GroupNo));
    SetGroupActiveOutputs(GroupNo, false);
}

void cSplits::CheckAllGroupsAudioCompleted(int16_t Player, int16_t GroupNo)
{
    WriteDebug(QStringLiteral("Start CheckAllGroupsAudioCompleted"), dbmStandard, qdIndent);
    bool bPassed = IsCartGroupNo(GroupNo);
    const PriorityState& priority = Priority();
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        if (!bPassed)
            break;
        if (!Counts(*pSplit, priority))
            continue;
        for (int16_t p = 1; p <= CartGroupPlayerCount; ++p)
            if (pSplit->CGActive(p) == GroupNo && !pSplit->CGAudioCompleted(p))
                bPassed = false;
    }
    if (bPassed && !m_GroupStagesSent[static_cast<size_t>(GroupNo)].Complete) {
        m_GroupStagesSent[static_cast<size_t>(GroupNo)].Complete = true;
        WriteDebug(QStringLiteral("Finished"));
        SendToMaster(QStringLiteral("CG PLAYCOMPLETE %1").arg(GroupNo));
    }
    WriteDebug(QStringLiteral("Finish CheckAllGroupsAudioCompleted"), dbmStandard, qdOutdent);
}

void cSplits::ClearCartGroupPlayer(int16_t SplitNumber, int16_t Player)
{
    cSplit* pSplit = SplitAt(SplitNumber);
    if (!pSplit || !IsCartGroupPlayer(Player))
        return;
    pSplit->SetCGActive(Player, 0);
    pSplit->SetCGNearEnd(Player, false);
    pSplit->SetCGReachedExtro(Player, false);
    pSplit->SetCGAudioCompleted(Player, false);
}

// --- summaries ---

bool cSplits::CorrectBreak() const
{
    return std::any_of(m_Splits.begin(), m_Splits.end(), [](const auto& p) { return p->CorrectBreak; });
}

bool cSplits::NearEnd() const
{
    return std::all_of(m_Splits.begin(), m_Splits.end(), [](const auto& p) { return p->NearEnd; });
}

bool cSplits::ReachedExtro() const
{
    return std::all_of(m_Splits.begin(), m_Splits.end(), [](const auto& p) { return p->ReachedExtro; });
}

bool cSplits::AudioCompleted() const
{
    return std::all_of(m_Splits.begin(), m_Splits.end(), [](const auto& p) { return p->AudioCompleted; });
}

int16_t cSplits::CGActive(int16_t Player) const
{
    if (!IsCartGroupPlayer(Player))
        return 0;
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits)
        if (pSplit->CGActive(Player) != 0)
            return pSplit->CGActive(Player);
    return 0;
}

bool cSplits::CGNearEnd(int16_t Player) const
{
    return IsCartGroupPlayer(Player) &&
        std::all_of(m_Splits.begin(), m_Splits.end(), [Player](const auto& p) { return p->CGNearEnd(Player); });
}

bool cSplits::CGReachedExtro(int16_t Player) const
{
    return IsCartGroupPlayer(Player) &&
        std::all_of(m_Splits.begin(), m_Splits.end(), [Player](const auto& p) { return p->CGReachedExtro(Player); });
}

bool cSplits::CGAudioCompleted(int16_t Player) const
{
    return IsCartGroupPlayer(Player) &&
        std::all_of(m_Splits.begin(), m_Splits.end(), [Player](const auto& p) { return p->CGAudioCompleted(Player); });
}

enLogStatus cSplits::CGStatus(int16_t Player) const
{
    if (!IsCartGroupPlayer(Player))
        return static_cast<enLogStatus>(0);
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        const enLogStatus status = pSplit->CGStatus(Player);
        if (status == lsPlaying || status == lsCued)
            return status;
    }
    return lsStopped;
}

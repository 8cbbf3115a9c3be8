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

namespace {

// Adds one split's lengths of a break or cart group to the network's merge.
// A shortest length of 0 or less is one the split has not set, so the result
// does not depend on the order of the splits; with two services on the
// priority host the longer priority length counts.
void MergeSplitLengths(bool bPrioritySplit, float fShortest, float fLongest, float fPriority, bool& bPriorityFound,
                       float& ShortestLength, float& LongestLength, float& PriorityLength)
{
    if (bPrioritySplit) {
        const float fLength = fPriority >= 0.0f ? fPriority : fLongest;
        if (!bPriorityFound || fLength > PriorityLength)
            PriorityLength = fLength;
        bPriorityFound = true;
    }
    if (fLongest > LongestLength)
        LongestLength = fLongest;
    if (fShortest > 0.0f && (ShortestLength <= 0.0f || fShortest < ShortestLength))
        ShortestLength = fShortest;
}

// Hardware line actions and values: the "Audio Run Ended" pulse and the
// cart groups' "Group Active" lines (first action datum: the group).
constexpr int32_t haMiscOutput = 151;
constexpr int32_t haNetGroupActive = 258;
constexpr int32_t hlvOff = 0;
constexpr int32_t hlvOn = 1;
constexpr int32_t hlvPulse = 3;
constexpr int32_t MiscOutputAudioRunEnded = 2;

QString YesNo(bool bFlag)
{
    return bFlag ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

cSplits::cSplits(const SplitsServices& services) : m_Services(services) { }

cSplits::~cSplits()
{
    // A view may still hold a split; its reports must not reach a collection
    // that is gone.
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits)
        pSplit->DetachFromOwner();
}

// ---------------------------------------------------------------------------
// Membership

cSplit* cSplits::SplitAt(int SplitNumber) const
{
    if (SplitNumber < 1 || SplitNumber > static_cast<int>(m_Splits.size()))
        return nullptr;
    return m_Splits[static_cast<size_t>(SplitNumber) - 1].get();
}

cSplit* cSplits::Split(int16_t iSplit) const
{
    return SplitAt(iSplit);
}

std::shared_ptr<cSplit> cSplits::SplitShared(int16_t iSplit) const
{
    if (iSplit < 1 || iSplit > NumberSplits())
        return nullptr;
    return m_Splits[static_cast<size_t>(iSplit) - 1];
}

int16_t cSplits::AddSplit(int32_t CommReference, const QString& SplitName, const QString& SplitAddress)
{
    if (m_Splits.size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
        WriteDebug(QStringLiteral("AddSplit: the collection is full, split not added: ") + SplitName);
        return 0;
    }
    const int16_t iNewNumber = static_cast<int16_t>(m_Splits.size() + 1);
    auto pSplit = std::make_shared<cSplit>(this, m_Services.Sender);
    m_Splits.push_back(pSplit);
    ++m_iListStamp;
    pSplit->SetSplitNumber(iNewNumber);
    pSplit->CommReference = CommReference;
    pSplit->SetSplitName(SplitName);
    pSplit->SetSplitAddress(SplitAddress);

    if (m_Services.View)
        m_Services.View->UpdateSplitDisplay();
    return iNewNumber;
}

bool cSplits::RemoveSplitByCommRef(int32_t CommRef)
{
    int iPosition = 0;
    for (size_t i = 0; i < m_Splits.size(); ++i) {
        if (m_Splits[i]->CommReference == CommRef) {
            iPosition = static_cast<int>(i) + 1;
            break;
        }
    }
    if (iPosition == 0)
        return false;

    const std::shared_ptr<cSplit> pSplit = m_Splits[static_cast<size_t>(iPosition) - 1];
    pSplit->CommReference = 0;
    m_pLeavingSplit = pSplit.get();
    ++m_iListStamp;

    // Complete what the split still owes the plays it takes part in, while it
    // still stands at its position, so the others can finish without it. A
    // free player and a split outside the break play owe nothing.
    const int16_t iNumber = static_cast<int16_t>(iPosition);
    for (int16_t iPlayer = 1; iPlayer <= CartGroupPlayerCount; ++iPlayer) {
        if (!IsCartGroupNo(pSplit->CGActive(iPlayer)))
            continue;
        NotifyCartGroupNearEnd(iNumber, iPlayer, 0.1f);
        NotifyCartGroupReachedExtro(iNumber, iPlayer);
        NotifyCartGroupAudioCompleted(iNumber, iPlayer);
    }
    if (pSplit->CorrectBreak) {
        NotifyBreakNearEnd(iNumber, 0.1f);
        NotifyBreakReachedExtro(iNumber);
        NotifyBreakAudioCompleted(iNumber);
    }

    // The reports above may have let a listener act; find the split again.
    for (auto it = m_Splits.begin(); it != m_Splits.end(); ++it) {
        if (*it == pSplit) {
            m_Splits.erase(it);
            break;
        }
    }
    m_pLeavingSplit = nullptr;
    ++m_iListStamp;
    pSplit->DetachFromOwner();
    for (size_t i = 0; i < m_Splits.size(); ++i)
        if (m_Splits[i]->SplitNumber() != static_cast<int16_t>(i + 1))
            m_Splits[i]->SetSplitNumber(static_cast<int16_t>(i + 1));

    if (m_Services.View)
        m_Services.View->UpdateSplitDisplay();

    // The split may have been the last one the waiting questions needed.
    if (!m_BreaksQuestions.empty() && AllBreaksRecieved())
        AnswerBreaksQuestions();
    return true;
}

void cSplits::ConnectionClosed(int32_t CommRef)
{
    const auto itEnd = std::remove_if(m_BreaksQuestions.begin(), m_BreaksQuestions.end(),
                                      [CommRef](const BreaksQuestion& q) { return q.Asker == CommRef; });
    if (itEnd != m_BreaksQuestions.end()) {
        WriteDebug(QStringLiteral("ConnectionClosed: length questions of %1 dropped").arg(CommRef));
        m_BreaksQuestions.erase(itEnd, m_BreaksQuestions.end());
    }
}

cSplit* cSplits::GetSplitByCommRef(int32_t CommRef) const
{
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits)
        if (pSplit->CommReference == CommRef)
            return pSplit.get();
    return nullptr;
}

bool cSplits::IsPrioritySplitAddress(const QString& strAddress) const
{
    if (!m_Services.Settings)
        return false;
    // An empty setting names no priority split: the network waits for all.
    const QString strPriority = m_Services.Settings->PrioritySplitIPAddress();
    return !strPriority.isEmpty() && strPriority == strAddress;
}

bool cSplits::IsPrioritySplit(const cSplit& split) const
{
    return IsPrioritySplitAddress(split.SplitAddress());
}

const cSplits::PriorityState& cSplits::Priority() const
{
    QString strAddress = m_Services.Settings ? m_Services.Settings->PrioritySplitIPAddress() : QString();
    PriorityState& state = m_Priority;
    if (state.Valid && state.ListStamp == m_iListStamp && state.AddressStamp == cSplit::AddressStamp() &&
        state.Address == strAddress)
        return state;
    state.Address = std::move(strAddress);
    state.ListStamp = m_iListStamp;
    state.AddressStamp = cSplit::AddressStamp();
    state.Valid = true;
    ++state.Epoch;
    state.Splits.clear();
    // An empty setting names no priority split: the network waits for all.
    if (!state.Address.isEmpty())
        for (const std::shared_ptr<cSplit>& pSplit : m_Splits)
            if (pSplit.get() != m_pLeavingSplit && pSplit->SplitAddress() == state.Address)
                state.Splits.push_back(pSplit.get());
    return state;
}

bool cSplits::PriorityIsConnected() const
{
    return !Priority().Splits.empty();
}

bool cSplits::Counts(const cSplit& split, const PriorityState& priority) const
{
    return priority.Splits.empty() ||
        std::find(priority.Splits.begin(), priority.Splits.end(), &split) != priority.Splits.end();
}

bool cSplits::AllHoldersReached(StageScan& scan, StageFlag cSplit::*pFlag, const PriorityState& priority) const
{
    if (!priority.Splits.empty())
        return std::none_of(priority.Splits.begin(), priority.Splits.end(),
                            [pFlag](const cSplit* p) { return p->CorrectBreak && !(p->*pFlag); });
    // Outside priority mode every split counts, the leaving one too.
    if (scan.FlagStamp != PlayFlagStamp() || scan.Epoch != priority.Epoch)
        scan = StageScan{0, PlayFlagStamp(), priority.Epoch};
    for (; scan.Next < m_Splits.size(); ++scan.Next) {
        const cSplit& split = *m_Splits[scan.Next];
        if (split.CorrectBreak && !(split.*pFlag))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Break commands

bool cSplits::FanOut(const cSplit& split, int32_t CommReference)
{
    return split.CommReference != CommReference;
}

bool cSplits::SendToMaster(const QString& strMessage)
{
    return m_Services.Sender && m_Services.Sender->SendMessageToMaster(strMessage);
}

void cSplits::PulseAudioRunEnded()
{
    if (m_Services.Hardware)
        m_Services.Hardware->SetHardwareItem(haMiscOutput, hlvPulse, MiscOutputAudioRunEnded,
                                             ISplitsHardware::AnyActionData, ISplitsHardware::AnyActionData,
                                             ISplitsHardware::AnyActionData, false);
}

enLogStatus cSplits::LogStatus() const
{
    enLogStatus status = lsStopped;
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits)
        if (pSplit->LogStatus() < status)
            status = pSplit->LogStatus();
    return status;
}

void cSplits::MarkSplitsWithCurrentBreak()
{
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot()) {
        pSplit->AudioCompleted = false;
        pSplit->ReachedExtro = false;
        pSplit->NearEnd = false;
        pSplit->CorrectBreak = qdDateFunctions.IsSame(pSplit->GetCurrentBreakDate(), m_sdCurrentBreak);
    }
}

bool cSplits::BreakCueInPlayers(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("BreakCueInPlayers:NotifyNetwork"));
    if (LogStatus() == lsPlaying) {
        WriteDebug(QStringLiteral("Exit as already playing"));
        return false;
    }
    MarkSplitsWithCurrentBreak();
    return true;
}

bool cSplits::BreakPlay(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("Start BreakPlay"), dbmStandard, qdIndent);
    WriteDebug(QStringLiteral("GetLogStatus"));
    if (LogStatus() == lsPlaying) {
        WriteDebug(QStringLiteral("Exit as already playing"), dbmStandard, qdOutdent);
        return false;
    }
    if (NotifyNetwork)
        SendToMaster(QStringLiteral("LOG GO"));

    WriteDebug(QStringLiteral("GetCurrentBreakDate"));
    // The lines per split are only put together while the debug log is on:
    // the play goes out to every split from this one loop.
    const bool bDebugLog = qdGeneralFunctions.DebugMode() != 0;
    const std::vector<std::shared_ptr<cSplit>> splits = Snapshot();
    for (const std::shared_ptr<cSplit>& pSplit : splits) {
        if (bDebugLog)
            WriteDebug(QStringLiteral("Check Split Break is same %1").arg(pSplit->SplitNumber()));
        pSplit->AudioCompleted = false;
        pSplit->ReachedExtro = false;
        pSplit->NearEnd = false;
        pSplit->CorrectBreak = qdDateFunctions.IsSame(pSplit->GetCurrentBreakDate(), m_sdCurrentBreak);
        if (bDebugLog && pSplit->CorrectBreak)
            WriteDebug(QStringLiteral("Split Break is same %1").arg(pSplit->SplitNumber()));
    }

    LogRunning = true;
    // The stage reports of this play name the break that was played, even if
    // the master cues another one before the splits have finished.
    m_sdPlayingBreak = m_sdCurrentBreak;
    m_BreakStagesSent = StagesSent{};

    for (const std::shared_ptr<cSplit>& pSplit : splits) {
        if (pSplit->CorrectBreak) {
            if (bDebugLog)
                WriteDebug(QStringLiteral("Playing Split Break %1").arg(pSplit->SplitNumber()));
            if (!pSplit->BreakPlay(false, FanOut(*pSplit, CommReference))) {
                WriteDebug(QStringLiteral("Failed to Play Split Break %1").arg(pSplit->SplitNumber()));
                pSplit->CorrectBreak = false;
            }
        } else {
            // A split without the break must never hold up the others.
            WriteDebug(QStringLiteral("Not Correct Split Break so notifying near end %1").arg(pSplit->SplitNumber()));
            NotifyBreakNearEnd(pSplit->SplitNumber(), 0.0f);
            pSplit->ReachedExtro = true;
            pSplit->AudioCompleted = true;
        }
    }

    CheckAllBreaksReachedExtro();
    CheckAllBreaksAudioCompleted();
    WriteDebug(QStringLiteral("Finish BreakPlay"), dbmStandard, qdOutdent);
    return true;
}

bool cSplits::BreakReCueCurrent(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("BreakReCueCurrent"));
    if (NotifyNetwork)
        SendToMaster(QStringLiteral("LOG RECUE"));
    LogRunning = false;
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->BreakReCueCurrent(FanOut(*pSplit, CommReference));
    return true;
}

bool cSplits::BreakDump(bool NotifyNetwork, bool bCueNextBreak, int32_t CommReference)
{
    WriteDebug(QStringLiteral("BreakDump"));
    LogRunning = false;
    if (NotifyNetwork)
        SendToMaster(QStringLiteral("LOG DUMP ") + FormatIsoDateTime(m_sdCurrentBreak));
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->BreakDump(FanOut(*pSplit, CommReference));
    SendToMaster(QStringLiteral("LOG DUMPED ") + FormatIsoDateTime(m_sdCurrentBreak));
    PulseAudioRunEnded();
    return true;
}

bool cSplits::BreakCuePrevious(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("BreakCuePrevious"));
    if (NotifyNetwork)
        SendToMaster(QStringLiteral("LOG PREVIOUS"));
    BreakDump(false, false, CommReference);
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->BreakCuePrevious(FanOut(*pSplit, CommReference));
    return true;
}

bool cSplits::BreakCueSD(SerialDate sdBreak, bool ExactTime, bool ForceSet, bool NotifyNetwork, bool bUpdateDisplay,
                         int32_t CommReference, bool QueueIfLogRunning)
{
    WriteDebug(QStringLiteral("Start:Splits.BreakCueSD:") + qdDateFunctions.SerialDateToText(sdBreak, 2) +
                   QStringLiteral(":ExactTime:") + YesNo(ExactTime) + QStringLiteral(":ForceSet:") + YesNo(ForceSet) +
                   QStringLiteral(":NotifyNetwork:") + YesNo(NotifyNetwork) + QStringLiteral(":UpdateDisplay:") +
                   YesNo(bUpdateDisplay) + QStringLiteral(":CommReference:") + QString::number(CommReference) +
                   QStringLiteral(":QueueIfLogRunning:") + YesNo(QueueIfLogRunning),
               dbmStandard, qdIndent);
    if (sdBreak.Date <= 0) {
        WriteDebug(QStringLiteral("Exit as invalid date"), dbmStandard, qdOutdent);
        return false;
    }

    m_sdCurrentBreak = sdBreak;
    if (m_Services.View)
        m_Services.View->UpdateLogRangeDisplay();

    bool bAnyCued = false;
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot()) {
        WriteDebug(QStringLiteral("Cueing Split %1").arg(pSplit->SplitNumber()));
        if (pSplit->BreakCueSD(sdBreak, ExactTime, ForceSet, bUpdateDisplay, FanOut(*pSplit, CommReference))) {
            WriteDebug(QStringLiteral("Success"));
            bAnyCued = true;
        } else {
            WriteDebug(QStringLiteral("Failed"));
        }
    }

    if (CommReference == crOnAirProgram || CommReference == crSerialPort || CommReference == crMasterLink) {
        WriteDebug(QStringLiteral("Clearing FirstBreakCuePending"));
        m_bFirstBreakCuePending = false;
    }
    WriteDebug(QStringLiteral("Finish Splits.BreakCueSD"), dbmStandard, qdOutdent);
    return bAnyCued;
}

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
    SendToMaster(QStringLiteral("LOG PLAYENDING ") + FormatIsoDateTime(m_sdPlayingBreak) + QLatin1Char(',') +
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
    SendToMaster(QStringLiteral("LOG PLAYED ") + FormatIsoDateTime(m_sdPlayingBreak));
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
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        pSplit->AudioCompleted = false;
        pSplit->ReachedExtro = false;
        pSplit->NearEnd = false;
        pSplit->CorrectBreak = false;
    }
    SendToMaster(QStringLiteral("LOG PLAYCOMPLETE ") + FormatIsoDateTime(m_sdPlayingBreak));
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

// ---------------------------------------------------------------------------
// Break lists and merged lengths

bool cSplits::RequestBreaksRange(SerialDate sdStart, SerialDate sdEnd)
{
    WriteDebug(QStringLiteral("Start: RequestBreaksRange:") + qdDateFunctions.SerialDateToText(sdStart, 2) +
                   QStringLiteral(" to ") + qdDateFunctions.SerialDateToText(sdEnd, 2),
               dbmStandard, qdIndent);
    if (sdStart.Date <= 0 || sdEnd.Date < sdStart.Date) {
        WriteDebug(QStringLiteral("Exit as not valid date range"), dbmStandard, qdOutdent);
        return false;
    }
    m_sdBreaksRangeStart = sdStart;
    m_sdBreaksRangeEnd = sdEnd;
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->RequestBreaksRange(sdStart, sdEnd);
    if (m_Services.View)
        m_Services.View->UpdateLogRangeDisplay();
    WriteDebug(QStringLiteral("Finish: RequestBreaksRange"), dbmStandard, qdOutdent);
    return true;
}

bool cSplits::SetLastRequestedBreaks(const QStringList& aryBreaks, bool IsRangeRequest, int32_t SourceReference)
{
    if (aryBreaks.size() < 2)
        return false;
    // One question waits per asker: its later question replaces the earlier
    // one, so a split that never sends its list cannot make the queue grow.
    m_BreaksQuestions.erase(
        std::remove_if(m_BreaksQuestions.begin(), m_BreaksQuestions.end(),
                       [SourceReference](const BreaksQuestion& q) { return q.Asker == SourceReference; }),
        m_BreaksQuestions.end());
    m_BreaksQuestions.push_back(BreaksQuestion{aryBreaks, IsRangeRequest, SourceReference});
    // No split will ever send a list to wait for.
    if (m_Splits.empty())
        AnswerBreaksQuestions();
    return true;
}

void cSplits::NotifyBreaksRecieved(int16_t SplitNumber)
{
    WriteDebug(QStringLiteral("CheckAllBreaksRecieved"));
    if (!AllBreaksRecieved())
        return;
    if (m_BreaksQuestions.empty()) {
        NotifyMasterBreaksChanged(SplitNumber);
        return;
    }
    AnswerBreaksQuestions();
}

bool cSplits::AllBreaksRecieved() const
{
    return std::none_of(m_Splits.begin(), m_Splits.end(),
                        [this](const auto& p) { return p.get() != m_pLeavingSplit && p->BreaksRequested; });
}

void cSplits::AnswerBreaksQuestions()
{
    // Taken out first: a send may not, but an answer must never be sent twice.
    const std::vector<BreaksQuestion> questions = std::move(m_BreaksQuestions);
    m_BreaksQuestions.clear();
    for (const BreaksQuestion& question : questions) {
        if (m_Services.Sender)
            m_Services.Sender->SendMessageToNetwork(BreaksAnswer(question), question.Asker, true);
    }
}

QString cSplits::BreaksAnswer(const BreaksQuestion& question) const
{
    const auto lengths = [](float s, float l, float p) {
        return WireNumbers::FormatSingle(s) + QLatin1Char('|') + WireNumbers::FormatSingle(l) + QLatin1Char('|') +
            WireNumbers::FormatSingle(p);
    };
    QString strAnswer = QStringLiteral("SET LOG BLS");
    if (question.IsRange && question.Items.size() == 3) {
        const auto merged = GetBreakLengthsRange(qdDateFunctions.TextToSerialDate(question.Items[1]),
                                                 qdDateFunctions.TextToSerialDate(question.Items[2]));
        if (merged) {
            for (const MergedBreak& entry : *merged)
                strAnswer += QLatin1Char(',') + FormatIsoDateTime(entry.BreakDate) + QLatin1Char('|') +
                    lengths(entry.Shortest, entry.Longest, entry.Priority);
        }
        return strAnswer;
    }
    for (qsizetype i = 1; i < question.Items.size(); ++i) {
        float fShortest = 0.0f;
        float fLongest = 0.0f;
        float fPriority = -1.0f;
        GetBreakLengths(qdDateFunctions.TextToSerialDate(question.Items[i]), fShortest, fLongest, fPriority);
        strAnswer += QLatin1Char(',') + question.Items[i] + QLatin1Char('|') + lengths(fShortest, fLongest, fPriority);
    }
    return strAnswer;
}

bool cSplits::GetBreakLengths(SerialDate sdBreak, float& ShortestLength, float& LongestLength,
                              float& PriorityLength) const
{
    WriteDebug(QStringLiteral("GetBreakLengths:") + qdDateFunctions.SerialDateToText(sdBreak, 2));
    if (sdBreak.Date <= 0)
        return false;
    ShortestLength = 0.0f;
    LongestLength = 0.0f;
    PriorityLength = -1.0f;
    bool bPriorityFound = false;
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        float fShortest = 0.0f;
        float fLongest = 0.0f;
        float fPriority = -1.0f;
        if (!pSplit->GetBreakLengths(sdBreak, fShortest, fLongest, fPriority) || pSplit->SplitAddress().isEmpty())
            continue;
        MergeSplitLengths(IsPrioritySplit(*pSplit), fShortest, fLongest, fPriority, bPriorityFound, ShortestLength,
                          LongestLength, PriorityLength);
    }
    return true;
}

std::optional<std::vector<MergedBreak>> cSplits::GetBreakLengthsRange(SerialDate sdStart, SerialDate sdEnd) const
{
    WriteDebug(QStringLiteral("Start GetBreakLengthsRange:") + qdDateFunctions.SerialDateToText(sdStart, 2) +
                   QStringLiteral(" to ") + qdDateFunctions.SerialDateToText(sdEnd, 2),
               dbmStandard, qdIndent);
    if (m_Splits.empty()) {
        WriteDebug(QStringLiteral("Exit as No Splits Loaded"), dbmStandard, qdOutdent);
        return std::nullopt;
    }
    if (sdStart.Date < 1 || sdEnd.Date < sdStart.Date) {
        WriteDebug(QStringLiteral("Exit as not valid date range"), dbmStandard, qdOutdent);
        return std::nullopt;
    }

    // Each split's breaks in the range, in time order, with its length of each.
    struct Entry
    {
        SerialDate BreakDate;
        float Length;
    };
    struct SplitBreaks
    {
        std::vector<Entry> Entries;
        size_t Next = 0;
        bool IsPriority = false;
    };
    std::vector<SplitBreaks> lists;
    lists.reserve(m_Splits.size());
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        SplitBreaks list;
        list.IsPriority = IsPrioritySplit(*pSplit);
        // Every break at or after T, T moving just past each break taken, up
        // to and with the end.
        SerialDate sdFrom = sdStart;
        // An int counter: a full list holds 32767 breaks, the last number a
        // 16-bit counter can reach before it wraps.
        for (int i = 1; i <= pSplit->NumberBreaks(); ++i) {
            const BreakInfo info = pSplit->GetBreakInfo(static_cast<int16_t>(i));
            if (qdDateFunctions.IsEarlier(info.BreakDate, sdFrom))
                continue;
            if (qdDateFunctions.IsLater(info.BreakDate, sdEnd))
                break;
            // The break taken is the first of its date-time in the list, so its
            // own length is the split's length of that break.
            list.Entries.push_back({info.BreakDate, info.Length()});
            sdFrom = qdDateFunctions.AddSeconds(0.01, info.BreakDate);
        }
        lists.push_back(std::move(list));
    }

    std::vector<MergedBreak> result;
    for (;;) {
        const SerialDate* pEarliest = nullptr;
        for (const SplitBreaks& list : lists)
            if (list.Next < list.Entries.size() &&
                (!pEarliest || qdDateFunctions.IsEarlier(list.Entries[list.Next].BreakDate, *pEarliest)))
                pEarliest = &list.Entries[list.Next].BreakDate;
        if (!pEarliest)
            break;
        MergedBreak merged;
        merged.BreakDate = *pEarliest;
        bool bAnyLacks = false;
        bool bAnyLength = false;
        bool bPriorityFound = false;
        float fSmallest = 0.0f;
        for (SplitBreaks& list : lists) {
            if (list.Next >= list.Entries.size() ||
                !qdDateFunctions.IsSame(list.Entries[list.Next].BreakDate, merged.BreakDate)) {
                bAnyLacks = true;
                continue;
            }
            const float fLength = list.Entries[list.Next].Length;
            if (!bAnyLength || fLength < fSmallest)
                fSmallest = fLength;
            bAnyLength = true;
            merged.Longest = std::max(merged.Longest, fLength);
            if (list.IsPriority) {
                if (!bPriorityFound || fLength > merged.Priority)
                    merged.Priority = fLength;
                bPriorityFound = true;
            }
            ++list.Next;
        }
        merged.Shortest = bAnyLacks ? 0.0f : fSmallest;
        result.push_back(merged);
    }
    WriteDebug(QStringLiteral("Finish GetBreakLengthsRange"), dbmStandard, qdOutdent);
    return result;
}

bool cSplits::NotifyMasterBreaksChanged(int16_t SplitNumber)
{
    return SendToMaster(QStringLiteral("LOG EDITED"));
}

// ---------------------------------------------------------------------------
// Cart groups. One player number carries a group on every split, so the
// progress checks above can follow it.

void cSplits::SetGroupActiveOutputs(int32_t GroupNo, bool bOn)
{
    if (m_Services.Hardware)
        m_Services.Hardware->SetHardwareItem(haNetGroupActive, bOn ? hlvOn : hlvOff, GroupNo,
                                             ISplitsHardware::AnyActionData, ISplitsHardware::AnyActionData,
                                             ISplitsHardware::AnyActionData, false);
}

void cSplits::CartGroupTitleReported(int16_t SplitNumber, int16_t GroupNo, const QString& GroupTitle)
{
    const cSplit* pSplit = SplitAt(SplitNumber);
    if (!pSplit || !m_Services.Settings || !IsCartGroupNo(GroupNo))
        return;
    // While the priority split is connected only it names the groups;
    // otherwise the split that reported last does.
    if (!PriorityIsConnected() || IsPrioritySplit(*pSplit))
        m_Services.Settings->SetCartGroupName(GroupNo, GroupTitle);
}

int16_t cSplits::IsCartGroupCued(int16_t GroupNo) const
{
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        const int16_t iPlayer = pSplit->IsCartGroupCued(GroupNo);
        if (iPlayer != 0)
            return iPlayer;
    }
    return 0;
}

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
    const int16_t iPlayer = iCued != 0 ? iCued : GetAvailableCartGroupPlayer();
    if (iPlayer == 0)
        WriteDebug(QStringLiteral("Exit as all group players busy"));
    return iPlayer;
}

void cSplits::CueStep(int16_t GroupNo, int16_t Player, int32_t CommReference)
{
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot()) {
        if (pSplit->CGActive(Player) == GroupNo && pSplit->CGStatus(Player) == lsCued)
            continue;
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

    SetGroupActiveOutputs(GroupNo, true);
    m_GroupStagesSent[static_cast<size_t>(GroupNo)] = StagesSent{};
    CueStep(GroupNo, iPlayer, CommReference);

    for (const std::shared_ptr<cSplit>& pSplit : Snapshot()) {
        const int16_t iNumber = pSplit->SplitNumber();
        if (pSplit->CGActive(iPlayer) == GroupNo) {
            // A new play: what the player reached before does not count.
            pSplit->SetCGNearEnd(iPlayer, false);
            pSplit->SetCGReachedExtro(iPlayer, false);
            pSplit->SetCGAudioCompleted(iPlayer, false);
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
    CueStep(GroupNo, iPlayer, CommReference);
    return true;
}

bool cSplits::CartGroupDump(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("CartGroupDump:Group:%1").arg(GroupNo));
    if (!IsCartGroupNo(GroupNo))
        return false;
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
    SendToMaster(QStringLiteral("CG DUMPED ALL"));
    SetGroupActiveOutputs(ISplitsHardware::AnyActionData, false);
    return true;
}

bool cSplits::CartGroupDumpAllCued(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("CartGroupDumpAllCued"));
    if (NotifyNetwork)
        SendToMaster(QStringLiteral("CG DUMPALLCUED"));
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->CartGroupDumpAllCued(FanOut(*pSplit, CommReference));
    SendToMaster(QStringLiteral("CG DUMPED ALLCUED"));
    return true;
}

bool cSplits::KillAllOutput(bool NotifyNetwork, int32_t CommReference)
{
    WriteDebug(QStringLiteral("KillAllOutput"));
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
    if (!MustHaveHDRefs && m_Services.Settings && !m_Services.Settings->CartGroupName(GroupNumber).isEmpty())
        return true;
    return std::any_of(m_Splits.begin(), m_Splits.end(), [GroupNumber](const auto& pSplit) {
        const cCartGroupSplit* pGroup = std::as_const(*pSplit).CartGroupSplit(GroupNumber);
        return pGroup && pGroup->ShortestLength > 0.0f;
    });
}

bool cSplits::GetCartGroupLength(int16_t GroupNumber, float& ShortestLength, float& LongestLength,
                                 float& PriorityLength, bool ReturnActualLengths) const
{
    WriteDebug(QStringLiteral("GetCartGroupLength:%1").arg(GroupNumber));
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
    return true;
}

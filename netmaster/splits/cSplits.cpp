/*
 * Keeps the network master's splits in join order, numbered by position, and turns each break
 * command into one call per split with the fan-out flag, so the source split is not told its own
 * command again. Every membership change moves m_iListStamp, which lets the reference index and
 * the cached priority state rebuild only when the list or the leaving split changed.
 * RemoveSplitByCommRef completes a leaving split's outstanding stage reports before erasing it and
 * renumbering the rest. BreakPlay resets the play flags, records the playing break and starts
 * every holder first; the splits without the break are then marked finished. The command loops
 * walk a Snapshot copy, so a split reacting mid-loop cannot invalidate the iteration.
 */
#include "netmaster/splits/cSplits.h"

#include "common/DebugLog.h"
#include "common/FormatIsoDateTime.h"
#include "netmaster/contracts/EventBatch.h"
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

// Hardware line action and values of the "Audio Run Ended" pulse.
constexpr int32_t haMiscOutput = 151;
constexpr int32_t hlvPulse = 3;
constexpr int32_t MiscOutputAudioRunEnded = 2;

// Gives the Yes/No words that BreakCueSD's debug line uses for its flags.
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
    // Accepts only 1 to the split count; with 3 splits, 0 and 4 give null and 3 gives m_Splits[2].
    if (SplitNumber < 1 || SplitNumber > static_cast<int>(m_Splits.size()))
        return nullptr;
    return m_Splits[static_cast<size_t>(SplitNumber) - 1].get();
}

cSplit* cSplits::Split(int16_t iSplit) const
{
    return SplitAt(iSplit);
}

// Same range as SplitAt, but the returned shared_ptr keeps the split alive after
// RemoveSplitByCommRef erases it.
std::shared_ptr<cSplit> cSplits::SplitShared(int16_t iSplit) const
{
    if (iSplit < 1 || iSplit > NumberSplits())
        return nullptr;
    return m_Splits[static_cast<size_t>(iSplit) - 1];
}

int16_t cSplits::AddSplit(int32_t CommReference, const QString& SplitName, const QString& SplitAddress)
{
    // Split numbers are int16_t, so the list stops at 32767; the 0 returned is never a valid split
    // number.
    if (m_Splits.size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
        WriteDebug(QStringLiteral("AddSplit: the collection is full, split not added: ") + SplitName);
        return 0;
    }
    // The number is worked out before the push, so with 2 splits present the new one becomes 3.
    const int16_t iNewNumber = static_cast<int16_t>(m_Splits.size() + 1);
    auto pSplit = std::make_shared<cSplit>(this, m_Services.Sender);
    m_Splits.push_back(pSplit);
    // Moving the stamp makes GetSplitByCommRef and Priority work their state out again on their
    // next call.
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
    // Position is 1-based and 0 means no match; only the first split with that reference is taken.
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
    // Clearing the reference first keeps lookups by CommRef from finding the split while its
    // completing reports run, and m_pLeavingSplit with the new stamp takes it out of the priority
    // splits.
    pSplit->CommReference = 0;
    m_pLeavingSplit = pSplit.get();
    ++m_iListStamp;

    // Complete what the split still owes the plays it takes part in, while it
    // still stands at its position, so the others can finish without it. A
    // free player and a split outside the break play owe nothing.
    const int16_t iNumber = static_cast<int16_t>(iPosition);
    // Each player holding a cart group gets all three stages in order, with 0.1 seconds as the
    // near-end time, so the other splits' group reports can complete.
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
    // The leaving pointer is cleared and the stamp moved again, so the cached priority state is
    // worked out anew without the split.
    m_pLeavingSplit = nullptr;
    ++m_iListStamp;
    // The split may live on in a view's shared_ptr; detaching keeps its later reports away from
    // this collection.
    pSplit->DetachFromOwner();
    // Only splits whose number is off are renumbered; removing split 2 of 4 turns 3 into 2 and 4
    // into 3.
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
    // remove_if keeps the remaining questions in their order and moves them to the front; erase
    // then drops the tail.
    const auto itEnd = std::remove_if(m_BreaksQuestions.begin(), m_BreaksQuestions.end(),
                                      [CommRef](const BreaksQuestion& q) { return q.Asker == CommRef; });
    if (itEnd != m_BreaksQuestions.end()) {
        WriteDebug(QStringLiteral("ConnectionClosed: length questions of %1 dropped").arg(CommRef));
        m_BreaksQuestions.erase(itEnd, m_BreaksQuestions.end());
    }
}

cSplit* cSplits::GetSplitByCommRef(int32_t CommRef) const
{
    // Every report of every split is looked up here: by an index, so a round
    // of reports does not search the list once per report. A split's
    // reference is a public member, so a hit is checked and anything else
    // falls back to the search.
    if (!m_bByCommRefMade || m_iByCommRefStamp != m_iListStamp) {
        // emplace never overwrites a key, so when two splits share a reference the index keeps the
        // one earlier in the list.
        m_ByCommRef.clear();
        for (const std::shared_ptr<cSplit>& pSplit : m_Splits)
            m_ByCommRef.emplace(pSplit->CommReference, pSplit.get()); // the first of a reference wins
        m_iByCommRefStamp = m_iListStamp;
        m_bByCommRefMade = true;
    }
    const auto it = m_ByCommRef.find(CommRef);
    // A hit counts only if the split still has that reference, since CommReference can change
    // without moving the stamp.
    if (it != m_ByCommRef.end() && it->second->CommReference == CommRef)
        return it->second;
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
    // The setting is read on every call; the cached state is reused only if the setting,
    // membership and address stamp are all unchanged.
    QString strAddress = m_Services.Settings ? m_Services.Settings->PrioritySplitIPAddress() : QString();
    PriorityState& state = m_Priority;
    if (state.Valid && state.ListStamp == m_iListStamp && state.AddressStamp == cSplit::AddressStamp() &&
        state.Address == strAddress)
        return state;
    state.Address = std::move(strAddress);
    state.ListStamp = m_iListStamp;
    state.AddressStamp = cSplit::AddressStamp();
    state.Valid = true;
    // Moving Epoch invalidates every StageScan, since the set of splits that count may have
    // changed.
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
    // Outside priority mode every split counts; in it only the listed priority splits.
    return priority.Splits.empty() ||
        std::find(priority.Splits.begin(), priority.Splits.end(), &split) != priority.Splits.end();
}

bool cSplits::AllHoldersReached(StageScan& scan, StageFlag cSplit::*pFlag, const PriorityState& priority) const
{
    // In priority mode only the priority splits are checked, in full, on each call.
    if (!priority.Splits.empty())
        return std::none_of(priority.Splits.begin(), priority.Splits.end(),
                            [pFlag](const cSplit* p) { return p->CorrectBreak && !(p->*pFlag); });
    // Outside priority mode every split counts, the leaving one too.
    if (scan.FlagStamp != PlayFlagStamp() || scan.Epoch != priority.Epoch)
        scan = StageScan{0, PlayFlagStamp(), priority.Epoch};
    // The scan resumes where it stopped; with 5 splits where the first 3 are done and the 4th is
    // not, Next stays 3 and the next call starts at that split.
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
    // A split is told only when it is not the command's source; with reference 0, every split
    // whose reference is not 0 is told.
    return split.CommReference != CommReference;
}

bool cSplits::SendToMaster(const QString& strMessage)
{
    // Fails without a sender; otherwise the sender's result is returned.
    return m_Services.Sender && m_Services.Sender->SendMessageToMaster(strMessage);
}

void cSplits::PulseAudioRunEnded()
{
    // Without hardware the pulse is skipped.
    if (m_Services.Hardware)
        m_Services.Hardware->SetHardwareItem(haMiscOutput, hlvPulse, MiscOutputAudioRunEnded,
                                             ISplitsHardware::AnyActionData, ISplitsHardware::AnyActionData,
                                             ISplitsHardware::AnyActionData, false);
}

enLogStatus cSplits::LogStatus() const
{
    // The status starts at lsStopped and only goes down, so no status above lsStopped is ever
    // returned.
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
    // Both loops below use this one snapshot, so index i means the same split in started and
    // splits.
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
    // A new play may report each of its stages once again.
    m_BreakStagesSent = StagesSent{};

    // The play goes out to every split that holds the break first; the rows
    // and the others' progress follow once it has left.
    std::vector<bool> started(splits.size(), false);
    for (size_t i = 0; i < splits.size(); ++i) {
        cSplit& split = *splits[i];
        if (!split.CorrectBreak)
            continue;
        if (bDebugLog)
            WriteDebug(QStringLiteral("Playing Split Break %1").arg(split.SplitNumber()));
        started[i] = split.StartBreakPlay(FanOut(split, CommReference));
    }
    EventBatch::RunAhead();
    // Made now, so the reports of the play's stages do not wait for it.
    PlayingBreakText();
    for (size_t i = 0; i < splits.size(); ++i) {
        const std::shared_ptr<cSplit>& pSplit = splits[i];
        if (pSplit->CorrectBreak) {
            if (started[i]) {
                pSplit->AnnounceBreakPlay();
            } else {
                WriteDebug(QStringLiteral("Failed to Play Split Break %1").arg(pSplit->SplitNumber()));
                // A split that failed to start no longer holds the break, so it cannot hold up the
                // stage reports.
                pSplit->CorrectBreak = false;
            }
        } else {
            // A split without the break must never hold up the others.
            WriteDebug(QStringLiteral("Not Correct Split Break so notifying near end %1").arg(pSplit->SplitNumber()));
            // The split reports near end with 0 seconds and has its other two flags set directly,
            // so the stage checks treat it as finished.
            NotifyBreakNearEnd(pSplit->SplitNumber(), 0.0f);
            pSplit->ReachedExtro = true;
            pSplit->AudioCompleted = true;
        }
    }

    // These run after every split is marked, so if no split took part, the stages can be reported
    // at once.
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
    // "LOG DUMP" goes out only with NotifyNetwork, "LOG DUMPED" always; both name the current
    // break, not the playing one.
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
    // The dump passes NotifyNetwork False, so no second command goes to the master, but "LOG
    // DUMPED" and the pulse still happen.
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
    // A day not above 0 is refused before any state changes.
    if (sdBreak.Date <= 0) {
        WriteDebug(QStringLiteral("Exit as invalid date"), dbmStandard, qdOutdent);
        return false;
    }

    // The current break is set even when no split manages to cue it.
    m_sdCurrentBreak = sdBreak;
    if (m_Services.View)
        m_Services.View->UpdateLogRangeDisplay();

    bool bAnyCued = false;
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot()) {
        if (qdGeneralFunctions.DebugMode() != 0)
            WriteDebug(QStringLiteral("Cueing Split %1").arg(pSplit->SplitNumber()));
        // The result is True when any split cued the break; with no splits it stays False.
        if (pSplit->BreakCueSD(sdBreak, ExactTime, ForceSet, bUpdateDisplay, FanOut(*pSplit, CommReference))) {
            WriteDebug(QStringLiteral("Success"));
            bAnyCued = true;
        } else {
            WriteDebug(QStringLiteral("Failed"));
        }
    }

    // Only a cue from the on-air playout, the serial slot or the master link ends the first-cue
    // period; local and split cues leave it pending.
    if (CommReference == crOnAirProgram || CommReference == crSerialPort || CommReference == crMasterLink) {
        WriteDebug(QStringLiteral("Clearing FirstBreakCuePending"));
        m_bFirstBreakCuePending = false;
    }
    WriteDebug(QStringLiteral("Finish Splits.BreakCueSD"), dbmStandard, qdOutdent);
    return bAnyCued;
}

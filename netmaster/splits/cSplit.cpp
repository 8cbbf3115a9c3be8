/*
 * Models one split as the network master sees it: its identity and health, the breaks it reported,
 * its break-play status and its cart-group players. Commands from the network side (cue, play,
 * dump) change the local state and, when NotifyNetwork is set, send a text command through the
 * sender under CommReference. Reports from the split (SetLogStatus, SetBreaksRange, SetCGStatus
 * and the Notify methods) change the state, go to the owner with the split number, and then reach
 * the listeners. Breaks, cart groups, range titles and players are numbered from 1, and 0 means
 * none or not found.
 */
#include "netmaster/splits/cSplit.h"

#include "common/DebugLog.h"
#include "common/FormatIsoDateTime.h"
#include "netmaster/contracts/INetworkSender.h"
#include "netmaster/contracts/ISplitOwner.h"
#include "netmaster/contracts/WireNumbers.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <algorithm>

namespace {

QString YesNo(bool bFlag)
{
    return bFlag ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString DateText(const SerialDate& sd)
{
    return qdDateFunctions.FormatSerialDate(sd, 2);
}

// The debug log is written at all: the texts of its lines are put together
// only then (a cue runs through every split).
bool DebugLogOn()
{
    return qdGeneralFunctions.DebugMode() != 0;
}

bool IsFlagSet(const QString& strItem)
{
    // A flag field counts as set when its leading number is anything but 0.
    return WireNumbers::LeadingNumberValue(strItem) != 0.0;
}

} // namespace

cSplit::cSplit(ISplitOwner* pOwner, INetworkSender* pSender) : m_pOwner(pOwner), m_pSender(pSender)
{
    // No listener can be attached yet, so at construction this only sets Status.
    SetHealthStatus(shBad);
}

void cSplit::AddListener(ISplitListener* pListener)
{
    // Null and already-attached listeners are ignored, so each is told once per event.
    if (pListener && std::find(m_Listeners.begin(), m_Listeners.end(), pListener) == m_Listeners.end())
        m_Listeners.push_back(pListener);
}

void cSplit::RemoveListener(ISplitListener* pListener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), pListener), m_Listeners.end());
}

template <typename Call> void cSplit::ForEachListener(Call call)
{
    // A listener may detach itself (or another) while it is being told.
    const std::vector<ISplitListener*> listeners = m_Listeners;
    // Listeners removed during the loop are skipped; listeners added during it are not told this
    // time.
    for (ISplitListener* pListener : listeners)
        if (std::find(m_Listeners.begin(), m_Listeners.end(), pListener) != m_Listeners.end())
            call(*pListener);
}

void cSplit::RaiseUpdateDisplay()
{
    ForEachListener([](ISplitListener& l) { l.UpdateDisplay(); });
}

void cSplit::RaiseBreakPlayStatusChange(enSplitPlayStatus NewStatus)
{
    ForEachListener([NewStatus](ISplitListener& l) { l.BreakPlayStatusChange(NewStatus); });
}

void cSplit::RaiseSplitHealthStatusUpdate(enSplitHealth NewStatus)
{
    ForEachListener([NewStatus](ISplitListener& l) { l.SplitHealthStatusUpdate(NewStatus); });
}

void cSplit::RaiseCartGroupUpdated(int16_t GroupNo)
{
    ForEachListener([GroupNo](ISplitListener& l) { l.CartGroupUpdated(GroupNo); });
}

void cSplit::RaiseCartGroupPlayStatusChange(int16_t Player, int16_t GroupNumber, enSplitPlayStatus NewStatus)
{
    ForEachListener([Player, GroupNumber, NewStatus](ISplitListener& l) {
        l.CartGroupPlayStatusChange(Player, GroupNumber, NewStatus);
    });
}

// ---------------------------------------------------------------------------
// Identity and health

void cSplit::SetSplitName(const QString& strNewvalue)
{
    m_strSplitName = strNewvalue;
    RaiseUpdateDisplay();
}

namespace {
uint64_t g_iAddressStamp = 0;
} // namespace

uint64_t cSplit::AddressStamp()
{
    return g_iAddressStamp;
}

void cSplit::SetSplitAddress(const QString& strNewvalue)
{
    m_strSplitAddress = strNewvalue;
    // The process-wide stamp moves on every address set, even to the same text; a reader compares
    // it with a value it kept to learn that some split's address may have changed.
    ++g_iAddressStamp;
    RaiseUpdateDisplay();
}

void cSplit::SetNumberSplits(int16_t iNewValue)
{
    m_iNumberSplits = iNewValue;
    RaiseUpdateDisplay();
}

void cSplit::SetSplitNumber(int16_t iNewValue)
{
    m_iSplitNumber = iNewValue;
    RaiseUpdateDisplay();
}

void cSplit::SetHealthStatus(int32_t NewStatus)
{
    Status = NewStatus;
    // Status keeps the raw number; listeners get it cast to enSplitHealth.
    RaiseSplitHealthStatusUpdate(static_cast<enSplitHealth>(NewStatus));
}

// ---------------------------------------------------------------------------
// Sending

bool cSplit::SendMessageToNetwork(const QString& strMessage, bool AddToLog)
{
    // Every send to every split passes here: the line is only put together
    // while the debug log is on.
    if (qdGeneralFunctions.DebugMode() != 0)
        WriteDebug(QStringLiteral("Start SendMessageToNetwork ") + strMessage, dbmStandard, qdIndent);
    // CommReference 0 means there is no connection to send on: nothing is sent and the caller gets
    // false.
    if (CommReference == 0) {
        WriteDebug(QStringLiteral("Exit as no internal CommReference"), dbmStandard, qdOutdent);
        return false;
    }
    // A missing sender also counts as not sent.
    const bool bSent = m_pSender && m_pSender->SendMessageToNetwork(strMessage, CommReference, AddToLog);
    WriteDebug(QStringLiteral("Finish SendMessageToNetwork"), dbmStandard, qdOutdent);
    return bSent;
}

// ---------------------------------------------------------------------------
// Reports from the split

bool cSplit::SetLogStatus(const QStringList& aryParms)
{
    // Expected fields: keyword, status, break date and the near-end, extro and completed flags;
    // the keyword at index 0 is not looked at.
    if (aryParms.size() < 6)
        return false;

    // A status beyond the 32-bit range is no status at all.
    const std::optional<int32_t> status = WireNumbers::ToInt32(WireNumbers::LeadingNumberValue(aryParms[1]));
    // Status and date are both checked before anything is stored, so a rejected report leaves the
    // split unchanged.
    if (!status || *status == 0)
        return false;
    const SerialDate sdBreak = qdDateFunctions.TextToSerialDate(aryParms[2]);
    if (sdBreak.Date <= 0)
        return false;

    m_sdCurrentBreak = sdBreak;
    m_LogStatus = static_cast<enLogStatus>(*status);
    // Any other status is stored but raises no play-status event.
    switch (m_LogStatus) {
    case lsPlaying: RaiseBreakPlayStatusChange(spsPlaying); break;
    case lsCued: RaiseBreakPlayStatusChange(spsCued); break;
    case lsStopped: RaiseBreakPlayStatusChange(spsIdle); break;
    default: break;
    }

    // A set flag goes to the owner and listeners again on every report that carries it; a clear
    // flag only clears the member, telling no one.
    if (IsFlagSet(aryParms[3])) {
        if (m_pOwner)
            m_pOwner->NotifyBreakNearEnd(m_iSplitNumber, 0.01f);
        RaiseBreakPlayStatusChange(spsNearEnd);
    } else {
        NearEnd = false;
    }
    if (IsFlagSet(aryParms[4])) {
        if (m_pOwner)
            m_pOwner->NotifyBreakReachedExtro(m_iSplitNumber);
        RaiseBreakPlayStatusChange(spsReachedExtro);
    } else {
        ReachedExtro = false;
    }
    if (IsFlagSet(aryParms[5])) {
        if (m_pOwner)
            m_pOwner->NotifyBreakAudioCompleted(m_iSplitNumber);
        RaiseBreakPlayStatusChange(spsCompleted);
    } else {
        AudioCompleted = false;
    }
    return true;
}

bool cSplit::SetBreaksRange(const QStringList& aryBreaks)
{
    // An empty list keeps the old breaks; a list of only its keyword empties them.
    if (aryBreaks.isEmpty())
        return false;

    // The old list is dropped before parsing, so an entry skipped below is simply missing
    // afterwards.
    m_Breaks.clear();
    for (qsizetype i = 1; i < aryBreaks.size(); ++i) {
        const QString& strEntry = aryBreaks[i];
        if (strEntry.isEmpty())
            continue;
        const QStringList aryFields = strEntry.split(QLatin1Char('|'));
        // Each entry is date|shortest|longest with an optional |priority; fewer than three fields
        // is skipped.
        if (aryFields.size() < 3)
            continue;
        // Entries past MaxBreaks are dropped with one debug line; the entries before them are
        // kept.
        if (static_cast<int>(m_Breaks.size()) >= MaxBreaks) {
            WriteDebug(QStringLiteral("SetBreaksRange: more than %1 breaks, the rest ignored").arg(MaxBreaks));
            break;
        }
        // A length that is no finite 32-bit number would poison every merge
        // and answer it takes part in: such an entry is left out.
        const std::optional<float> shortest = WireNumbers::ToSingle(WireNumbers::LeadingNumberValue(aryFields[1]));
        const std::optional<float> longest = WireNumbers::ToSingle(WireNumbers::LeadingNumberValue(aryFields[2]));
        // Without a fourth field the priority length is -1, meaning none, as for cart groups.
        const std::optional<float> priority = aryFields.size() >= 4
            ? WireNumbers::ToSingle(WireNumbers::LeadingNumberValue(aryFields[3]))
            : std::optional<float>(-1.0f);
        if (!shortest || !longest || !priority) {
            WriteDebug(QStringLiteral("SetBreaksRange: entry with a length out of range ignored: ") + strEntry);
            continue;
        }
        BreakInfo info;
        info.BreakDate = qdDateFunctions.TextToSerialDate(aryFields[0]);
        info.ShortestLength = *shortest;
        info.LongestLength = *longest;
        info.PriorityLength = *priority;
        m_Breaks.push_back(info);
    }

    // The request counts as answered, so BreaksRequested is cleared even when every entry was
    // skipped.
    BreaksRequested = false;
    if (m_pOwner)
        m_pOwner->NotifyBreaksRecieved(m_iSplitNumber);
    RaiseUpdateDisplay();

    // Only while a first cue is still due does a new list try to cue.
    if (!m_bFirstBreakCuePending)
        return true;

    const SerialDate sdNetworkBreak = m_pOwner ? m_pOwner->GetCurrentBreakDate() : SerialDate{};
    // With NotifyNetwork true this sends LOG CUE for the first listed break at or after the
    // network's break, since ExactTime is false.
    const bool bCued = BreakCueSD(sdNetworkBreak, false, true, true, true);
    // Only a split that could be cued has a break worth giving the network;
    // otherwise the next split's list gets the chance.
    if (bCued && m_pOwner && m_pOwner->FirstBreakCuePending()) {
        // The owner cues the network on the break this split chose, passing this split's
        // CommReference; the pending flag is then cleared so later lists do not cue again.
        m_pOwner->BreakCueSD(m_sdCurrentBreak, true, true, true, true, CommReference, false);
        m_pOwner->SetFirstBreakCuePending(false);
    }
    return true;
}

void cSplit::NotifyBreakNearEnd(SerialDate sdBreak, float SecondsRemaining)
{
    // A report for an invalid date is ignored.
    if (sdBreak.Date <= 0)
        return;
    if (m_pOwner)
        m_pOwner->NotifyBreakNearEnd(m_iSplitNumber, SecondsRemaining);
    RaiseBreakPlayStatusChange(spsNearEnd);
}

void cSplit::NotifyBreakReachedExtro(SerialDate sdBreak)
{
    if (sdBreak.Date <= 0)
        return;
    // Reaching the extro implies near end, so that is reported first; a play-completed report thus
    // reaches the owner as near end twice, then extro, then completed.
    NotifyBreakNearEnd(sdBreak, 0.1f);
    if (m_pOwner)
        m_pOwner->NotifyBreakReachedExtro(m_iSplitNumber);
    RaiseBreakPlayStatusChange(spsReachedExtro);
}

void cSplit::NotifyBreakPlayCompleted(SerialDate sdBreak)
{
    if (sdBreak.Date <= 0)
        return;
    NotifyBreakNearEnd(sdBreak, 0.1f);
    NotifyBreakReachedExtro(sdBreak);
    // The status is stopped before the owner hears of completion.
    m_LogStatus = lsStopped;
    if (m_pOwner)
        m_pOwner->NotifyBreakAudioCompleted(m_iSplitNumber);
    RaiseBreakPlayStatusChange(spsCompleted);
}

void cSplit::NotifyBreakPlayFailed(SerialDate sdBreak)
{
    if (sdBreak.Date <= 0)
        return;
    m_LogStatus = lsStopped;
    // A split that failed counts as finished, so the others can complete.
    if (m_pOwner)
        m_pOwner->NotifyBreakAudioCompleted(m_iSplitNumber);
    RaiseBreakPlayStatusChange(spsFailed);
}

void cSplit::NotifyBreakCueFailed(SerialDate sdBreak)
{
    if (sdBreak.Date <= 0)
        return;
    // A failed cue leaves no current break and tells only the listeners, not the owner.
    CorrectBreak = false;
    m_LogStatus = lsStopped;
    m_sdCurrentBreak = SerialDate{};
    RaiseBreakPlayStatusChange(spsFailed);
}

// ---------------------------------------------------------------------------
// Break commands

bool cSplit::RequestBreaksRange(SerialDate sdStart, SerialDate sdEnd)
{
    // The flag is set before sending and stays set if the send fails, until a break list arrives.
    BreaksRequested = true;
    // The text is "GET LOG BLSR," followed by both dates in ISO form; it is not added to the
    // communication log.
    const bool bSent = SendMessageToNetwork(QStringLiteral("GET LOG BLSR,") + FormatIsoDateTime(sdStart) +
                                                QLatin1Char(',') + FormatIsoDateTime(sdEnd),
                                            false);
    RaiseUpdateDisplay();
    return bSent;
}

bool cSplit::BreakPlay(bool bUpdateDisplay, bool NotifyNetwork)
{
    Q_UNUSED(bUpdateDisplay);
    // Listeners are told only after a start that succeeded.
    if (!StartBreakPlay(NotifyNetwork))
        return false;
    AnnounceBreakPlay();
    return true;
}

void cSplit::AnnounceBreakPlay()
{
    RaiseBreakPlayStatusChange(spsPlaying);
}

bool cSplit::StartBreakPlay(bool NotifyNetwork)
{
    WriteDebug(QStringLiteral("BreakPlay"));
    // A split with no breaks, or one already playing, is refused without sending anything.
    if (m_Breaks.empty())
        return false;
    if (m_LogStatus == lsPlaying) {
        WriteDebug(QStringLiteral("BreakPlay:Log Running so ignoring"));
        return false;
    }
    const enLogStatus previousStatus = m_LogStatus;
    // The status is set before sending and put back if the send fails.
    m_LogStatus = lsPlaying;
    if (NotifyNetwork && !SendMessageToNetwork(QStringLiteral("LOG GO"), true)) {
        // The split was never told to play: it must not be counted as playing,
        // or the network would refuse every later play.
        m_LogStatus = previousStatus;
        return false;
    }
    return true;
}

void cSplit::BreakReCueCurrent(bool NotifyNetwork)
{
    WriteDebug(QStringLiteral("BreakReCueCurrent"));
    // BreakClear stops and clears the flags; the status is cued before LOG RECUE is sent, and
    // BreakLoadCurrent then clears the flags again and raises idle, not cued.
    BreakClear();
    m_LogStatus = lsCued;
    if (NotifyNetwork)
        SendMessageToNetwork(QStringLiteral("LOG RECUE"), true);
    BreakLoadCurrent();
}

void cSplit::BreakLoadCurrent()
{
    WriteDebug(QStringLiteral("BreakLoadCurrent"));
    ClearBreakFlags();
    m_LogStatus = lsCued;
    RaiseBreakPlayStatusChange(spsIdle);
}

void cSplit::BreakDump(bool NotifyNetwork)
{
    WriteDebug(QStringLiteral("BreakDump"));
    // A stopped split keeps its flags; any other status is cleared to stopped.
    if (m_LogStatus != lsStopped)
        BreakClear();
    if (NotifyNetwork)
        SendMessageToNetwork(QStringLiteral("LOG DUMP"), true);
    RaiseBreakPlayStatusChange(spsIdle);
}

void cSplit::BreakCuePrevious(bool NotifyNetwork)
{
    WriteDebug(QStringLiteral("BreakCuePrevious"));
    BreakClear();
    if (NotifyNetwork)
        SendMessageToNetwork(QStringLiteral("LOG PREVIOUS"), true);
    // The status becomes cued whether or not LOG PREVIOUS was sent.
    m_LogStatus = lsCued;
    RaiseBreakPlayStatusChange(spsIdle);
}

bool cSplit::BreakCueSD(SerialDate sdBreakDate, bool ExactTime, bool ForceSet, bool bUpdateDisplay, bool NotifyNetwork)
{
    if (DebugLogOn())
        WriteDebug(QStringLiteral("Start Split(%1).BreakCueSD:").arg(m_iSplitNumber) + DateText(sdBreakDate) +
                       QStringLiteral(":ExactTime:") + YesNo(ExactTime) + QStringLiteral(":ForceSet:") +
                       YesNo(ForceSet) + QStringLiteral(":UpdateDisplay:") + YesNo(bUpdateDisplay) +
                       QStringLiteral(":NotifyNetwork:") + YesNo(NotifyNetwork),
                   dbmStandard, qdIndent);
    // Date and break list are checked first; both failures return before any state changes.
    if (sdBreakDate.Date <= 0) {
        WriteDebug(QStringLiteral("Exit: Not valid date"), dbmStandard, qdOutdent);
        return false;
    }
    if (m_Breaks.empty()) {
        WriteDebug(QStringLiteral("Exit: No Ad Breaks"), dbmStandard, qdOutdent);
        return false;
    }

    // Without NotifyNetwork the break is neither checked against the list nor sent to the split.
    if (!NotifyNetwork) {
        // The source of a network cue takes the network's break as it is.
        m_sdCurrentBreak = sdBreakDate;
    } else {
        SerialDate sdNewBreak = sdBreakDate;
        // The reported range is bounded by the first and last entries of the list as received.
        if (qdDateFunctions.IsEarlier(sdBreakDate, m_Breaks.front().BreakDate) ||
            qdDateFunctions.IsLater(sdBreakDate, m_Breaks.back().BreakDate)) {
            // Outside the reported range the split is assumed to know the break.
            if (DebugLogOn())
                WriteDebug(QStringLiteral("Assumed break: ") + DateText(sdBreakDate));
        } else {
            SerialDate sdFound = sdBreakDate;
            // sdFound moves to the first break not earlier than the request: with breaks at 10:00
            // and 10:30, a request for 10:15 finds 10:30, which ExactTime then rejects.
            if (GetFirstBreakIndexByTime(sdFound) == 0) {
                WriteDebug(QStringLiteral("Exit: Can't find Ad Break"), dbmStandard, qdOutdent);
                return false;
            }
            if (ExactTime && !qdDateFunctions.IsSame(sdFound, sdBreakDate)) {
                WriteDebug(QStringLiteral("Exit: not found the exact break"), dbmStandard, qdOutdent);
                return false;
            }
            if (DebugLogOn())
                WriteDebug(QStringLiteral("Found break: ") + DateText(sdFound));
            sdNewBreak = sdFound;
        }
        m_sdCurrentBreak = sdNewBreak;
        // The cue is reported to listeners even if this send fails.
        SendMessageToNetwork(QStringLiteral("LOG CUE ") + FormatIsoDateTime(m_sdCurrentBreak) + QStringLiteral(",0"),
                             true);
    }

    // Any cue that gets this far, with or without NotifyNetwork, ends the wait for the first cue.
    m_bFirstBreakCuePending = false;
    WriteDebug(QStringLiteral("Raising Cued Event"));
    RaiseBreakPlayStatusChange(spsCued);
    if (DebugLogOn())
        WriteDebug(QStringLiteral("Finish: Split(%1).BreakCueSD").arg(m_iSplitNumber), dbmStandard, qdOutdent);
    return true;
}

void cSplit::BreakClear()
{
    WriteDebug(QStringLiteral("BreakClear"));
    m_LogStatus = lsStopped;
    ClearBreakFlags();
}

void cSplit::ClearBreakFlags()
{
    CorrectBreak = false;
    NearEnd = false;
    ReachedExtro = false;
    AudioCompleted = false;
}

// ---------------------------------------------------------------------------
// Break lookups

BreakInfo cSplit::GetBreakInfo(int16_t iBreak) const
{
    // An index outside 1..NumberBreaks gives a default BreakInfo.
    if (iBreak < 1 || iBreak > NumberBreaks())
        return BreakInfo{};
    return m_Breaks[static_cast<size_t>(iBreak) - 1];
}

float cSplit::GetBreakTime(int16_t index) const
{
    if (index < 1 || index > NumberBreaks())
        return 0.0f;
    return m_Breaks[static_cast<size_t>(index) - 1].BreakDate.Time;
}

int16_t cSplit::GetBreakIndexByTime(float BreakTime) const
{
    // The target is today's date at BreakTime; the scan returns 0 at the first break later than
    // the target, so a matching entry after such a break is not found.
    const SerialDate sdTarget = qdDateFunctions.MakeSerialDate(qdDateFunctions.NowSerialDate(0).Date, BreakTime);
    for (size_t i = 0; i < m_Breaks.size(); ++i) {
        if (qdDateFunctions.IsSame(m_Breaks[i].BreakDate, sdTarget))
            return static_cast<int16_t>(i + 1);
        if (qdDateFunctions.IsLater(m_Breaks[i].BreakDate, sdTarget))
            return 0;
    }
    return 0;
}

int16_t cSplit::GetFirstBreakIndexByTime(SerialDate& sdBreakDate) const
{
    for (size_t i = 0; i < m_Breaks.size(); ++i) {
        // sdBreakDate is in and out: on success it becomes the found break's date.
        if (!qdDateFunctions.IsEarlier(m_Breaks[i].BreakDate, sdBreakDate)) {
            sdBreakDate = m_Breaks[i].BreakDate;
            return static_cast<int16_t>(i + 1);
        }
    }
    return 0;
}

int16_t cSplit::GetLastBreakIndexByTime(SerialDate& sdBreakDate) const
{
    for (size_t i = m_Breaks.size(); i > 0; --i) {
        // Scans from the end for the last break not later than sdBreakDate and moves sdBreakDate
        // onto it.
        if (!qdDateFunctions.IsLater(m_Breaks[i - 1].BreakDate, sdBreakDate)) {
            sdBreakDate = m_Breaks[i - 1].BreakDate;
            return static_cast<int16_t>(i);
        }
    }
    return 0;
}

float cSplit::GetBreakLength(SerialDate sdBreak) const
{
    SerialDate sdFound = sdBreak;
    const int16_t iBreak = GetFirstBreakIndexByTime(sdFound);
    // Only a break at exactly sdBreak counts; a later one found by the search gives 0.
    if (iBreak == 0 || !qdDateFunctions.IsSame(sdFound, sdBreak))
        return 0.0f;
    return m_Breaks[static_cast<size_t>(iBreak) - 1].Length();
}

bool cSplit::GetBreakLengths(SerialDate sdBreak, float& ShortestLength, float& LongestLength,
                             float& PriorityLength) const
{
    SerialDate sdFound = sdBreak;
    const int16_t iBreak = GetFirstBreakIndexByTime(sdFound);
    // Only an exact match fills the outputs; on false they are left untouched.
    if (iBreak == 0 || !qdDateFunctions.IsSame(sdFound, sdBreak))
        return false;
    const BreakInfo& info = m_Breaks[static_cast<size_t>(iBreak) - 1];
    ShortestLength = info.ShortestLength;
    LongestLength = info.LongestLength;
    PriorityLength = info.PriorityLength;
    return true;
}

// ---------------------------------------------------------------------------
// Cart-group records and range titles

void cSplit::SetCartGroupInfo(int16_t GroupNo, const QString& GroupTitle, float ShortestLength, float LongestLength,
                              float PriorityLength)
{
    // An invalid group number is dropped without any notice.
    cCartGroupSplit* pGroup = CartGroupSplit(GroupNo);
    if (!pGroup)
        return;
    pGroup->ItemTitle = GroupTitle;
    pGroup->ShortestLength = ShortestLength;
    pGroup->LongestLength = LongestLength;
    pGroup->PriorityLength = PriorityLength;
    // The owner is told the title on every report, changed or not.
    if (m_pOwner)
        m_pOwner->CartGroupTitleReported(m_iSplitNumber, GroupNo, GroupTitle);
    RaiseCartGroupUpdated(GroupNo);
}

int16_t cSplit::NumberCartGroups() const
{
    int16_t iCount = 0;
    // Only groups with a shortest length above 0, those the split holds items for, are counted.
    for (const cCartGroupSplit& group : m_CartGroups)
        if (group.ShortestLength > 0.0f)
            ++iCount;
    return iCount;
}

cCartGroupSplit* cSplit::CartGroupSplit(int16_t GroupNo)
{
    return IsCartGroupNo(GroupNo) ? &m_CartGroups[static_cast<size_t>(GroupNo) - 1] : nullptr;
}

const cCartGroupSplit* cSplit::CartGroupSplit(int16_t GroupNo) const
{
    return IsCartGroupNo(GroupNo) ? &m_CartGroups[static_cast<size_t>(GroupNo) - 1] : nullptr;
}

QString cSplit::CartGroupRange(int16_t RangeNo) const
{
    // Range numbers outside 1..MaxCartGroupRangeNo give an empty title here and are ignored when
    // set.
    if (RangeNo < 1 || RangeNo > MaxCartGroupRangeNo)
        return QString();
    return m_RangeTitles[static_cast<size_t>(RangeNo) - 1];
}

void cSplit::SetCartGroupRange(int16_t RangeNo, const QString& RangeTitle)
{
    if (RangeNo < 1 || RangeNo > MaxCartGroupRangeNo)
        return;
    m_RangeTitles[static_cast<size_t>(RangeNo) - 1] = RangeTitle;
}

float cSplit::GetCartGroupLength(int16_t GroupNumber) const
{
    const cCartGroupSplit* pGroup = CartGroupSplit(GroupNumber);
    if (!pGroup)
        return 0.0f;
    // A priority length of 0 or more wins, otherwise the longest counts: priority -1 and longest
    // 30 give 30.
    return pGroup->PriorityLength >= 0.0f ? pGroup->PriorityLength : pGroup->LongestLength;
}

bool cSplit::GetCartGroupLengths(int16_t GroupNumber, float& ShortestLength, float& LongestLength,
                                 float& PriorityLength) const
{
    const cCartGroupSplit* pGroup = CartGroupSplit(GroupNumber);
    if (!pGroup)
        return false;
    ShortestLength = pGroup->ShortestLength;
    LongestLength = pGroup->LongestLength;
    PriorityLength = pGroup->PriorityLength;
    return true;
}

// ---------------------------------------------------------------------------
// Cart-group players

CartGroupPlayer* cSplit::PlayerAt(int16_t iPlayer)
{
    return IsCartGroupPlayer(iPlayer) ? &m_Players[static_cast<size_t>(iPlayer) - 1] : nullptr;
}

const CartGroupPlayer* cSplit::PlayerAt(int16_t iPlayer) const
{
    return IsCartGroupPlayer(iPlayer) ? &m_Players[static_cast<size_t>(iPlayer) - 1] : nullptr;
}

int16_t cSplit::IsCartGroupInPlayer(int16_t GroupNumber) const
{
    if (!IsCartGroupNo(GroupNumber))
        return 0;
    // The lowest-numbered player holding the group in any status but stopped is returned.
    for (int16_t p = 1; p <= CartGroupPlayerCount; ++p)
        if (PlayerAt(p)->GroupNo == GroupNumber && PlayerAt(p)->Status != lsStopped)
            return p;
    return 0;
}

int16_t cSplit::IsCartGroupPlaying(int16_t GroupNumber) const
{
    if (!IsCartGroupNo(GroupNumber))
        return 0;
    for (int16_t p = 1; p <= CartGroupPlayerCount; ++p)
        if (PlayerAt(p)->GroupNo == GroupNumber && PlayerAt(p)->Status == lsPlaying)
            return p;
    return 0;
}

int16_t cSplit::IsCartGroupCued(int16_t GroupNumber) const
{
    if (!IsCartGroupNo(GroupNumber))
        return 0;
    for (int16_t p = 1; p <= CartGroupPlayerCount; ++p)
        if (PlayerAt(p)->GroupNo == GroupNumber && PlayerAt(p)->Status == lsCued)
            return p;
    return 0;
}

bool cSplit::IsCartGroupPlayerInUse(int16_t Player) const
{
    const CartGroupPlayer* pPlayer = PlayerAt(Player);
    return pPlayer && pPlayer->Status != lsStopped;
}

int16_t cSplit::GetAvailableCartGroupPlayer() const
{
    // A player is free when it holds no group, whatever its status.
    for (int16_t p = 1; p <= CartGroupPlayerCount; ++p)
        if (PlayerAt(p)->GroupNo == 0)
            return p;
    return 0;
}

int16_t cSplit::CGActive(int16_t Player) const
{
    const CartGroupPlayer* pPlayer = PlayerAt(Player);
    return pPlayer ? pPlayer->GroupNo : 0;
}

void cSplit::SetCGActive(int16_t Player, int16_t GroupNo)
{
    if (CartGroupPlayer* pPlayer = PlayerAt(Player))
        pPlayer->GroupNo = GroupNo;
}

bool cSplit::CGNearEnd(int16_t Player) const
{
    const CartGroupPlayer* pPlayer = PlayerAt(Player);
    return pPlayer && pPlayer->NearEnd;
}

void cSplit::SetCGNearEnd(int16_t Player, bool bNewValue)
{
    if (CartGroupPlayer* pPlayer = PlayerAt(Player))
        pPlayer->NearEnd = bNewValue;
}

bool cSplit::CGReachedExtro(int16_t Player) const
{
    const CartGroupPlayer* pPlayer = PlayerAt(Player);
    return pPlayer && pPlayer->ReachedExtro;
}

void cSplit::SetCGReachedExtro(int16_t Player, bool bNewValue)
{
    if (CartGroupPlayer* pPlayer = PlayerAt(Player))
        pPlayer->ReachedExtro = bNewValue;
}

bool cSplit::CGAudioCompleted(int16_t Player) const
{
    const CartGroupPlayer* pPlayer = PlayerAt(Player);
    return pPlayer && pPlayer->AudioCompleted;
}

void cSplit::SetCGAudioCompleted(int16_t Player, bool bNewValue)
{
    if (CartGroupPlayer* pPlayer = PlayerAt(Player))
        pPlayer->AudioCompleted = bNewValue;
}

enLogStatus cSplit::CGStatus(int16_t Player) const
{
    const CartGroupPlayer* pPlayer = PlayerAt(Player);
    // An invalid player gives status 0.
    return pPlayer ? pPlayer->Status : static_cast<enLogStatus>(0);
}

// ---------------------------------------------------------------------------
// Cart-group commands

int16_t cSplit::ChoosePlayer(int16_t GroupNumber, int16_t iPlayer) const
{
    // An explicit player is used if its number is valid, even when busy; otherwise the player that
    // has the group cued, else the first free one.
    if (iPlayer != 0)
        return IsCartGroupPlayer(iPlayer) ? iPlayer : 0;
    const int16_t iCued = IsCartGroupCued(GroupNumber);
    return iCued != 0 ? iCued : GetAvailableCartGroupPlayer();
}

int16_t cSplit::CartGroupPlay(int16_t GroupNumber, int16_t Player, bool NotifyNetwork)
{
    WriteDebug(QStringLiteral("SplitCartGroupPlay:GroupNumber:%1").arg(GroupNumber));
    if (!IsCartGroupNo(GroupNumber))
        return 0;
    const int16_t p = ChoosePlayer(GroupNumber, Player);
    if (p == 0)
        return 0;
    // With NotifyNetwork set, the player changes only after a successful send; a failed send
    // returns 0 and leaves it as it was.
    if (NotifyNetwork && !SendMessageToNetwork(QStringLiteral("CG PLAY %1").arg(GroupNumber), true))
        return 0;
    PlayerAt(p)->GroupNo = GroupNumber;
    PlayerAt(p)->Status = lsPlaying;
    RaiseCartGroupPlayStatusChange(p, GroupNumber, spsPlaying);
    return p;
}

int16_t cSplit::CartGroupCue(int16_t GroupNumber, int16_t Player, bool NotifyNetwork)
{
    WriteDebug(QStringLiteral("Start SplitCartGroupCue:GroupNumber:%1:Player:%2").arg(GroupNumber).arg(Player),
               dbmStandard, qdIndent);
    if (!IsCartGroupNo(GroupNumber)) {
        WriteDebug(QStringLiteral("Exit: Invalid Group"), dbmStandard, qdOutdent);
        return 0;
    }
    int16_t p = 0;
    // With no player given this is the same choice ChoosePlayer makes, written out for its debug
    // lines.
    if (Player == 0) {
        p = IsCartGroupCued(GroupNumber);
        WriteDebug(QStringLiteral("IsCartGroupCued:%1").arg(p));
        if (p == 0) {
            p = GetAvailableCartGroupPlayer();
            WriteDebug(QStringLiteral("GetAvailableCartGroupPlayer:%1").arg(p));
        }
    } else {
        p = ChoosePlayer(GroupNumber, Player);
    }
    if (p == 0) {
        WriteDebug(QStringLiteral("Exit: No Free Player"), dbmStandard, qdOutdent);
        return 0;
    }
    WriteDebug(QStringLiteral("Cueing into Player %1").arg(p));
    if (NotifyNetwork && !SendMessageToNetwork(QStringLiteral("CG CUE %1").arg(GroupNumber), true)) {
        WriteDebug(QStringLiteral("Exit: Failed to Cue in Player"), dbmStandard, qdOutdent);
        return 0;
    }
    PlayerAt(p)->GroupNo = GroupNumber;
    PlayerAt(p)->Status = lsCued;
    RaiseCartGroupPlayStatusChange(p, GroupNumber, spsCued);
    WriteDebug(QStringLiteral("Finish SplitCartGroupCue:GroupNumber"), dbmStandard, qdOutdent);
    return p;
}

void cSplit::CartGroupDump(int16_t GroupNumber, bool NotifyNetwork)
{
    WriteDebug(QStringLiteral("CartGroupDump:GroupNumber:%1").arg(GroupNumber));
    if (!IsCartGroupNo(GroupNumber))
        return;
    // Every player holding the group is reset and reported idle, not just the first.
    for (int16_t p = 1; p <= CartGroupPlayerCount; ++p) {
        CartGroupPlayer& player = *PlayerAt(p);
        if (player.GroupNo != GroupNumber)
            continue;
        player = CartGroupPlayer{};
        RaiseCartGroupPlayStatusChange(p, 0, spsIdle);
    }
    // The local reset happens whatever the send's result.
    if (NotifyNetwork)
        SendMessageToNetwork(QStringLiteral("CG DUMP %1").arg(GroupNumber), true);
}

bool cSplit::CartGroupDumpAll(bool NotifyNetwork)
{
    // Nothing changes locally; players are freed only when the split reports the dump through
    // NotifyCartGroupDumpedAll or NotifyCartGroupDumpedAllCued.
    return NotifyNetwork && SendMessageToNetwork(QStringLiteral("CG DUMPALL"), true);
}

bool cSplit::CartGroupDumpAllCued(bool NotifyNetwork)
{
    return NotifyNetwork && SendMessageToNetwork(QStringLiteral("CG DUMPALLCUED"), true);
}

void cSplit::KillAllOutput(bool NotifyNetwork)
{
    WriteDebug(QStringLiteral("KillAllOutput"));
    // The break is dumped locally only, before KILL is sent; cart-group players are left as they
    // are.
    BreakDump(false);
    if (NotifyNetwork)
        SendMessageToNetwork(QStringLiteral("KILL"), true);
}

// ---------------------------------------------------------------------------
// Cart-group reports from the split

bool cSplit::SetCGStatus(const QStringList& aryParms)
{
    // Expected fields: keyword, player, status, group and the near-end, extro and completed flags.
    if (aryParms.size() < 7)
        return false;
    const std::optional<int16_t> player = WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(aryParms[1]));
    // The player number is checked before PlayerAt is dereferenced below.
    if (!player || !IsCartGroupPlayer(*player))
        return false;
    const std::optional<int32_t> status = WireNumbers::ToInt32(WireNumbers::LeadingNumberValue(aryParms[2]));
    // 0 is no status; the report is rejected before anything is stored.
    if (!status || *status == 0)
        return false;
    // 0 reports a free player; anything beyond the last group is no group.
    const std::optional<int16_t> group = WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(aryParms[3]));
    if (!group || *group < 0 || *group > MaxCartGroupNo)
        return false;

    const int16_t p = *player;
    CartGroupPlayer& rPlayer = *PlayerAt(p);
    // Group and status are stored before the flags, so the flag events below carry the new group.
    rPlayer.GroupNo = *group;
    rPlayer.Status = static_cast<enLogStatus>(*status);
    switch (rPlayer.Status) {
    case lsPlaying: RaiseCartGroupPlayStatusChange(p, *group, spsPlaying); break;
    case lsCued: RaiseCartGroupPlayStatusChange(p, *group, spsCued); break;
    case lsStopped: RaiseCartGroupPlayStatusChange(p, *group, spsIdle); break;
    default: break;
    }

    if (IsFlagSet(aryParms[4])) {
        if (m_pOwner)
            m_pOwner->NotifyCartGroupNearEnd(m_iSplitNumber, p, 0.01f);
        RaiseCartGroupPlayStatusChange(p, rPlayer.GroupNo, spsNearEnd);
    } else {
        rPlayer.NearEnd = false;
    }
    if (IsFlagSet(aryParms[5])) {
        if (m_pOwner)
            m_pOwner->NotifyCartGroupReachedExtro(m_iSplitNumber, p);
        RaiseCartGroupPlayStatusChange(p, rPlayer.GroupNo, spsReachedExtro);
    } else {
        rPlayer.ReachedExtro = false;
    }
    if (IsFlagSet(aryParms[6])) {
        if (m_pOwner)
            m_pOwner->NotifyCartGroupAudioCompleted(m_iSplitNumber, p);
        RaiseCartGroupPlayStatusChange(p, rPlayer.GroupNo, spsCompleted);
    } else {
        rPlayer.AudioCompleted = false;
    }
    return true;
}

void cSplit::NotifyCartGroupNearEnd(int16_t GroupNo, float SecondsRemaining)
{
    // The report concerns the lowest-numbered player that holds the group and is not stopped; with
    // none, it is ignored.
    const int16_t p = IsCartGroupInPlayer(GroupNo);
    if (p == 0)
        return;
    if (m_pOwner)
        m_pOwner->NotifyCartGroupNearEnd(m_iSplitNumber, p, SecondsRemaining);
    RaiseCartGroupPlayStatusChange(p, GroupNo, spsNearEnd);
}

void cSplit::NotifyCartGroupReachedExtro(int16_t GroupNo)
{
    const int16_t p = IsCartGroupInPlayer(GroupNo);
    if (p == 0)
        return;
    // Near end is reported before the extro, as for breaks.
    NotifyCartGroupNearEnd(GroupNo, 0.1f);
    if (m_pOwner)
        m_pOwner->NotifyCartGroupReachedExtro(m_iSplitNumber, p);
    RaiseCartGroupPlayStatusChange(p, GroupNo, spsReachedExtro);
}

void cSplit::FinishCartGroup(int16_t GroupNo, int16_t p)
{
    NotifyCartGroupNearEnd(GroupNo, 0.1f);
    // NotifyCartGroupReachedExtro reports near end again; both calls still find the player,
    // because its status is not yet stopped.
    NotifyCartGroupReachedExtro(GroupNo);
    // The collection reads the group from the player, so the player is freed
    // only after it has taken the completion.
    PlayerAt(p)->Status = lsStopped;
    if (m_pOwner)
        m_pOwner->NotifyCartGroupAudioCompleted(m_iSplitNumber, p);
    PlayerAt(p)->GroupNo = 0;
    // Listeners get the group that finished, though the player is already free.
    RaiseCartGroupPlayStatusChange(p, GroupNo, spsCompleted);
}

void cSplit::NotifyCartGroupPlayCompleted(int16_t GroupNo)
{
    const int16_t p = IsCartGroupInPlayer(GroupNo);
    if (p != 0)
        FinishCartGroup(GroupNo, p);
}

void cSplit::NotifyCartGroupDumped(int16_t GroupNo)
{
    const int16_t p = IsCartGroupInPlayer(GroupNo);
    // A dumped group is finished the same way as a completed one, with near end, extro and
    // completion.
    if (p != 0)
        FinishCartGroup(GroupNo, p);
}

void cSplit::NotifyCartGroupPlayFailed(int16_t GroupNo)
{
    const int16_t p = IsCartGroupInPlayer(GroupNo);
    if (p == 0)
        return;
    // Stopping first and freeing only after the owner was told follows the same order as
    // FinishCartGroup.
    PlayerAt(p)->Status = lsStopped;
    // A split that failed counts as finished, so the others can complete.
    if (m_pOwner)
        m_pOwner->NotifyCartGroupAudioCompleted(m_iSplitNumber, p);
    PlayerAt(p)->GroupNo = 0;
    RaiseCartGroupPlayStatusChange(p, GroupNo, spsFailed);
}

void cSplit::NotifyCartGroupCueFailed(int16_t GroupNo)
{
    const int16_t p = IsCartGroupInPlayer(GroupNo);
    if (p == 0)
        return;
    // A failed cue frees the player without telling the owner.
    PlayerAt(p)->GroupNo = 0;
    PlayerAt(p)->Status = lsStopped;
    RaiseCartGroupPlayStatusChange(p, GroupNo, spsFailed);
}

void cSplit::NotifyCartGroupDumpedAll()
{
    // Every player is reset and reported idle, whatever it held.
    for (int16_t p = 1; p <= CartGroupPlayerCount; ++p) {
        *PlayerAt(p) = CartGroupPlayer{};
        RaiseCartGroupPlayStatusChange(p, 0, spsIdle);
    }
}

void cSplit::NotifyCartGroupDumpedAllCued()
{
    for (int16_t p = 1; p <= CartGroupPlayerCount; ++p) {
        // Only cued players holding a group are reset; playing and free ones stay as they are.
        if (PlayerAt(p)->GroupNo <= 0 || PlayerAt(p)->Status != lsCued)
            continue;
        *PlayerAt(p) = CartGroupPlayer{};
        RaiseCartGroupPlayStatusChange(p, 0, spsIdle);
    }
}

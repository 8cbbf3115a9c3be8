/*
 * Presents the split collection to the network messenger through one interface. Calls about the
 * master's own output and status go straight to cSplits. Calls that carry a comm reference first
 * look up the split on that connection; when none is found they return false, so a message from an
 * unknown connection is dropped and reported as unhandled. Com log lines and Zorbane item calls go
 * to the writer or log object set after construction, and the messenger pointer is used only to
 * flush its deferred log. Writer, log and messenger are each checked before use and may be absent.
 */
#include "netmaster/app/cSplitsNetworkAdapter.h"

#include "common/DebugLog.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/splits/cComLogFile.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/splits/cSplits.h"

// Only the collection is needed here; the writer, com log and messenger are set later and may stay
// empty.
cSplitsNetworkAdapter::cSplitsNetworkAdapter(cSplits& splits) : m_Splits(splits) { }

int16_t cSplitsNetworkAdapter::NumberSplits() const
{
    return m_Splits.NumberSplits();
}

QString cSplitsNetworkAdapter::SplitName(int16_t splitNumber) const
{
    // A split number with no split gives an empty name rather than a failure.
    const cSplit* split = m_Splits.Split(splitNumber);
    return split ? split->SplitName() : QString();
}

bool cSplitsNetworkAdapter::HasSplitOnCommRef(int32_t commRef) const
{
    return m_Splits.GetSplitByCommRef(commRef) != nullptr;
}

// The collection's current break date, not any one split's.
SerialDate cSplitsNetworkAdapter::GetCurrentBreakDate() const
{
    return m_Splits.GetCurrentBreakDate();
}

bool cSplitsNetworkAdapter::BreakCueSD(const SerialDate& sdBreak, bool ExactTime, bool ForceSet, bool NotifyNetwork,
                                       bool bUpdateDisplay, int32_t CommReference, bool QueueIfLogRunning)
{
    return m_Splits.BreakCueSD(sdBreak, ExactTime, ForceSet, NotifyNetwork, bUpdateDisplay, CommReference,
                               QueueIfLogRunning);
}

bool cSplitsNetworkAdapter::BreakPlay(bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.BreakPlay(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::BreakReCueCurrent(bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.BreakReCueCurrent(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::BreakCuePrevious(bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.BreakCuePrevious(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::BreakDump(bool NotifyNetwork, bool bCueNextBreak, int32_t CommReference)
{
    return m_Splits.BreakDump(NotifyNetwork, bCueNextBreak, CommReference);
}

bool cSplitsNetworkAdapter::BreakCueInPlayers(bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.BreakCueInPlayers(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::KillAllOutput(bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.KillAllOutput(NotifyNetwork, CommReference);
}

// Reads the collection's LogRunning member directly; it is not a method call.
bool cSplitsNetworkAdapter::LogRunning() const
{
    return m_Splits.LogRunning;
}

bool cSplitsNetworkAdapter::CartGroupPlay(int16_t GroupNo, bool bNotifyNetwork, int32_t CommReference)
{
    return m_Splits.CartGroupPlay(GroupNo, bNotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::CartGroupCue(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.CartGroupCue(GroupNo, NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::CartGroupDump(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.CartGroupDump(GroupNo, NotifyNetwork, CommReference);
}

// DumpAll and DumpAllCued are separate collection calls; which groups each one touches is decided
// there.
bool cSplitsNetworkAdapter::CartGroupDumpAll(bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.CartGroupDumpAll(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::CartGroupDumpAllCued(bool NotifyNetwork, int32_t CommReference)
{
    return m_Splits.CartGroupDumpAllCued(NotifyNetwork, CommReference);
}

// The pattern for every per-connection notice: false when no split is on commRef; otherwise the
// split records the notice and the result is true, whatever the split did with it.
bool cSplitsNetworkAdapter::NotifyBreakPlayFailed(int32_t commRef, const SerialDate& sdBreak)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakPlayFailed(sdBreak);
    return true;
}

bool cSplitsNetworkAdapter::NotifyBreakCueFailed(int32_t commRef, const SerialDate& sdBreak)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakCueFailed(sdBreak);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupPlayFailed(int32_t commRef, int16_t GroupNo)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupPlayFailed(GroupNo);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupCueFailed(int32_t commRef, int16_t GroupNo)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupCueFailed(GroupNo);
    return true;
}

// The health applies only to the split on this connection.
bool cSplitsNetworkAdapter::SetSplitHealth(int32_t commRef, enSplitHealth health)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->SetHealthStatus(health);
    return true;
}

// From here to CGAudioCompleted, the status is the collection's own, for its log and its cart
// group players, not any remote split's.
enLogStatus cSplitsNetworkAdapter::LogStatus() const
{
    return m_Splits.LogStatus();
}

bool cSplitsNetworkAdapter::NearEnd() const
{
    return m_Splits.NearEnd();
}

bool cSplitsNetworkAdapter::ReachedExtro() const
{
    return m_Splits.ReachedExtro();
}

bool cSplitsNetworkAdapter::AudioCompleted() const
{
    return m_Splits.AudioCompleted();
}

enLogStatus cSplitsNetworkAdapter::CGStatus(int16_t player) const
{
    return m_Splits.CGStatus(player);
}

int16_t cSplitsNetworkAdapter::CGActive(int16_t player) const
{
    return m_Splits.CGActive(player);
}

bool cSplitsNetworkAdapter::CGNearEnd(int16_t player) const
{
    return m_Splits.CGNearEnd(player);
}

bool cSplitsNetworkAdapter::CGReachedExtro(int16_t player) const
{
    return m_Splits.CGReachedExtro(player);
}

bool cSplitsNetworkAdapter::CGAudioCompleted(int16_t player) const
{
    return m_Splits.CGAudioCompleted(player);
}

SerialDate cSplitsNetworkAdapter::BreaksRangeStartDate() const
{
    return m_Splits.BreaksRangeStartDate();
}

SerialDate cSplitsNetworkAdapter::BreaksRangeEndDate() const
{
    return m_Splits.BreaksRangeEndDate();
}

// The three lengths are filled by reference through cSplits.
void cSplitsNetworkAdapter::GetBreakLengths(const SerialDate& sdBreak, float& ShortestLength, float& LongestLength,
                                            float& PriorityLength)
{
    m_Splits.GetBreakLengths(sdBreak, ShortestLength, LongestLength, PriorityLength);
}

// Converts the collection's optional result into the out-parameter form. No value gives false and
// leaves Breaks untouched; a value is moved into Breaks and gives true.
bool cSplitsNetworkAdapter::GetBreakLengthsRange(const SerialDate& sdStart, const SerialDate& sdEnd,
                                                 std::vector<MergedBreak>& Breaks)
{
    std::optional<std::vector<MergedBreak>> breaks = m_Splits.GetBreakLengthsRange(sdStart, sdEnd);
    if (!breaks)
        return false;
    Breaks = std::move(*breaks);
    return true;
}

void cSplitsNetworkAdapter::SetLastRequestedBreaks(const QStringList& aryBreaks, bool IsRangeRequest,
                                                   int32_t SourceReference)
{
    m_Splits.SetLastRequestedBreaks(aryBreaks, IsRangeRequest, SourceReference);
}

bool cSplitsNetworkAdapter::RequestBreaksRange(const SerialDate& sdStart, const SerialDate& sdEnd)
{
    return m_Splits.RequestBreaksRange(sdStart, sdEnd);
}

bool cSplitsNetworkAdapter::IsCartGroupInUse(int16_t GroupNumber, bool MustHaveHDRefs) const
{
    return m_Splits.IsCartGroupInUse(GroupNumber, MustHaveHDRefs);
}

void cSplitsNetworkAdapter::GetCartGroupLength(int16_t GroupNumber, float& ShortestLength, float& LongestLength,
                                               float& PriorityLength, bool ReturnActualLengths)
{
    m_Splits.GetCartGroupLength(GroupNumber, ShortestLength, LongestLength, PriorityLength, ReturnActualLengths);
}

// With no com log object, the serialisation is an empty string.
QString cSplitsNetworkAdapter::GetCurrentZorbaneItemsSerialisation() const
{
    return m_ComLog ? m_ComLog->GetCurrentZorbaneItemsSerialisation() : QString();
}

// Dropped when no com log object is set.
void cSplitsNetworkAdapter::SetCurrentZorbaneItems(const QString& LogItemInformation)
{
    if (m_ComLog)
        m_ComLog->SetCurrentZorbaneItems(LogItemInformation);
}

bool cSplitsNetworkAdapter::PriorityIsConnected() const
{
    return m_Splits.PriorityIsConnected();
}

// Unlike the notices, this returns the split's own result, so it is false both when no split
// exists and when the split returns false.
bool cSplitsNetworkAdapter::SetLogStatus(int32_t commRef, const QStringList& aryParms)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    return split && split->SetLogStatus(aryParms);
}

bool cSplitsNetworkAdapter::SetBreaksRange(int32_t commRef, const QStringList& aryBreaks)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    return split && split->SetBreaksRange(aryBreaks);
}

// Asks only this connection's split for the range, not the whole collection as RequestBreaksRange
// does.
bool cSplitsNetworkAdapter::RequestSplitBreaksRange(int32_t commRef, const SerialDate& sdStart, const SerialDate& sdEnd)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    return split && split->RequestBreaksRange(sdStart, sdEnd);
}

// SecondsRemaining is passed to the split as given, with no range check here.
bool cSplitsNetworkAdapter::NotifyBreakNearEnd(int32_t commRef, const SerialDate& sdBreak, float SecondsRemaining)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakNearEnd(sdBreak, SecondsRemaining);
    return true;
}

bool cSplitsNetworkAdapter::NotifyBreakReachedExtro(int32_t commRef, const SerialDate& sdBreak)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakReachedExtro(sdBreak);
    return true;
}

bool cSplitsNetworkAdapter::NotifyBreakPlayCompleted(int32_t commRef, const SerialDate& sdBreak)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakPlayCompleted(sdBreak);
    return true;
}

// The CG status parameters go unparsed to the split, which decides success.
bool cSplitsNetworkAdapter::SetCGStatus(int32_t commRef, const QStringList& aryParms)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    return split && split->SetCGStatus(aryParms);
}

// Resets each cart group record of the split, from 1 up to and including MaxCartGroupNo. The
// shortest and longest lengths become 0, the priority length becomes -1 and the title is cleared.
bool cSplitsNetworkAdapter::ClearCartGroupInfo(int32_t commRef)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    for (int16_t group = 1; group <= MaxCartGroupNo; ++group) {
        cCartGroupSplit* record = split->CartGroupSplit(group);
        record->ShortestLength = 0.0f;
        record->LongestLength = 0.0f;
        record->PriorityLength = -1.0f;
        record->ItemTitle.clear();
    }
    return true;
}

bool cSplitsNetworkAdapter::SetCartGroupInfo(int32_t commRef, int16_t GroupNo, const QString& GroupTitle,
                                             float ShortestLength, float LongestLength, float PriorityLength)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->SetCartGroupInfo(GroupNo, GroupTitle, ShortestLength, LongestLength, PriorityLength);
    return true;
}

// RangeNo and RangeTitle go to the split unchanged.
bool cSplitsNetworkAdapter::SetCartGroupRange(int32_t commRef, int16_t RangeNo, const QString& RangeTitle)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->SetCartGroupRange(RangeNo, RangeTitle);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupNearEnd(int32_t commRef, int16_t GroupNo, float SecondsRemaining)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupNearEnd(GroupNo, SecondsRemaining);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupReachedExtro(int32_t commRef, int16_t GroupNo)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupReachedExtro(GroupNo);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupPlayCompleted(int32_t commRef, int16_t GroupNo)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupPlayCompleted(GroupNo);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupDumped(int32_t commRef, int16_t GroupNo)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupDumped(GroupNo);
    return true;
}

// The dumped-all notices carry no group number; they apply to the split as a whole.
bool cSplitsNetworkAdapter::NotifyCartGroupDumpedAll(int32_t commRef)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupDumpedAll();
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupDumpedAllCued(int32_t commRef)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupDumpedAllCued();
    return true;
}

// An empty address when no split is on the connection.
QString cSplitsNetworkAdapter::SplitAddress(int32_t commRef) const
{
    const cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    return split ? split->SplitAddress() : QString();
}

// Sets the count on this connection's split, not the collection's own NumberSplits.
bool cSplitsNetworkAdapter::SetSplitNumberSplits(int32_t commRef, int16_t NumberSplits)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->SetNumberSplits(NumberSplits);
    return true;
}

// Renames only the split on this connection and, unlike SetSplitIdentity in the membership
// adapter, leaves its address alone.
bool cSplitsNetworkAdapter::SetSplitName(int32_t commRef, const QString& SplitName)
{
    cSplit* split = m_Splits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->SetSplitName(SplitName);
    return true;
}

void cSplitsNetworkAdapter::WriteToComLogFile(const QString& strComLog)
{
    // A line from another writer (the serial control) comes after what the
    // messenger was asked to log before it in the same event. While the
    // messenger itself writes, this does nothing.
    if (m_Messenger)
        m_Messenger->FlushDeferredLog();
    // Each line goes to one destination only, in this order of preference: the writer (in the
    // program, the one the network window adapter sets, which also updates the size limit), else
    // the com log object, else the debug log with a "ComLog: " prefix.
    if (m_ComLogWriter)
        m_ComLogWriter(strComLog);
    else if (m_ComLog)
        m_ComLog->WriteToComLogFile(strComLog);
    else
        WriteDebug(QStringLiteral("ComLog: ") + strComLog, dbmNormal, qdNone);
}

// Looks only at split 1, after checking NumberSplits; with no splits it returns index 0.
int16_t cSplitsNetworkAdapter::FirstSplitBreakIndexByTime(float seconds) const
{
    const cSplit* split = m_Splits.NumberSplits() > 0 ? m_Splits.Split(1) : nullptr;
    return split ? split->GetBreakIndexByTime(seconds) : 0;
}

// Uses the same split 1 rule; with no split the time is 0.0.
float cSplitsNetworkAdapter::FirstSplitBreakTime(int16_t index) const
{
    const cSplit* split = m_Splits.NumberSplits() > 0 ? m_Splits.Split(1) : nullptr;
    return split ? split->GetBreakTime(index) : 0.0f;
}

/*
 * Gives the network code one interface onto the split collection and the splits bound to
 * connections. Calls about the master's own log, breaks and cart groups pass straight through to
 * the collection. Calls that carry a connection reference first look up the split bound to that
 * reference and act on it. Those lookups give false, or an empty string, when no split is bound to
 * the reference, so such a message changes nothing. Com-log text and the current item
 * serialisation go to an optional writer or log object, and writing falls back to the debug log.
 */
#include "cSplitsNetworkAdapter.h"

#include "DebugLog.h"
#include "cComLogFile.h"
#include "cSplit.h"
#include "cSplits.h"

// Keeps the split collection that every call below forwards to; the com-log writer and log object
// are not set here.
cSplitsNetworkAdapter::cSplitsNetworkAdapter(cSplits &splits)
    : mSplits(splits)
{
}

int16_t cSplitsNetworkAdapter::NumberSplits() const
{
    return mSplits.NumberSplits();
}

QString cSplitsNetworkAdapter::SplitName(int16_t splitNumber) const
{
    // Looks the split up by its number, not by a connection reference; an unknown number gives an
    // empty name.
    const cSplit *split = mSplits.Split(splitNumber);
    return split ? split->SplitName() : QString();
}

bool cSplitsNetworkAdapter::HasSplitOnCommRef(int32_t commRef) const
{
    return mSplits.GetSplitByCommRef(commRef) != nullptr;
}

SerialDate cSplitsNetworkAdapter::GetCurrentBreakDate() const
{
    return mSplits.GetCurrentBreakDate();
}

bool cSplitsNetworkAdapter::BreakCueSD(const SerialDate &sdBreak, bool ExactTime, bool ForceSet, bool NotifyNetwork,
                                       bool bUpdateDisplay, int32_t CommReference, bool QueueIfLogRunning)
{
    return mSplits.BreakCueSD(sdBreak, ExactTime, ForceSet, NotifyNetwork, bUpdateDisplay, CommReference,
                              QueueIfLogRunning);
}

bool cSplitsNetworkAdapter::BreakPlay(bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.BreakPlay(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::BreakReCueCurrent(bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.BreakReCueCurrent(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::BreakCuePrevious(bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.BreakCuePrevious(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::BreakDump(bool NotifyNetwork, bool bCueNextBreak, int32_t CommReference)
{
    return mSplits.BreakDump(NotifyNetwork, bCueNextBreak, CommReference);
}

bool cSplitsNetworkAdapter::BreakCueInPlayers(bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.BreakCueInPlayers(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::KillAllOutput(bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.KillAllOutput(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::LogRunning() const
{
    // Reads the collection's LogRunning member directly rather than through a method, so it gives
    // whatever the collection last stored.
    return mSplits.LogRunning;
}

bool cSplitsNetworkAdapter::CartGroupPlay(int16_t GroupNo, bool bNotifyNetwork, int32_t CommReference)
{
    return mSplits.CartGroupPlay(GroupNo, bNotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::CartGroupCue(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.CartGroupCue(GroupNo, NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::CartGroupDump(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.CartGroupDump(GroupNo, NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::CartGroupDumpAll(bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.CartGroupDumpAll(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::CartGroupDumpAllCued(bool NotifyNetwork, int32_t CommReference)
{
    return mSplits.CartGroupDumpAllCued(NotifyNetwork, CommReference);
}

bool cSplitsNetworkAdapter::NotifyBreakPlayFailed(int32_t commRef, const SerialDate &sdBreak)
{
    // The result only tells whether a split was bound to commRef, not whether that split acted on
    // the report; the other notify methods below follow the same rule.
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakPlayFailed(sdBreak);
    return true;
}

bool cSplitsNetworkAdapter::NotifyBreakCueFailed(int32_t commRef, const SerialDate &sdBreak)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakCueFailed(sdBreak);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupPlayFailed(int32_t commRef, int16_t GroupNo)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupPlayFailed(GroupNo);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupCueFailed(int32_t commRef, int16_t GroupNo)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupCueFailed(GroupNo);
    return true;
}

bool cSplitsNetworkAdapter::SetSplitHealth(int32_t commRef, enSplitHealth health)
{
    // The health value is stored on the split for that connection only; the collection as a whole
    // is not touched here.
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->SetHealthStatus(health);
    return true;
}

enLogStatus cSplitsNetworkAdapter::LogStatus() const
{
    return mSplits.LogStatus();
}

bool cSplitsNetworkAdapter::NearEnd() const
{
    return mSplits.NearEnd();
}

bool cSplitsNetworkAdapter::ReachedExtro() const
{
    return mSplits.ReachedExtro();
}

bool cSplitsNetworkAdapter::AudioCompleted() const
{
    return mSplits.AudioCompleted();
}

enLogStatus cSplitsNetworkAdapter::CGStatus(int16_t player) const
{
    // player picks which cart-group player of the collection is queried.
    return mSplits.CGStatus(player);
}

int16_t cSplitsNetworkAdapter::CGActive(int16_t player) const
{
    return mSplits.CGActive(player);
}

bool cSplitsNetworkAdapter::CGNearEnd(int16_t player) const
{
    return mSplits.CGNearEnd(player);
}

bool cSplitsNetworkAdapter::CGReachedExtro(int16_t player) const
{
    return mSplits.CGReachedExtro(player);
}

bool cSplitsNetworkAdapter::CGAudioCompleted(int16_t player) const
{
    return mSplits.CGAudioCompleted(player);
}

SerialDate cSplitsNetworkAdapter::BreaksRangeStartDate() const
{
    return mSplits.BreaksRangeStartDate();
}

SerialDate cSplitsNetworkAdapter::BreaksRangeEndDate() const
{
    return mSplits.BreaksRangeEndDate();
}

void cSplitsNetworkAdapter::GetBreakLengths(const SerialDate &sdBreak, float &ShortestLength, float &LongestLength,
                                            float &PriorityLength)
{
    // The three lengths come back through the reference parameters, filled in by the collection.
    mSplits.GetBreakLengths(sdBreak, ShortestLength, LongestLength, PriorityLength);
}

bool cSplitsNetworkAdapter::GetBreakLengthsRange(const SerialDate &sdStart, const SerialDate &sdEnd,
                                                 std::vector<MergedBreak> &Breaks)
{
    // The collection signals failure with an empty optional; then Breaks is left as it was, while
    // on success its old contents are replaced by the moved vector.
    std::optional<std::vector<MergedBreak>> breaks = mSplits.GetBreakLengthsRange(sdStart, sdEnd);
    if (!breaks)
        return false;
    Breaks = std::move(*breaks);
    return true;
}

void cSplitsNetworkAdapter::SetLastRequestedBreaks(const QStringList &aryBreaks, bool IsRangeRequest,
                                                   int32_t SourceReference)
{
    mSplits.SetLastRequestedBreaks(aryBreaks, IsRangeRequest, SourceReference);
}

bool cSplitsNetworkAdapter::RequestBreaksRange(const SerialDate &sdStart, const SerialDate &sdEnd)
{
    return mSplits.RequestBreaksRange(sdStart, sdEnd);
}

bool cSplitsNetworkAdapter::IsCartGroupInUse(int16_t GroupNumber, bool MustHaveHDRefs) const
{
    return mSplits.IsCartGroupInUse(GroupNumber, MustHaveHDRefs);
}

void cSplitsNetworkAdapter::GetCartGroupLength(int16_t GroupNumber, float &ShortestLength, float &LongestLength,
                                               float &PriorityLength, bool ReturnActualLengths)
{
    mSplits.GetCartGroupLength(GroupNumber, ShortestLength, LongestLength, PriorityLength, ReturnActualLengths);
}

QString cSplitsNetworkAdapter::GetCurrentZorbaneItemsSerialisation() const
{
    // Without a log object there is nothing to serialise, so an empty string is returned.
    return mComLog ? mComLog->GetCurrentZorbaneItemsSerialisation() : QString();
}

void cSplitsNetworkAdapter::SetCurrentZorbaneItems(const QString &LogItemInformation)
{
    // Without a log object the item information is dropped.
    if (mComLog)
        mComLog->SetCurrentZorbaneItems(LogItemInformation);
}

bool cSplitsNetworkAdapter::PriorityIsConnected() const
{
    return mSplits.PriorityIsConnected();
}

bool cSplitsNetworkAdapter::SetLogStatus(int32_t commRef, const QStringList &aryParms)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    // The && short-circuits, so a reference without a split gives false without calling the split;
    // otherwise the split's own result is returned. SetBreaksRange, RequestSplitBreaksRange and
    // SetCGStatus below work the same way.
    return split && split->SetLogStatus(aryParms);
}

bool cSplitsNetworkAdapter::SetBreaksRange(int32_t commRef, const QStringList &aryBreaks)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    return split && split->SetBreaksRange(aryBreaks);
}

bool cSplitsNetworkAdapter::RequestSplitBreaksRange(int32_t commRef, const SerialDate &sdStart,
                                                    const SerialDate &sdEnd)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    // Asks one split, not the whole collection, for the breaks between sdStart and sdEnd.
    return split && split->RequestBreaksRange(sdStart, sdEnd);
}

bool cSplitsNetworkAdapter::NotifyBreakNearEnd(int32_t commRef, const SerialDate &sdBreak, float SecondsRemaining)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    // SecondsRemaining is handed to the split unchanged.
    split->NotifyBreakNearEnd(sdBreak, SecondsRemaining);
    return true;
}

bool cSplitsNetworkAdapter::NotifyBreakReachedExtro(int32_t commRef, const SerialDate &sdBreak)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakReachedExtro(sdBreak);
    return true;
}

bool cSplitsNetworkAdapter::NotifyBreakPlayCompleted(int32_t commRef, const SerialDate &sdBreak)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyBreakPlayCompleted(sdBreak);
    return true;
}

bool cSplitsNetworkAdapter::SetCGStatus(int32_t commRef, const QStringList &aryParms)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    return split && split->SetCGStatus(aryParms);
}

bool cSplitsNetworkAdapter::ClearCartGroupInfo(int32_t commRef)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    // Group numbers run from 1 through MaxCartGroupNo inclusive, so group 0 is never touched; with
    // MaxCartGroupNo 3, for example, groups 1, 2 and 3 are cleared.
    for (int16_t group = 1; group <= MaxCartGroupNo; ++group) {
        cCartGroupSplit *record = split->CartGroupSplit(group);
        record->ShortestLength = 0.0f;
        record->LongestLength = 0.0f;
        // The priority length resets to -1, not to 0 like the shortest and longest lengths.
        record->PriorityLength = -1.0f;
        record->ItemTitle.clear();
    }
    return true;
}

bool cSplitsNetworkAdapter::SetCartGroupInfo(int32_t commRef, int16_t GroupNo, const QString &GroupTitle,
                                             float ShortestLength, float LongestLength, float PriorityLength)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    // Only the one group on the split for that connection changes; the other groups keep their
    // values.
    split->SetCartGroupInfo(GroupNo, GroupTitle, ShortestLength, LongestLength, PriorityLength);
    return true;
}

bool cSplitsNetworkAdapter::SetCartGroupRange(int32_t commRef, int16_t RangeNo, const QString &RangeTitle)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->SetCartGroupRange(RangeNo, RangeTitle);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupNearEnd(int32_t commRef, int16_t GroupNo, float SecondsRemaining)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupNearEnd(GroupNo, SecondsRemaining);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupReachedExtro(int32_t commRef, int16_t GroupNo)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupReachedExtro(GroupNo);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupPlayCompleted(int32_t commRef, int16_t GroupNo)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupPlayCompleted(GroupNo);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupDumped(int32_t commRef, int16_t GroupNo)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupDumped(GroupNo);
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupDumpedAll(int32_t commRef)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupDumpedAll();
    return true;
}

bool cSplitsNetworkAdapter::NotifyCartGroupDumpedAllCued(int32_t commRef)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->NotifyCartGroupDumpedAllCued();
    return true;
}

QString cSplitsNetworkAdapter::SplitAddress(int32_t commRef) const
{
    const cSplit *split = mSplits.GetSplitByCommRef(commRef);
    // Unlike SplitName, which takes a split number, this takes a connection reference.
    return split ? split->SplitAddress() : QString();
}

bool cSplitsNetworkAdapter::SetSplitNumberSplits(int32_t commRef, int16_t NumberSplits)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    // The count is stored on the split for that connection and is separate from the collection's
    // own NumberSplits.
    split->SetNumberSplits(NumberSplits);
    return true;
}

bool cSplitsNetworkAdapter::SetSplitName(int32_t commRef, const QString &SplitName)
{
    cSplit *split = mSplits.GetSplitByCommRef(commRef);
    if (!split)
        return false;
    split->SetSplitName(SplitName);
    return true;
}

void cSplitsNetworkAdapter::WriteToComLogFile(const QString &strComLog)
{
    // Exactly one sink is used, in order of preference: an installed writer function, then the log
    // object, and with neither the text goes to the debug log with a "ComLog: " prefix.
    if (mComLogWriter)
        mComLogWriter(strComLog);
    else if (mComLog)
        mComLog->WriteToComLogFile(strComLog);
    else
        WriteDebug(QStringLiteral("ComLog: ") + strComLog, dbmNormal, qdNone);
}

#pragma once
// The split collection as the network layer drives and reads it: the
// network-wide break and cart-group commands, the network state that the
// status reports carry, the split that sent a message (found by its
// connection reference) and the day's communication-log file.
//
// The network master implements this over its one cSplits
// (cSplitsNetworkAdapter); tests implement it with a recorder. Every member
// runs on the user-interface thread and may send to the network before it
// returns, but never removes a split or closes a connection while doing so.
//
// Arguments follow the collection's own members: NotifyNetwork decides only
// whether this network master's own master is told; CommReference is the
// connection reference of the command's source, which is left out of the
// fan-out (-1 the on-air playout, 0 a local button or hardware line, 2 the
// higher network master, 3 and above incoming connections). Break dates are
// SerialDate values; cart groups are 1 to 400 and players 1 and 2, and the
// collection refuses (returns false for) other numbers.

#include "common/helpers/SerialDate.h"
#include "netmaster/contracts/SplitTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class ISplitCollection
{
public:
    virtual ~ISplitCollection() = default;

    // --- Membership -------------------------------------------------------
    virtual int16_t NumberSplits() const = 0;
    // Name of the split at position 1 to NumberSplits; empty outside.
    virtual QString SplitName(int16_t splitNumber) const = 0;
    // True when a split is on that connection reference.
    virtual bool HasSplitOnCommRef(int32_t commRef) const = 0;

    // --- Break commands ---------------------------------------------------
    virtual SerialDate GetCurrentBreakDate() const = 0;
    virtual bool BreakCueSD(const SerialDate& sdBreak, bool ExactTime, bool ForceSet, bool NotifyNetwork,
                            bool bUpdateDisplay, int32_t CommReference, bool QueueIfLogRunning) = 0;
    virtual bool BreakPlay(bool NotifyNetwork, int32_t CommReference) = 0;
    virtual bool BreakReCueCurrent(bool NotifyNetwork, int32_t CommReference) = 0;
    virtual bool BreakCuePrevious(bool NotifyNetwork, int32_t CommReference) = 0;
    virtual bool BreakDump(bool NotifyNetwork, bool bCueNextBreak, int32_t CommReference) = 0;
    virtual bool BreakCueInPlayers(bool NotifyNetwork, int32_t CommReference) = 0;
    // Stops every split's break and cart groups.
    virtual bool KillAllOutput(bool NotifyNetwork, int32_t CommReference) = 0;
    // A break is playing on the network.
    virtual bool LogRunning() const = 0;

    // --- Cart-group commands ----------------------------------------------
    virtual bool CartGroupPlay(int16_t GroupNo, bool bNotifyNetwork, int32_t CommReference) = 0;
    virtual bool CartGroupCue(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference) = 0;
    virtual bool CartGroupDump(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference) = 0;
    virtual bool CartGroupDumpAll(bool NotifyNetwork, int32_t CommReference) = 0;
    virtual bool CartGroupDumpAllCued(bool NotifyNetwork, int32_t CommReference) = 0;

    // --- Failure reports and health of the split on a connection ------------
    // Each does nothing and returns false when no split is on commRef.
    virtual bool NotifyBreakPlayFailed(int32_t commRef, const SerialDate& sdBreak) = 0;
    virtual bool NotifyBreakCueFailed(int32_t commRef, const SerialDate& sdBreak) = 0;
    virtual bool NotifyCartGroupPlayFailed(int32_t commRef, int16_t GroupNo) = 0;
    virtual bool NotifyCartGroupCueFailed(int32_t commRef, int16_t GroupNo) = 0;
    virtual bool SetSplitHealth(int32_t commRef, enSplitHealth health) = 0;

    // --- Network state for the status reports ---------------------------------
    virtual enLogStatus LogStatus() const = 0;
    virtual bool NearEnd() const = 0;
    virtual bool ReachedExtro() const = 0;
    virtual bool AudioCompleted() const = 0;
    // Cart-group player 1 or 2: status, active group (0 none) and stage flags.
    virtual enLogStatus CGStatus(int16_t player) const = 0;
    virtual int16_t CGActive(int16_t player) const = 0;
    virtual bool CGNearEnd(int16_t player) const = 0;
    virtual bool CGReachedExtro(int16_t player) const = 0;
    virtual bool CGAudioCompleted(int16_t player) const = 0;

    // --- Lengths and names the master asks for --------------------------------
    // The span every split has been asked for its breaks; all zero until set.
    virtual SerialDate BreaksRangeStartDate() const = 0;
    virtual SerialDate BreaksRangeEndDate() const = 0;
    // The break's lengths merged over the splits. The caller passes shortest
    // 0, longest 0 and priority -1 in; what comes back is answered as it is.
    virtual void GetBreakLengths(const SerialDate& sdBreak, float& ShortestLength, float& LongestLength,
                                 float& PriorityLength) = 0;
    // Every break from sdStart to sdEnd with its merged lengths, in order;
    // false when the collection cannot give the span at all.
    virtual bool GetBreakLengthsRange(const SerialDate& sdStart, const SerialDate& sdEnd,
                                      std::vector<MergedBreak>& Breaks) = 0;
    // Remembers a break-length question that is answered once every split has
    // reported its breaks (items as received, item 0 the keyword).
    virtual void SetLastRequestedBreaks(const QStringList& aryBreaks, bool IsRangeRequest, int32_t SourceReference) = 0;
    // Makes the span the requested range and asks every split for its breaks in it.
    virtual bool RequestBreaksRange(const SerialDate& sdStart, const SerialDate& sdEnd) = 0;
    // A split (any, or with MustHaveHDRefs one with audio references) holds the group.
    virtual bool IsCartGroupInUse(int16_t GroupNumber, bool MustHaveHDRefs) const = 0;
    // The group's lengths merged over the splits; the same in/out rule as
    // GetBreakLengths.
    virtual void GetCartGroupLength(int16_t GroupNumber, float& ShortestLength, float& LongestLength,
                                    float& PriorityLength, bool ReturnActualLengths) = 0;
    // The network's current on-air items: the serialisation sent on, and the
    // list text of a "SET LOG CURRENTITEMS" report (items from 1 on) taken in.
    virtual QString GetCurrentZorbaneItemsSerialisation() const = 0;
    virtual void SetCurrentZorbaneItems(const QString& LogItemInformation) = 0;
    // A split with the priority address is connected.
    virtual bool PriorityIsConnected() const = 0;

    // --- Reports of the split on a connection -----------------------------------
    // Each goes to the split on commRef; it does nothing and returns false
    // when no split is there. Item lists are the report's items, item 0 (the
    // keyword) included.
    virtual bool SetLogStatus(int32_t commRef, const QStringList& aryParms) = 0;
    virtual bool SetBreaksRange(int32_t commRef, const QStringList& aryBreaks) = 0;
    // Asks that split again for its breaks from sdStart to sdEnd; the send's result.
    virtual bool RequestSplitBreaksRange(int32_t commRef, const SerialDate& sdStart, const SerialDate& sdEnd) = 0;
    virtual bool NotifyBreakNearEnd(int32_t commRef, const SerialDate& sdBreak, float SecondsRemaining) = 0;
    virtual bool NotifyBreakReachedExtro(int32_t commRef, const SerialDate& sdBreak) = 0;
    virtual bool NotifyBreakPlayCompleted(int32_t commRef, const SerialDate& sdBreak) = 0;
    virtual bool SetCGStatus(int32_t commRef, const QStringList& aryParms) = 0;
    // Empties the split's 400 cart-group records (lengths 0, priority -1, no title).
    virtual bool ClearCartGroupInfo(int32_t commRef) = 0;
    virtual bool SetCartGroupInfo(int32_t commRef, int16_t GroupNo, const QString& GroupTitle, float ShortestLength,
                                  float LongestLength, float PriorityLength) = 0;
    virtual bool SetCartGroupRange(int32_t commRef, int16_t RangeNo, const QString& RangeTitle) = 0;
    virtual bool NotifyCartGroupNearEnd(int32_t commRef, int16_t GroupNo, float SecondsRemaining) = 0;
    virtual bool NotifyCartGroupReachedExtro(int32_t commRef, int16_t GroupNo) = 0;
    virtual bool NotifyCartGroupPlayCompleted(int32_t commRef, int16_t GroupNo) = 0;
    virtual bool NotifyCartGroupDumped(int32_t commRef, int16_t GroupNo) = 0;
    virtual bool NotifyCartGroupDumpedAll(int32_t commRef) = 0;
    virtual bool NotifyCartGroupDumpedAllCued(int32_t commRef) = 0;
    // The split's address; empty when no split is on commRef.
    virtual QString SplitAddress(int32_t commRef) const = 0;
    // What a slave network master reports about the splits behind it.
    virtual bool SetSplitNumberSplits(int32_t commRef, int16_t NumberSplits) = 0;
    virtual bool SetSplitName(int32_t commRef, const QString& SplitName) = 0;

    // --- The first split's breaks (the serial "Y" packets cue by them) ---------
    // The first split's break dated today at exactly seconds since midnight;
    // 0 when it has none or no split is connected.
    virtual int16_t FirstSplitBreakIndexByTime(float seconds) const
    {
        (void)seconds;
        return 0;
    }
    // Seconds since midnight of the first split's break index; 0 outside its
    // list or without a split.
    virtual float FirstSplitBreakTime(int16_t index) const
    {
        (void)index;
        return 0.0f;
    }

    // --- Communication log ----------------------------------------------------
    // Appends one line (already escaped) to the day's communication-log file.
    virtual void WriteToComLogFile(const QString& strComLog) = 0;
};

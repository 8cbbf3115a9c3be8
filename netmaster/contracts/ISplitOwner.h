#pragma once
// What a split needs of the one split collection that holds it: the place its
// reports go, the network's current break, the network's first-cue flag and
// the network-wide names of the cart groups.
// cSplits implements it; tests put a recorder in its place to see the order
// of a split's reports.

#include "common/helpers/SerialDate.h"

#include <QString>
#include <cstdint>

class ISplitOwner
{
public:
    virtual ~ISplitOwner() = default;

    // Progress of the present break play on the split at SplitNumber (its
    // position in the collection). The collection sets the split's matching
    // flag (NearEnd, ReachedExtro, AudioCompleted) when it takes the report.
    virtual void NotifyBreakNearEnd(int16_t SplitNumber, float SecondsRemaining) = 0;
    virtual void NotifyBreakReachedExtro(int16_t SplitNumber) = 0;
    virtual void NotifyBreakAudioCompleted(int16_t SplitNumber) = 0;
    // The split's break list has arrived.
    virtual void NotifyBreaksRecieved(int16_t SplitNumber) = 0;

    // Progress of the group in cart-group player Player (1 or 2) of the split
    // at SplitNumber. The collection reads the group from the player, so the
    // split must still hold it, and sets the player's matching flag.
    virtual void NotifyCartGroupNearEnd(int16_t SplitNumber, int16_t Player, float SecondsRemaining) = 0;
    virtual void NotifyCartGroupReachedExtro(int16_t SplitNumber, int16_t Player) = 0;
    virtual void NotifyCartGroupAudioCompleted(int16_t SplitNumber, int16_t Player) = 0;
    // The split reported a title for a cart group (1 to 400); the collection
    // decides whether it becomes the group's network-wide name.
    virtual void CartGroupTitleReported(int16_t SplitNumber, int16_t GroupNo, const QString& GroupTitle) = 0;

    // The network's current break.
    virtual SerialDate GetCurrentBreakDate() const = 0;
    // Makes sdBreak the network's current break (see cSplits::BreakCueSD).
    virtual bool BreakCueSD(SerialDate sdBreak, bool ExactTime, bool ForceSet, bool NotifyNetwork, bool bUpdateDisplay,
                            int32_t CommReference, bool QueueIfLogRunning) = 0;
    // True until the network's current break has been set from the master's
    // side or from a split's first break list.
    virtual bool FirstBreakCuePending() const = 0;
    virtual void SetFirstBreakCuePending(bool bNewValue) = 0;
};

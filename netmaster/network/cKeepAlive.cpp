/*
 * Once each tick it sends the "?" health question to every network peer slot from reference 3 up
 * to HighestReference, at most once per QuestionIntervalSeconds for each slot. NumHealthPending
 * counts the unanswered questions, and before each new question the split health is graded from
 * that count. The clock can be set from outside; by default it is qdDateFunctions' current serial
 * date.
 */
#include "cKeepAlive.h"

#include "ISplitCollection.h"
#include "NetworkMasterState.h"
#include "SplitHealth.h"
#include "cNetworkMessenger.h"
#include "cqdDateFunctions.h"

#include <limits>

cKeepAlive::cKeepAlive(NetworkMasterState &state, cNetworkMessenger &messenger)
    : mState(state)
    , mMessenger(messenger)
    , mClock([] { return qdDateFunctions.NowSerialDate(); })
{
}

double cKeepAlive::SecondsBetween(const SerialDate &from, const SerialDate &to)
{
    // Date counts whole days and Time counts seconds: from day 10 at 86000 to day 11 at 400 gives
    // 86400 + 400 - 86000 = 800.
    return double(to.Date - from.Date) * 86400.0 + double(to.Time) - double(from.Time);
}

void cKeepAlive::Tick()
{
    const SerialDate now = mClock();
    for (int32_t reference = 3; reference <= mState.HighestReference(); ++reference) {
        ConnectionInfo *slot = mState.Slot(reference);
        if (!slot->IsNetworkPeer)
            continue;
        // A Date of 0 means the peer was never asked, so the first tick asks at once.
        const bool everAsked = slot->LastHealthSent.Date > 0;
        if (everAsked && SecondsBetween(slot->LastHealthSent, now) < QuestionIntervalSeconds)
            continue;
        // The grading uses the count before this question is added.
        if (slot->NumHealthPending > 0) {
            if (ISplitCollection *splits = mMessenger.Splits())
                splits->SetSplitHealth(reference, GradeSplitHealth(slot->NumHealthPending));
        }
        // A peer that never answers stays counted at the top: the 16-bit
        // count must not wrap round to "nothing outstanding".
        if (slot->NumHealthPending < std::numeric_limits<int16_t>::max())
            ++slot->NumHealthPending;
        slot->LastHealthSent = now;
        mMessenger.SendMessageToNetwork(QStringLiteral("?"), reference, false);
    }
}

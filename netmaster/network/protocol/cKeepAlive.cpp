/*
 * Tick reads the clock once and walks the connection slots, asking each due network peer "?"
 * without logging it. Before asking, it grades the split on that connection from the count of
 * questions still unanswered, then raises that count and stamps the time of asking. The clock
 * defaults to qdDateFunctions.NowSerialDate and can be replaced through SetClock.
 */
#include "netmaster/network/protocol/cKeepAlive.h"

#include "netmaster/contracts/ISplitCollection.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/protocol/SplitHealth.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "common/helpers/cqdDateFunctions.h"

#include <limits>

cKeepAlive::cKeepAlive(NetworkMasterState& state, cNetworkMessenger& messenger)
    : m_State(state), m_Messenger(messenger), m_Clock([] { return qdDateFunctions.NowSerialDate(); })
{ }

double cKeepAlive::SecondsBetween(const SerialDate& from, const SerialDate& to)
{
    // The day difference is scaled to seconds and the time difference is added. For example, from
    // {45000, 86390} to {45001, 5} gives 86400 + 5 − 86390 = 15 seconds.
    return double(to.Date - from.Date) * 86400.0 + double(to.Time) - double(from.Time);
}

void cKeepAlive::Tick()
{
    const SerialDate now = m_Clock();
    // Only references from 3 upward are walked.
    for (int32_t reference = 3; reference <= m_State.HighestReference(); ++reference) {
        ConnectionInfo* slot = m_State.Slot(reference);
        if (!slot->IsNetworkPeer)
            continue;
        // A Date of 0 marks a peer that has never been asked, so it is due at once, with no
        // interval to wait.
        const bool everAsked = slot->LastHealthSent.Date > 0;
        if (everAsked && SecondsBetween(slot->LastHealthSent, now) < QuestionIntervalSeconds)
            continue;
        // Health is graded only when at least one question is still open. A peer that answered
        // everything keeps its grade.
        if (slot->NumHealthPending > 0) {
            if (ISplitCollection* splits = m_Messenger.Splits())
                splits->SetSplitHealth(reference, GradeSplitHealth(slot->NumHealthPending));
        }
        // A peer that never answers stays counted at the top: the 16-bit
        // count must not wrap round to "nothing outstanding".
        if (slot->NumHealthPending < std::numeric_limits<int16_t>::max())
            ++slot->NumHealthPending;
        slot->LastHealthSent = now;
        m_Messenger.SendMessageToNetwork(QStringLiteral("?"), reference, false);
    }
}

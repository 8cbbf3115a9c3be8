/*
 * Keeps the split collection in step with network membership. Each newly added split is asked at
 * once for the collection's current breaks range, and identity updates go to the split on the
 * given connection reference.
 */
#include "cSplitsMembershipAdapter.h"

#include "cSplit.h"
#include "cSplits.h"

void cSplitsMembershipAdapter::AddSplit(int32_t commRef, const QString &name, const QString &address)
{
    const int16_t number = mSplits.AddSplit(commRef, name, address);
    if (cSplit *split = mSplits.Split(number))
        split->RequestBreaksRange(mSplits.BreaksRangeStartDate(), mSplits.BreaksRangeEndDate());
}

void cSplitsMembershipAdapter::ConnectionClosed(int32_t commRef)
{
    // The split bound to the reference is removed before the collection is told the connection
    // closed.
    mSplits.RemoveSplitByCommRef(commRef);
    mSplits.ConnectionClosed(commRef);
}

void cSplitsMembershipAdapter::SetSplitIdentity(int32_t commRef, const QString &name, const QString &address)
{
    if (cSplit *split = mSplits.GetSplitByCommRef(commRef)) {
        split->SetSplitName(name);
        split->SetSplitAddress(address);
    }
}

void cSplitsMembershipAdapter::NotifyMasterBreaksChanged()
{
    mSplits.NotifyMasterBreaksChanged(0);
}

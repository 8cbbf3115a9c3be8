/*
 * Passes network membership changes to the split collection, looking splits up by number or by
 * comm reference.
 */
#include "netmaster/app/cSplitsMembershipAdapter.h"

#include "netmaster/splits/cSplit.h"
#include "netmaster/splits/cSplits.h"

void cSplitsMembershipAdapter::AddSplit(int32_t commRef, const QString& name, const QString& address)
{
    // A new split is asked at once for the collection's current break range. If no split comes
    // back for the number, no request is made.
    const int16_t number = m_Splits.AddSplit(commRef, name, address);
    if (cSplit* split = m_Splits.Split(number))
        split->RequestBreaksRange(m_Splits.BreaksRangeStartDate(), m_Splits.BreaksRangeEndDate());
}

void cSplitsMembershipAdapter::ConnectionClosed(int32_t commRef)
{
    // The split is removed first; only then is the collection told that the connection closed.
    m_Splits.RemoveSplitByCommRef(commRef);
    m_Splits.ConnectionClosed(commRef);
}

void cSplitsMembershipAdapter::SetSplitIdentity(int32_t commRef, const QString& name, const QString& address)
{
    // An unknown comm reference is ignored.
    if (cSplit* split = m_Splits.GetSplitByCommRef(commRef)) {
        split->SetSplitName(name);
        split->SetSplitAddress(address);
    }
}

void cSplitsMembershipAdapter::NotifyMasterBreaksChanged()
{
    m_Splits.NotifyMasterBreaksChanged(0);
}

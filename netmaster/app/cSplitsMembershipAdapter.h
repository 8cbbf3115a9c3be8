/*
 * Declares the adapter that turns membership events from the network into calls on a referenced
 * split collection. It holds only that reference and has no state of its own.
 */
#pragma once
// ISplitMembership over the one cSplits. The collection must outlive the adapter.

#include "netmaster/contracts/ISplitMembership.h"

class cSplits;

class cSplitsMembershipAdapter : public ISplitMembership
{
public:
    explicit cSplitsMembershipAdapter(cSplits& splits) : m_Splits(splits) { }

    void AddSplit(int32_t commRef, const QString& name, const QString& address) override;
    void ConnectionClosed(int32_t commRef) override;
    void SetSplitIdentity(int32_t commRef, const QString& name, const QString& address) override;
    void NotifyMasterBreaksChanged() override;

private:
    cSplits& m_Splits;
};

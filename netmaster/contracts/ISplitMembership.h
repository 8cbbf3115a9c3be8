#pragma once
// What the connection handling needs of the split collection beyond the
// network view (ISplitCollection): adding the split that a handshake
// announces, removing it when its connection closes, and the few calls that
// follow a connection's life. The network master implements this over its
// one cSplits (cSplitsMembershipAdapter); tests record the calls.
// User-interface thread only.

#include <QString>
#include <cstdint>

class ISplitMembership
{
public:
    virtual ~ISplitMembership() = default;

    // Adds a split on the connection with its name and address, then asks it
    // for its breaks in the collection's requested range.
    virtual void AddSplit(int32_t commRef, const QString& name, const QString& address) = 0;
    // A connection closed (any reference: -1 the on-air playout's control, 2
    // the master link, 3 and above incoming): the split on it, if any, is
    // removed, and whatever it had asked is forgotten.
    virtual void ConnectionClosed(int32_t commRef) = 0;
    // Gives the split on the connection, if any, this name and address.
    virtual void SetSplitIdentity(int32_t commRef, const QString& name, const QString& address) = 0;
    // Tells this network master's own master that the breaks changed ("LOG EDITED").
    virtual void NotifyMasterBreaksChanged() = 0;
};

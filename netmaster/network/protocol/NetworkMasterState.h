#pragma once
// State of the network master window that its sending logic and its command
// interpreter share. The window owns one; tests make their own.

#include "netmaster/network/links/ConnectionInfo.h"

#include <cstdint>

struct NetworkMasterState
{
    // Connection table of the comm control, index = connection reference.
    // It starts with slot 0 and grows as connections are seen.
    ConnectionTable Connections = ConnectionTable(1);

    // A network loop was found: nothing is sent to this network master's own
    // master, and only "CFG", "CONFIG" and "GET" messages are taken, until
    // the links are reopened.
    bool LoopDetected = false;

    // A master is connected (control-server client or client link).
    bool HasMaster = false;

    // The slot of a reference, or null when the reference has none.
    ConnectionInfo* Slot(int32_t reference)
    {
        if (reference < 0 || reference >= int64_t(Connections.size()))
            return nullptr;
        return &Connections[size_t(reference)];
    }
    const ConnectionInfo* Slot(int32_t reference) const
    {
        return const_cast<NetworkMasterState*>(this)->Slot(reference);
    }

    // Grows the table with empty slots so that it covers the reference.
    void GrowTo(int32_t reference)
    {
        if (reference >= 0 && size_t(reference) >= Connections.size())
            Connections.resize(size_t(reference) + 1);
    }

    // Highest reference the table covers.
    int32_t HighestReference() const { return int32_t(Connections.size()) - 1; }
};

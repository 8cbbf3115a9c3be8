#pragma once
// What the connection handling needs of the comm control beyond sending
// (INetworkLinks): closing one connection and counting the open ones.
// Neither call raises a connection event before it returns.

#include <cstdint>

class ICommConnections
{
public:
    virtual ~ICommConnections() = default;

    // Closes the connection with that reference; its close event follows later.
    virtual void CloseConnection(int32_t reference) = 0;
    // Incoming connections that are open.
    virtual int16_t ConnectionCount() const = 0;
};

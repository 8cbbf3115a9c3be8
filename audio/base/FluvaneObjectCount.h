// Count of the library's public objects alive in the process, and of locks
// hosts hold on its class factories; the library may be unloaded only while
// both are 0.
#pragma once

#include "audio/base/FluvaneExport.h"
#include <cstdint>

class FluvaneObjectCount
{
public:
    static int32_t Objects();
    static int32_t Locks();
    static void AddLock();
    static void ReleaseLock();
};

// A member of every public object: counts the object while it lives.
class QDFLUVANE_EXPORT FluvaneObjectToken
{
public:
    FluvaneObjectToken();
    FluvaneObjectToken(const FluvaneObjectToken&);
    FluvaneObjectToken& operator=(const FluvaneObjectToken&) { return *this; }
    ~FluvaneObjectToken();
};

// Two low-level values, reached through the global object qdLowLevelFunctions.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <cstdint>

class QDHELPERS_EXPORT cqdLowLevelFunctions
{
public:
    // The number of sample frames by which a device's 32-bit position counter
    // falls back when it wraps: 2^32.
    int64_t SampleCounterWrap() const { return int64_t(1) << 32; }
    // True when a host entry that a look-up handed out may be used (not null).
    bool HostEntryCheck(const void* pEntry) const { return pEntry != nullptr; }
};

extern QDHELPERS_EXPORT cqdLowLevelFunctions qdLowLevelFunctions;

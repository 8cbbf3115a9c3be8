// System information, reached through the global object qdSystemFunctions.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>
#include <cstdint>

// The operating-system version record. PlatformId 2 names the family that
// reports process memory counters; this system always does.
struct OSVersionInfo
{
    int32_t MajorVersion = 0;
    int32_t MinorVersion = 0;
    int32_t BuildNumber = 0;
    int32_t PlatformId = 2;
    QString ServicePack; // the kernel release text
};

class QDHELPERS_EXPORT cqdSystemFunctions
{
public:
    // This computer's host name (without domain).
    QString ComputerName() const;
    bool GetVersionInfo(OSVersionInfo& viInfo) const;
    // Resident set size (working set) and private data size (page-file usage)
    // of this process in bytes, from /proc/self/status. False when unreadable.
    bool GetProcessMemory(int64_t* plWorkingSet, int64_t* plPageFile) const;
};

extern QDHELPERS_EXPORT cqdSystemFunctions qdSystemFunctions;

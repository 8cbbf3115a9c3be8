// The creatable classes of the library: what registration records in the
// registry store and what DllGetClassObject hands out factories for. A class
// joins by adding its entry to DbClasses().
#pragma once

#include <vector>

struct DbClassEntry
{
    const char* ClassId; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    const char* ProgId;  // "qdDb1.<class>"
    void* (*Create)();   // a new object, owned by the caller
    void (*Destroy)(void*);
};

const std::vector<DbClassEntry>& DbClasses();
// The entry whose class id equals szClassId without regard to case; null when none.
const DbClassEntry* FindDbClass(const char* szClassId);

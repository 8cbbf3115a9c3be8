/*
 * Holds the fixed table of the library's creatable classes, each with a creator and a matching
 * deleter, and finds an entry by class id.
 */
#include "database/entry/DbClassTable.h"

#include "database/engine/cDBInfo.h"
#include "database/operations/cDBInfos.h"
#include "database/operations/cDatabases.h"

#include <QString>

const std::vector<DbClassEntry>& DbClasses()
{
    // The table is built on the first call and then shared. Entry addresses stay valid for the
    // rest of the program, and cDbClassFactory keeps a reference to one.
    static const std::vector<DbClassEntry> classes = {
        {cDBInfo::ClassId, "qdDb1.cDBInfo", []() -> void* { return new cDBInfo; },
         [](void* p) { delete static_cast<cDBInfo*>(p); }},
        {cDBInfos::ClassId, "qdDb1.cDBInfos", []() -> void* { return new cDBInfos; },
         [](void* p) { delete static_cast<cDBInfos*>(p); }},
        {cDatabases::ClassId, "qdDb1.cDatabases", []() -> void* { return new cDatabases; },
         [](void* p) { delete static_cast<cDatabases*>(p); }},
    };
    return classes;
}

const DbClassEntry* FindDbClass(const char* szClassId)
{
    if (!szClassId)
        return nullptr;
    const QString strWanted = QString::fromLatin1(szClassId);
    for (const DbClassEntry& e : DbClasses()) {
        // Class ids are compared without regard to case. A null id returns null before this loop
        // is reached.
        if (strWanted.compare(QLatin1String(e.ClassId), Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

/*
 * Keeps one table mapping class identifiers to functions that create and destroy the matching
 * object, and looks entries up by identifier regardless of case.
 */
#include "DbClassTable.h"

#include "cDBInfo.h"

#include <QString>

const std::vector<DbClassEntry>& DbClasses()
{
    // Built once on first call, so references and pointers handed out stay valid until the program
    // ends.
    static const std::vector<DbClassEntry> classes = {
        {cDBInfo::ClassId, "qdDb1.cDBInfo", []() -> void* { return new cDBInfo; },
         [](void* p) { delete static_cast<cDBInfo*>(p); }},
    };
    return classes;
}

const DbClassEntry* FindDbClass(const char* szClassId)
{
    if (!szClassId)
        return nullptr;
    const QString strWanted = QString::fromLatin1(szClassId);
    for (const DbClassEntry& e : DbClasses()) {
        if (strWanted.compare(QLatin1String(e.ClassId), Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

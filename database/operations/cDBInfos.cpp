/*
 * Keeps database information records in a vector in the order they were added, and looks them up
 * by name without regard to case through a linear search in IndexOf. Positions given to callers
 * run from 1, so position 1 is m_items[0]. As an operations implementation it answers name listing
 * and information from its records, and while empty it leaves Handled false for both.
 */
#include "database/operations/cDBInfos.h"

#include "database/engine/DbModule.h"
#include "database/operations/cDatabases.h"

#include "common/helpers/cqdFileFunctions.h"

cDBInfos::cDBInfos()
{
    DbObjectCreated();
}

cDBInfos::~cDBInfos()
{
    DbObjectDestroyed();
}

int cDBInfos::IndexOf(const QString& strName) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Key.compare(strName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool cDBInfos::Add(const std::shared_ptr<cDBInfo>& clsDatabase)
{
    if (!clsDatabase || IndexOf(clsDatabase->DBName) >= 0)
        return false;
    // The key is the name at the time of adding; a later change of the record's DBName does not
    // change it.
    m_items.push_back({clsDatabase->DBName, clsDatabase});
    return true;
}

bool cDBInfos::Remove(const QString& DBName)
{
    const int i = IndexOf(DBName);
    if (i < 0)
        return false;
    m_items.erase(m_items.begin() + i);
    return true;
}

std::shared_ptr<cDBInfo> cDBInfos::ItemByIndex(int16_t Index) const
{
    if (Index < 1 || Index > Count())
        return nullptr;
    return m_items[size_t(Index - 1)].Info;
}

std::shared_ptr<cDBInfo> cDBInfos::ItemByName(const QString& DBName) const
{
    const int i = IndexOf(DBName);
    return i < 0 ? nullptr : m_items[size_t(i)].Info;
}

bool cDBInfos::LoadFromFolder2(const QString& DBLocation, const QString& DBConnect)
{
    if (DBConnect.isEmpty() && !qdFileFunctions.FolderExists(DBLocation))
        return false;
    cDatabases databases;
    QStringList names;
    bool Handled = false;
    if (databases.Utilites()->GetAllDatabaseNames(DBLocation, DBConnect, names, Handled) == 0)
        return false;
    // Position 0 is an empty placeholder, so names start at 1; Handled is reset before each call
    // because the callee sets it, and Add ignores nulls and names already present.
    for (qsizetype i = 1; i < names.size(); ++i) {
        Handled = false;
        Add(databases.Utilites()->GetDatabaseInformation(DBLocation, DBConnect, names.at(i), true, Handled));
    }
    return true;
}

int16_t cDBInfos::GetAllDatabaseNames(const QString&, const QString&, QStringList& aryDatabases, bool& Handled)
{
    if (m_items.empty())
        return 0;
    // The empty first entry keeps names 1-based; the returned count stops at 32767, the largest
    // int16_t.
    aryDatabases = QStringList{QString()};
    for (const Entry& e : m_items)
        aryDatabases.append(e.Info->DBName);
    Handled = true;
    return int16_t(std::min<size_t>(m_items.size(), 32767));
}

std::shared_ptr<cDBInfo> cDBInfos::GetDatabaseInformation(const QString&, const QString&, const QString& DBName, bool,
                                                          bool& Handled)
{
    // An empty collection leaves the library to list and to describe, so
    // the chooser shows the folder or server; one with entries answers for
    // itself, also that it does not know a name.
    if (m_items.empty())
        return nullptr;
    // Handled is set even for an unknown name, so the null result stands and the library's own is
    // not asked.
    Handled = true;
    return ItemByName(DBName);
}

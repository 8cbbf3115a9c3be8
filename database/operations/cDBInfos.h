// A collection of database information records keyed by database name
// (compared without regard to case), positions 1 to Count in the order of
// adding. It fills itself from a folder or a server through the library's own
// operations, and answers as an operations implementation from its contents,
// so a host that already holds the descriptions can hand it to the chooser.
#pragma once

#include "database/operations/iDBCallback.h"

#include <memory>
#include <vector>

class QDDB1_EXPORT cDBInfos : public iDBCallback
{
public:
    static constexpr const char* ClassId = "{89BACD13-BB94-448B-836E-26AE4C6A485C}";
    static constexpr const char* InterfaceId = "{E3C643AD-0477-4DFD-B2B4-7E2A9685A29E}";

    cDBInfos();
    ~cDBInfos() override;

    // False for no object or a name already present (in any case).
    bool Add(const std::shared_ptr<cDBInfo>& clsDatabase);
    bool Remove(const QString& DBName);
    // Null outside 1..Count.
    std::shared_ptr<cDBInfo> ItemByIndex(int16_t Index) const;
    std::shared_ptr<cDBInfo> ItemByName(const QString& DBName) const;
    int32_t Count() const { return int32_t(m_items.size()); }

    bool LoadFromFolder(const QString& strFolder) { return LoadFromFolder2(strFolder, QString()); }
    // Adds the databases of the folder (or the server, DBConnect not empty)
    // that are not present yet, through the library's own operations. True
    // when the list of names was not empty.
    bool LoadFromFolder2(const QString& DBLocation, const QString& DBConnect);

    // As an operations implementation: names and information from the
    // contents (an empty collection leaves listing and describing to the
    // library); every
    // change to the library; notifications change nothing.
    bool CreateDatabase(enDatabaseType, const QString&, const QString&, const QString&, const QString&, bool&) override
    {
        return false;
    }
    bool CopyDatabase(enDatabaseType, const QString&, const QString&, const QString&, const QString&, bool&) override
    {
        return false;
    }
    bool DeleteDatabase(enDatabaseType, const QString&, const QString&, const QString&, bool&) override
    {
        return false;
    }
    bool RenameDatabase(enDatabaseType, const QString&, const QString&, const QString&, const QString&, bool&) override
    {
        return false;
    }
    bool ReTitleDatabase(enDatabaseType, const QString&, const QString&, const QString&, const QString&, bool&) override
    {
        return false;
    }
    int16_t GetAllDatabaseNames(const QString& DBLocation, const QString& DBConnect, QStringList& aryDatabases,
                                bool& Handled) override;
    std::shared_ptr<cDBInfo> GetDatabaseInformation(const QString& DBLocation, const QString& DBConnect,
                                                    const QString& DBName, bool SilentMode, bool& Handled) override;
    int32_t GetNumberDatabases(enDatabaseType, const QString&, QString&, QString&, int16_t&) override
    {
        return Count();
    }
    int16_t ValidateDatabase(enDatabaseType, const QString&, const QString&, const QString&, const QString& = QString(),
                             bool = false) override
    {
        return 0;
    }
    bool CompactRepairDatabase(const QString&, const QString&, const QString&, bool&) override { return false; }
    void DatabaseCopied(enDatabaseType, const QString&, const QString&, const QString&, const QString&) override { }
    void DatabaseCreated(enDatabaseType, const QString&, const QString&, const QString&, const QString&) override { }
    void DatabaseDeleted(enDatabaseType, const QString&, const QString&, const QString&) override { }
    void DatabaseRenamed(enDatabaseType, const QString&, const QString&, const QString&, const QString&) override { }
    void DatabaseReTitled(enDatabaseType, const QString&, const QString&, const QString&, const QString&) override { }

private:
    int IndexOf(const QString& strName) const;

    struct Entry
    {
        QString Key;
        std::shared_ptr<cDBInfo> Info;
    };
    std::vector<Entry> m_items;
};

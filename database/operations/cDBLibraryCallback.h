// The library's own implementation of the operations: database files in a
// folder (SQLite, "<folder>/<name>.qdb") and databases on a PostgreSQL server.
// Every member checks the name it is given before any path is made of it
// (DbNameCheck); names of databases being made (created, copied to, renamed
// to) may also not be "backup" nor differ only in case from an existing one.
// Copying, deleting, renaming and compacting are refused on a server: that is
// the administrator's task. Holds no state between calls.
#pragma once

#include "database/operations/DbFileOperations.h"
#include "database/operations/iDBCallback.h"

class cDBLibraryCallback : public iDBCallback
{
public:
    cDBLibraryCallback();
    ~cDBLibraryCallback() override;

    bool CreateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                        const QString& DBName, const QString& DBTitle, bool& Handled) override;
    bool CopyDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                      const QString& SourceName, const QString& DestinationName, bool& Handled) override;
    bool DeleteDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                        const QString& DBName, bool& Handled) override;
    bool RenameDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                        const QString& OriginalName, const QString& NewName, bool& Handled) override;
    bool ReTitleDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                         const QString& DBName, const QString& NewTitle, bool& Handled) override;
    int16_t GetAllDatabaseNames(const QString& DBLocation, const QString& DBConnect, QStringList& aryDatabases,
                                bool& Handled) override;
    std::shared_ptr<cDBInfo> GetDatabaseInformation(const QString& DBLocation, const QString& DBConnect,
                                                    const QString& DBName, bool SilentMode, bool& Handled) override;
    int32_t GetNumberDatabases(enDatabaseType DBType, const QString& DBLocation, QString& DBConnect,
                               QString& FirstFound, int16_t& MaxNumberToFind) override;
    int16_t ValidateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                             const QString& DBName, const QString& DBTitle = QString(),
                             bool SilentMode = false) override;
    bool CompactRepairDatabase(const QString& DBLocation, const QString& DBConnect, const QString& DBName,
                               bool& Handled) override;

    // The library's own notifications do nothing.
    void DatabaseCopied(enDatabaseType, const QString&, const QString&, const QString&, const QString&) override { }
    void DatabaseCreated(enDatabaseType, const QString&, const QString&, const QString&, const QString&) override { }
    void DatabaseDeleted(enDatabaseType, const QString&, const QString&, const QString&) override { }
    void DatabaseRenamed(enDatabaseType, const QString&, const QString&, const QString&, const QString&) override { }
    void DatabaseReTitled(enDatabaseType, const QString&, const QString&, const QString&, const QString&) override { }

    // Where copies report their progress (pages done, pages in all); the
    // chooser shows it while a copy runs. Empty: not told.
    void SetCopyProgress(DbFileOperations::CopyProgress fnProgress) { m_fnProgress = std::move(fnProgress); }

private:
    DbFileOperations::CopyProgress m_fnProgress;
};

// The path of database strName in strFolder: "<folder>/<name>.qdb" (a name
// already ending in ".qdb" in any case keeps it).
QString DbFilePath(const QString& strFolder, const QString& strName);

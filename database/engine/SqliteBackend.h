// Database files: SQLite files "<name>.qdb" in a folder.
#pragma once

#include "database/engine/DbBackend.h"

// Each database is a file path: Exists, Create and Open take one, and ListDatabases returns bare
// file names from one folder.
class SqliteBackend : public DbBackend
{
public:
    bool IsFile() const override { return true; }
    bool Exists(const QString& strPath, bool* pbExists, DbError& err) override;
    bool Create(const QString& strPath, DbError& err) override;
    std::unique_ptr<DbConnection> Open(const QString& strPath, DbError& err) override;
    bool ListDatabases(const QString& strFolder, QStringList* pNames, DbError& err) override;
};

// A managed database file opened through the sqlite3 C API. While open it
// holds the shared use lock of the file (DbFileLock), so nobody compacts,
// renames or deletes the file under it.
#pragma once

#include "database/engine/DbConnection.h"
#include "database/engine/DbFileLock.h"

#include <QString>
#include <memory>

struct sqlite3;

class SqliteConnection : public DbConnection
{
public:
    ~SqliteConnection() override;

    enum class OpenMode
    {
        Existing,
        Create
    };
    // Opens the file at strPath. Existing never creates a file; Create makes a
    // new one stamped with QdbFile::ApplicationId. Errors are classified into
    // Busy, Corrupt, Foreign, NotFound or CannotOpen; the schema is read once
    // so that a damaged file shows at the open, as Corrupt.
    static std::unique_ptr<SqliteConnection> Open(const QString& strPath, OpenMode mode, DbError& err);

    bool Execute(const std::string& strSql, const std::vector<DbValue>& params, DbResult* pResult,
                 DbError& err) override;
    std::string QuoteIdentifier(const std::string& strName) const override;
    std::string Param(int n) const override;
    bool IsFile() const override { return true; }
    std::string EngineVersion() const override;
    bool FindTable(const std::string& strName, std::string* pstrActual, DbError& err) override;
    bool ListColumns(const std::string& strTable, std::vector<DbColumnInfo>* pColumns, DbError& err) override;
    bool ListIndexes(const std::string& strTable, std::vector<std::string>* pIndexes, DbError& err) override;
    bool HasPrimaryKey(const std::string& strTable, bool* pbHas, DbError& err) override;
    bool ColumnTypeSql(int32_t lAdoType, int32_t lSize, std::string* pstrSql) const override;
    std::string AutoIncrementSql(const std::string& strTypeSql) const override;
    std::string ZeroDefaultSql(int32_t lAdoType) const override;
    std::string FirstRowCondition(const std::string& strQuotedTable) const override;

    // Fills err from the engine's last error on db (kind from the result code).
    static void SetError(sqlite3* db, int lCode, DbError& err);

    // The engine handle, for the backup of a copy.
    sqlite3* Handle() const { return m_db; }

private:
    SqliteConnection() = default;
    sqlite3* m_db = nullptr;
    DbFileLock m_lock;
};

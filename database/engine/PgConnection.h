// A database on a PostgreSQL server, opened through libpq. The connection is
// made from keyword/value pairs (never from text pasted together), with the
// database name taken as a plain value, so no name can add settings.
#pragma once

#include "database/engine/DbConnection.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct pg_conn;

using PgKeywords = std::vector<std::pair<std::string, std::string>>;

class PgConnection : public DbConnection
{
public:
    ~PgConnection() override;

    // Connects with the given keywords. A failure is Unreachable; its
    // description is the server's reason without the connection details.
    static std::unique_ptr<PgConnection> Open(const PgKeywords& keywords, DbError& err);

    bool Execute(const std::string& strSql, const std::vector<DbValue>& params, DbResult* pResult,
                 DbError& err) override;
    std::string QuoteIdentifier(const std::string& strName) const override;
    std::string Param(int n) const override;
    bool IsFile() const override { return false; }
    std::string EngineVersion() const override { return std::string(); }
    bool FindTable(const std::string& strName, std::string* pstrActual, DbError& err) override;
    bool ListColumns(const std::string& strTable, std::vector<DbColumnInfo>* pColumns, DbError& err) override;
    bool ListIndexes(const std::string& strTable, std::vector<std::string>* pIndexes, DbError& err) override;
    bool HasPrimaryKey(const std::string& strTable, bool* pbHas, DbError& err) override;
    bool ColumnTypeSql(int32_t lAdoType, int32_t lSize, std::string* pstrSql) const override;
    std::string AutoIncrementSql(const std::string& strTypeSql) const override;
    std::string ZeroDefaultSql(int32_t lAdoType) const override;
    std::string FirstRowCondition(const std::string& strQuotedTable) const override;

    // The SQLSTATE as the error number: its five characters read as base 36.
    static int32_t SqlStateNumber(const char* szState);

private:
    PgConnection() = default;
    pg_conn* m_conn = nullptr;
};

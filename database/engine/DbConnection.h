// One open managed database, whatever engine holds it. The engine module
// writes its SQL once against this interface; each backend supplies the
// identifier quoting, the parameter markers, the column types and the catalog
// look-ups of its own engine.
//
// Every identifier that reaches SQL goes through QuoteIdentifier (the driver's
// own quoting), every value through a bound parameter. Texts are UTF-8.
// A connection is used on the thread that opened it; it closes (and releases
// any lock it holds) when destroyed.
#pragma once

#include "database/engine/DbError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A bound value: null, a whole number, a float or a text.
using DbValue = std::variant<std::monostate, int64_t, double, std::string>;

struct DbResult
{
    std::vector<std::string> Columns;                          // column names as the engine gives them
    std::vector<std::vector<std::optional<std::string>>> Rows; // values as text, nullopt = null
    int64_t Changes = 0;                                       // rows changed by an INSERT/UPDATE/DELETE

    // Position of a column compared without regard to (ASCII) case; -1 when absent.
    int ColumnIndex(const std::string& strName) const;
};

struct DbColumnInfo
{
    std::string Name;
    int32_t Size = 0; // defined size of a text column in characters; 0 when none is declared
    bool PrimaryKey = false;
};

class DbConnection
{
public:
    virtual ~DbConnection() = default;

    // Runs one statement with the values bound to the markers Param(1..n).
    // Rows, when the statement returns any, go to *pResult (may be null).
    virtual bool Execute(const std::string& strSql, const std::vector<DbValue>& params, DbResult* pResult,
                         DbError& err) = 0;

    virtual std::string QuoteIdentifier(const std::string& strName) const = 0;
    // The marker of the n-th bound value (from 1).
    virtual std::string Param(int n) const = 0;
    virtual bool IsFile() const = 0;
    // Version text of the engine that opened a database file; empty on a server.
    virtual std::string EngineVersion() const = 0;

    // Catalog. A table is found without regard to case; *pstrActual receives
    // the name it has in the database.
    virtual bool FindTable(const std::string& strName, std::string* pstrActual, DbError& err) = 0;
    virtual bool ListColumns(const std::string& strTable, std::vector<DbColumnInfo>* pColumns, DbError& err) = 0;
    // Names of the table's indexes, its primary key's among them.
    virtual bool ListIndexes(const std::string& strTable, std::vector<std::string>* pIndexes, DbError& err) = 0;
    virtual bool HasPrimaryKey(const std::string& strTable, bool* pbHas, DbError& err) = 0;

    // Column type text for an ADO data type number and a defined size; false
    // for a type this engine has no counterpart for.
    virtual bool ColumnTypeSql(int32_t lAdoType, int32_t lSize, std::string* pstrSql) const = 0;
    // Column definition tail for an auto-increment first column of that type.
    virtual std::string AutoIncrementSql(const std::string& strTypeSql) const = 0;
    // The literal that a new NOT NULL column takes in the rows already there.
    virtual std::string ZeroDefaultSql(int32_t lAdoType) const = 0;
    // A condition that picks the first stored row of strQuotedTable.
    virtual std::string FirstRowCondition(const std::string& strQuotedTable) const = 0;
};

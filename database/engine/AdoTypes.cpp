/*
 * Turns an ADO data type number and defined size into a column type for SQLite or PostgreSQL, and
 * gives each type's zero value as an SQL literal. Each type function writes its result through the
 * pointer and returns true. For a number it does not list, it returns false and leaves the string
 * untouched.
 */
#include "database/engine/AdoTypes.h"

namespace AdoTypes {
namespace {
// Appends the size in brackets when it is positive and otherwise gives the unsized form:
// Sized("VARCHAR", 200, "TEXT") is "VARCHAR(200)", and a size of 0 gives "TEXT".
std::string Sized(const char* szName, int32_t lSize, const char* szUnsized)
{
    return lSize > 0 ? std::string(szName) + "(" + std::to_string(lSize) + ")" : std::string(szUnsized);
}
} // namespace

bool SqliteType(int32_t lType, int32_t lSize, std::string* pstrSql)
{
    switch (lType) {
    case SmallInt: *pstrSql = "SMALLINT"; return true;
    case Integer: *pstrSql = "INTEGER"; return true;
    case Single: *pstrSql = "REAL"; return true;
    case Double: *pstrSql = "DOUBLE"; return true;
    case Currency: *pstrSql = "NUMERIC(19,4)"; return true;
    case Date:
    case DBTimeStamp: *pstrSql = "DATETIME"; return true;
    case Boolean: *pstrSql = "BOOLEAN"; return true;
    case TinyInt:
    case UnsignedTinyInt: *pstrSql = "TINYINT"; return true;
    case BigInt: *pstrSql = "BIGINT"; return true;
    case Guid: *pstrSql = "GUID"; return true;
    case Numeric: *pstrSql = "NUMERIC"; return true;
    // A fixed or variable text type without a positive size falls back to unbounded text, the same
    // way on both engines.
    case Char:
    case WChar: *pstrSql = Sized("CHAR", lSize, "TEXT"); return true;
    case VarChar:
    case VarWChar: *pstrSql = Sized("VARCHAR", lSize, "TEXT"); return true;
    case LongVarChar:
    case LongVarWChar: *pstrSql = "TEXT"; return true;
    case Binary:
    case VarBinary:
    case LongVarBinary: *pstrSql = "BLOB"; return true;
    default: return false;
    }
}

bool PostgresType(int32_t lType, int32_t lSize, std::string* pstrSql)
{
    switch (lType) {
    case SmallInt: *pstrSql = "smallint"; return true;
    case Integer: *pstrSql = "integer"; return true;
    case Single: *pstrSql = "real"; return true;
    case Double: *pstrSql = "double precision"; return true;
    case Currency: *pstrSql = "numeric(19,4)"; return true;
    case Date:
    case DBTimeStamp: *pstrSql = "timestamp"; return true;
    case Boolean: *pstrSql = "boolean"; return true;
    // PostgreSQL has no one-byte integer type, so both byte types become smallint.
    case TinyInt:
    case UnsignedTinyInt: *pstrSql = "smallint"; return true;
    case BigInt: *pstrSql = "bigint"; return true;
    case Guid: *pstrSql = "uuid"; return true;
    case Numeric: *pstrSql = "numeric"; return true;
    case Char:
    case WChar: *pstrSql = Sized("char", lSize, "text"); return true;
    case VarChar:
    case VarWChar: *pstrSql = Sized("varchar", lSize, "text"); return true;
    case LongVarChar:
    case LongVarWChar: *pstrSql = "text"; return true;
    case Binary:
    case VarBinary:
    case LongVarBinary: *pstrSql = "bytea"; return true;
    default: return false;
    }
}

// Boolean and binary literals differ by engine. Every type not listed, the numeric ones included,
// gets "0".
std::string ZeroDefault(int32_t lType, bool bPostgres)
{
    switch (lType) {
    case Boolean: return bPostgres ? "false" : "0";
    case Date:
    case DBTimeStamp: return "'1899-12-30 00:00:00'"; // day 0 of the OLE date scale
    case Guid: return "'00000000-0000-0000-0000-000000000000'";
    case Char:
    case WChar:
    case VarChar:
    case VarWChar:
    case LongVarChar:
    case LongVarWChar: return "''";
    case Binary:
    case VarBinary:
    // An empty byte string: a hex bytea literal for PostgreSQL, an empty blob literal for SQLite.
    case LongVarBinary: return bPostgres ? "'\\x'::bytea" : "x''";
    default: return "0";
    }
}
} // namespace AdoTypes

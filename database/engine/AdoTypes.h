// The column types of a table definition are ADO data type numbers (202
// variable-length Unicode text, 4 single float, 3 32-bit integer, 11 Boolean,
// ...). These map them to each engine's own column types.
#pragma once

#include <cstdint>
#include <string>

namespace AdoTypes {
constexpr int32_t SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7, Boolean = 11, TinyInt = 16,
                  UnsignedTinyInt = 17, BigInt = 20, Guid = 72, Binary = 128, Char = 129, WChar = 130, Numeric = 131,
                  DBTimeStamp = 135, VarChar = 200, LongVarChar = 201, VarWChar = 202, LongVarWChar = 203,
                  VarBinary = 204, LongVarBinary = 205;

// SQLite declared type; a text size is kept in it ("VARCHAR(200)") so that the
// defined size can be read back. False for an unknown type number.
bool SqliteType(int32_t lType, int32_t lSize, std::string* pstrSql);
// PostgreSQL column type. False for an unknown type number.
bool PostgresType(int32_t lType, int32_t lSize, std::string* pstrSql);
// The zero value of the type as an SQL literal, for the rows already in a
// table when a NOT NULL column is added to it.
std::string ZeroDefault(int32_t lType, bool bPostgres);
} // namespace AdoTypes

// A table described in memory: its name, columns and indexes. The engine
// brings a database's table in line with it: a missing table is created with
// all its columns and indexes, an existing one gains what it lacks, and
// nothing that exists is changed or removed.
#pragma once

#include "database/engine/DbConnection.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct IndexDefinition
{
    QString Name;
    int16_t ColumnCount = 0;         // 0 to 10
    std::array<QString, 10> Columns; // indexed columns in key order
    bool NonClustered = false;       // no clustering counterpart in either engine; kept for callers
    bool Unique = false;             // for the second and later indexes
};

struct TableDefinition
{
    QString Name;
    int16_t FieldCount = 0; // 0 to 100
    bool FirstFieldAutoIncrement = false;
    std::array<QString, 100> FieldNames;
    std::array<int32_t, 100> FieldTypes{}; // ADO data type numbers (AdoTypes)
    std::array<int32_t, 100> FieldSizes{}; // characters for text; 0 = none
    std::array<bool, 100> FieldNullable{};
    int16_t IndexCount = 0; // 0 to 10
    bool FirstIndexPrimaryKey = false;
    bool FirstIndexUnique = false;
    std::array<IndexDefinition, 10> Indexes;
    int16_t StatementCount = 0;         // 0 to 10
    std::array<QString, 10> Statements; // run after the table is in shape
};

// Appends a column; the new FieldCount, or 0 (nothing changed) for an empty
// name, type 0 or a full record.
int16_t AddFieldDefinition(TableDefinition& def, const QString& strName, int32_t lType, int32_t lSize, bool bNullable);

// Appends an index over the non-empty names of columns, in order (at most ten
// are kept); the new IndexCount, or 0 (nothing changed) for an empty name or
// a full record.
int16_t AddIndexDefinition(TableDefinition& def, const QString& strName, const QStringList& columns);

// Brings the table into line with def, all in one transaction: either every
// missing column and index is added or none is. Results: 0 in shape; -1 no
// connection; -2 no name or no columns; otherwise the error number of the step
// that failed, which is reported ("adding the ... field to ...") unless
// bSilent. A new NOT NULL column added to an existing table takes the zero
// value of its type in the rows already there. The follow-up statements run
// afterwards, each on its own; a failing one is ignored.
int32_t UpdateTableFromDefinition(DbConnection* pConnection, const TableDefinition& def, bool bFile,
                                  bool bSilent = false);

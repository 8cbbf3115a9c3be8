#include "database/engine/TableDefinition.h"

#include "database/engine/AdoTypes.h"
#include "database/engine/DbReport.h"

#include <algorithm>
#include <vector>

namespace {
bool SameName(const std::string& a, const QString& b)
{
    return DbText(a).compare(b, Qt::CaseInsensitive) == 0;
}

bool Contains(const std::vector<std::string>& names, const QString& strName)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, strName); });
}

std::string ColumnList(DbConnection& conn, const IndexDefinition& index)
{
    std::string s;
    for (int i = 0; i < index.ColumnCount && i < int(index.Columns.size()); ++i) {
        if (!s.empty())
            s += ", ";
        s += conn.QuoteIdentifier(DbUtf8(index.Columns[i]));
    }
    return s;
}

// Ends the transaction on a failure and reports it; the failing step's number.
int32_t Fail(DbConnection& conn, const QString& strContext, const DbError& err, bool bSilent)
{
    DbError ignored;
    conn.Execute("ROLLBACK", {}, nullptr, ignored);
    DbReportError(strContext, err, bSilent);
    return err.Number != 0 ? err.Number : DbErrorNumbers::Generic;
}
} // namespace

int16_t AddFieldDefinition(TableDefinition& def, const QString& strName, int32_t lType, int32_t lSize, bool bNullable)
{
    if (strName.isEmpty() || lType == 0 || def.FieldCount < 0 || def.FieldCount >= int16_t(def.FieldNames.size()))
        return 0;
    const int i = def.FieldCount;
    def.FieldNames[i] = strName;
    def.FieldTypes[i] = lType;
    def.FieldSizes[i] = lSize;
    def.FieldNullable[i] = bNullable;
    return ++def.FieldCount;
}

int16_t AddIndexDefinition(TableDefinition& def, const QString& strName, const QStringList& columns)
{
    if (strName.isEmpty() || def.IndexCount < 0 || def.IndexCount >= int16_t(def.Indexes.size()))
        return 0;
    IndexDefinition index;
    index.Name = strName;
    for (const QString& strColumn : columns) {
        if (strColumn.isEmpty())
            continue;
        if (index.ColumnCount >= int16_t(index.Columns.size()))
            break; // an index holds ten columns; the rest are dropped
        index.Columns[index.ColumnCount++] = strColumn;
    }
    def.Indexes[def.IndexCount] = index;
    return ++def.IndexCount;
}

int32_t UpdateTableFromDefinition(DbConnection* pConnection, const TableDefinition& def, bool bFile, bool bSilent)
{
    if (!pConnection)
        return -1;
    if (def.Name.isEmpty() || def.FieldCount <= 0)
        return -2;
    DbConnection& conn = *pConnection;
    DbError err;
    const QString strTableName = def.Name;

    // A file's write lock is taken at once (waiting as long as the engine's
    // busy wait allows), so a second program validating the same new file
    // waits for the first and then finds its tables made, instead of reading
    // an empty schema and failing when it tries to write.
    if (!conn.Execute(conn.IsFile() ? "BEGIN IMMEDIATE" : "BEGIN", {}, nullptr, err))
        return Fail(conn, QStringLiteral("starting the changes to the ") + strTableName + QStringLiteral(" Table"), err,
                    bSilent);

    std::string strActual;
    if (!conn.FindTable(DbUtf8(def.Name), &strActual, err))
        return Fail(conn, QStringLiteral("creating the ") + strTableName + QStringLiteral(" Table"), err, bSilent);
    const bool bNew = strActual.empty();
    const std::string strTable = bNew ? DbUtf8(def.Name) : strActual;
    const std::string strQuotedTable = conn.QuoteIdentifier(strTable);

    std::vector<DbColumnInfo> existingColumns;
    std::vector<std::string> existingColumnNames, existingIndexes;
    bool bHasPrimaryKey = false;
    if (!bNew) {
        if (!conn.ListColumns(strTable, &existingColumns, err) || !conn.ListIndexes(strTable, &existingIndexes, err) ||
            !conn.HasPrimaryKey(strTable, &bHasPrimaryKey, err))
            return Fail(conn, QStringLiteral("creating the ") + strTableName + QStringLiteral(" Table"), err, bSilent);
        for (const auto& c : existingColumns)
            existingColumnNames.push_back(c.Name);
    }

    // Columns: collected for a new table, added one by one to an existing one.
    std::vector<std::string> columnSql;
    for (int i = 0; i < def.FieldCount && i < int(def.FieldNames.size()); ++i) {
        const QString& strColumn = def.FieldNames[i];
        if (!bNew && Contains(existingColumnNames, strColumn))
            continue; // an existing column is never compared or changed
        const QString strContext =
            QStringLiteral("adding the ") + strColumn + QStringLiteral(" field to ") + strTableName;
        std::string strType;
        if (!conn.ColumnTypeSql(def.FieldTypes[i], def.FieldSizes[i], &strType)) {
            DbFail(err, DbErrorKind::Failed, DbErrorNumbers::Generic,
                   "the column type " + std::to_string(def.FieldTypes[i]) + " is not known");
            return Fail(conn, strContext, err, bSilent);
        }
        const bool bAutoIncrement = i == 0 && def.FirstFieldAutoIncrement;
        // Booleans are never null after the first column; the first column is
        // nullable exactly when defined so.
        const bool bNotNull = !def.FieldNullable[i] || (i > 0 && def.FieldTypes[i] == AdoTypes::Boolean);
        std::string strSql = conn.QuoteIdentifier(DbUtf8(strColumn)) + " ";
        if (bAutoIncrement) {
            strSql += conn.AutoIncrementSql(strType);
            if (conn.IsFile())
                bHasPrimaryKey = true; // the engine's auto-increment column is the key
        } else {
            strSql += strType;
            if (bNotNull)
                strSql += " NOT NULL";
            if (bNotNull && !bNew)
                strSql += " DEFAULT " + conn.ZeroDefaultSql(def.FieldTypes[i]);
        }
        if (bNew) {
            columnSql.push_back(strSql);
        } else if (!conn.Execute("ALTER TABLE " + strQuotedTable + " ADD COLUMN " + strSql, {}, nullptr, err)) {
            return Fail(conn, strContext, err, bSilent);
        }
    }

    // Indexes: a primary key belongs to the table; the others are made after it.
    std::string strPrimaryKey;
    std::vector<std::pair<QString, std::string>> indexSql;
    for (int k = 0; k < def.IndexCount && k < int(def.Indexes.size()); ++k) {
        const IndexDefinition& index = def.Indexes[k];
        if (!bNew && Contains(existingIndexes, index.Name))
            continue;
        const QString strContext = QStringLiteral("adding the index ") + index.Name + QStringLiteral(" to the ") +
            strTableName + QStringLiteral(" table");
        const std::string strQuotedIndex = conn.QuoteIdentifier(DbUtf8(index.Name));
        const std::string strColumns = ColumnList(conn, index);
        if (k == 0 && def.FirstIndexPrimaryKey) {
            if (bHasPrimaryKey)
                continue; // the table has its key already (in a file it goes by the engine's own name)
            const std::string strConstraint = "CONSTRAINT " + strQuotedIndex + " PRIMARY KEY (" + strColumns + ")";
            if (bNew) {
                strPrimaryKey = strConstraint;
            } else if (conn.IsFile()) {
                DbFail(err, DbErrorKind::Failed, DbErrorNumbers::Generic,
                       "a primary key cannot be added to an existing table of a database file");
                return Fail(conn, strContext, err, bSilent);
            } else {
                indexSql.emplace_back(strContext, "ALTER TABLE " + strQuotedTable + " ADD " + strConstraint);
            }
            continue;
        }
        const bool bUnique = k == 0 ? def.FirstIndexUnique : index.Unique;
        indexSql.emplace_back(strContext,
                              std::string("CREATE ") + (bUnique ? "UNIQUE " : "") + "INDEX " + strQuotedIndex + " ON " +
                                  strQuotedTable + " (" + strColumns + ")");
    }

    if (bNew) {
        std::string strCreate = "CREATE TABLE " + strQuotedTable + " (";
        for (size_t i = 0; i < columnSql.size(); ++i)
            strCreate += (i ? ", " : "") + columnSql[i];
        if (!strPrimaryKey.empty())
            strCreate += ", " + strPrimaryKey;
        strCreate += ")";
        if (!conn.Execute(strCreate, {}, nullptr, err))
            return Fail(conn, QStringLiteral("adding the table ") + strTableName + QStringLiteral(" to the Database"),
                        err, bSilent);
    }
    for (const auto& [strContext, strSql] : indexSql) {
        if (!conn.Execute(strSql, {}, nullptr, err))
            return Fail(conn, strContext, err, bSilent);
    }
    if (!conn.Execute("COMMIT", {}, nullptr, err))
        return Fail(conn, QStringLiteral("adding the table ") + strTableName + QStringLiteral(" to the Database"), err,
                    bSilent);

    // Follow-up statements are the defining code's own SQL; each runs alone and
    // a failing one is passed over silently.
    for (int s = 0; s < def.StatementCount && s < int(def.Statements.size()); ++s) {
        if (!def.Statements[s].isEmpty())
            conn.Execute(DbUtf8(def.Statements[s]), {}, nullptr, err);
    }
    return 0;
}

#include "database/engine/SqliteConnection.h"

#include "database/engine/AdoTypes.h"
#include "database/engine/QdbFile.h"

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cstdio>
#include <sqlite3.h>

namespace {
// How long a statement waits for the engine's own lock held by a writer.
constexpr int kBusyTimeoutMs = 2000;
// How long an open waits for a compaction in progress to let go of the file.
constexpr int kLockWaitMs = 2000;

DbErrorKind KindOf(int lCode)
{
    // Extended result codes keep the primary code in their low byte, so each extended variant maps
    // like its primary.
    switch (lCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DbErrorKind::Busy;
    case SQLITE_CORRUPT: return DbErrorKind::Corrupt;
    case SQLITE_NOTADB: return DbErrorKind::Foreign;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return DbErrorKind::CannotOpen;
    default: return DbErrorKind::Failed;
    }
}

// "%.17g" prints enough digits for the text to read back as the same double, e.g. 0.1 as
// "0.10000000000000001".
std::string FormatDouble(double d)
{
    char sz[40];
    std::snprintf(sz, sizeof(sz), "%.17g", d); // the C locale's "." whatever the region
    return sz;
}
} // namespace

void SqliteConnection::SetError(sqlite3* db, int lCode, DbError& err)
{
    err.Kind = KindOf(lCode);
    // With a handle the extended code and its message are kept; without one only the given code
    // and its generic text.
    err.Number = db ? sqlite3_extended_errcode(db) : lCode;
    err.Description = db ? sqlite3_errmsg(db) : sqlite3_errstr(lCode);
}

SqliteConnection::~SqliteConnection()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const QString& strPath, OpenMode mode, DbError& err)
{
    err.Clear();
    std::unique_ptr<SqliteConnection> conn(new SqliteConnection);
    uint32_t lAppId = 0;
    const QdbFile::HeaderKind header = QdbFile::ReadHeader(strPath, &lAppId);

    if (mode == OpenMode::Existing) {
        // An empty file is refused too, so the engine never turns a zero-length file into a new
        // database here.
        if (header == QdbFile::HeaderKind::Missing || header == QdbFile::HeaderKind::Empty) {
            DbFail(err, DbErrorKind::NotFound, SQLITE_CANTOPEN, "the database file does not exist");
            return nullptr;
        }
        // An application id of 0, a file never stamped, is still accepted; any other id must be
        // this system's.
        if (header == QdbFile::HeaderKind::NotSqlite || (lAppId != 0 && lAppId != QdbFile::ApplicationId)) {
            DbFail(err, DbErrorKind::Foreign, SQLITE_NOTADB, "the file is not a database of this system");
            return nullptr;
        }
        bool bBusy = false;
        // The shared lock is taken before the engine opens the file; bBusy tells a lock held
        // elsewhere from a file that could not be locked at all.
        if (!conn->m_lock.Acquire(strPath, DbFileLock::Mode::Shared, kLockWaitMs, &bBusy)) {
            if (bBusy)
                DbFail(err, DbErrorKind::Busy, SQLITE_BUSY, "the database is being compacted by another program");
            else
                DbFail(err, DbErrorKind::CannotOpen, SQLITE_CANTOPEN, "the database file cannot be read");
            return nullptr;
        }
    }

    // Without SQLITE_OPEN_CREATE a missing file fails; NOFOLLOW refuses a symbolic link as the
    // path, and EXRESCODE gives extended codes from the open itself.
    const int lFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE |
        (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(strPath).constData(), &conn->m_db, lFlags, nullptr);
    // Even on failure m_db may hold a handle, which SetError reads for its message and the
    // destructor closes.
    if (rc != SQLITE_OK) {
        SetError(conn->m_db, rc, err);
        return nullptr;
    }
    sqlite3_busy_timeout(conn->m_db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(conn->m_db, 1);

    if (mode == OpenMode::Create) {
        // Setting the application id writes the first page, so the new file is
        // a complete database from here on.
        const std::string strSql = "PRAGMA application_id = " + std::to_string(int32_t(QdbFile::ApplicationId));
        rc = sqlite3_exec(conn->m_db, strSql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            SetError(conn->m_db, rc, err);
            return nullptr;
        }
        // A new file is locked only after its first page is written, and here a busy lock is not
        // told apart.
        if (!conn->m_lock.Acquire(strPath, DbFileLock::Mode::Shared, kLockWaitMs)) {
            DbFail(err, DbErrorKind::CannotOpen, SQLITE_CANTOPEN, "the new database file cannot be locked");
            return nullptr;
        }
    }

    // The open itself is lazy: reading the schema makes a damaged or foreign
    // file show now rather than at the first query.
    rc = sqlite3_exec(conn->m_db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    // Any error here, such as a file that is not a database, fails the whole open with that code's
    // kind.
    if (rc != SQLITE_OK) {
        SetError(conn->m_db, rc, err);
        return nullptr;
    }
    return conn;
}

bool SqliteConnection::Execute(const std::string& strSql, const std::vector<DbValue>& params, DbResult* pResult,
                               DbError& err)
{
    err.Clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, strSql.c_str(), int(strSql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        SetError(m_db, rc, err);
        return false;
    }
    // Parameters are numbered from 1, and binding stops at the first failure, whose code is
    // reported.
    for (size_t i = 0; i < params.size() && rc == SQLITE_OK; ++i) {
        const int n = int(i) + 1;
        const DbValue& v = params[i];
        if (std::holds_alternative<int64_t>(v))
            rc = sqlite3_bind_int64(stmt, n, std::get<int64_t>(v));
        else if (std::holds_alternative<double>(v))
            rc = sqlite3_bind_double(stmt, n, std::get<double>(v));
        else if (std::holds_alternative<std::string>(v)) {
            const std::string& s = std::get<std::string>(v);
            rc = sqlite3_bind_text(stmt, n, s.data(), int(s.size()), SQLITE_TRANSIENT);
        } else
            rc = sqlite3_bind_null(stmt, n);
    }
    if (rc != SQLITE_OK) {
        SetError(m_db, rc, err);
        sqlite3_finalize(stmt);
        return false;
    }
    if (pResult) {
        *pResult = DbResult();
        // Column names are taken before stepping, so a statement that returns no rows still
        // reports its columns.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            pResult->Columns.emplace_back(sqlite3_column_name(stmt, c));
    }
    // Without pResult every row is still stepped through, so the statement runs to completion
    // before finalizing.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!pResult)
            continue;
        std::vector<std::optional<std::string>> row;
        const int lCount = sqlite3_column_count(stmt);
        for (int c = 0; c < lCount; ++c) {
            const int lType = sqlite3_column_type(stmt, c);
            if (lType == SQLITE_NULL)
                row.emplace_back(std::nullopt);
            else if (lType == SQLITE_FLOAT)
                row.emplace_back(FormatDouble(sqlite3_column_double(stmt, c)));
            else {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(std::string(p ? p : "", size_t(sqlite3_column_bytes(stmt, c))));
            }
        }
        pResult->Rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        SetError(m_db, rc, err);
        sqlite3_finalize(stmt);
        return false;
    }
    // The count is that of the most recent INSERT, UPDATE or DELETE completed on this connection.
    if (pResult)
        pResult->Changes = sqlite3_changes64(m_db);
    sqlite3_finalize(stmt);
    return true;
}

std::string SqliteConnection::QuoteIdentifier(const std::string& strName) const
{
    // The engine's own %w conversion doubles every embedded quote.
    char* p = sqlite3_mprintf("\"%w\"", strName.c_str());
    std::string s = p ? p : "\"\"";
    sqlite3_free(p);
    return s;
}

std::string SqliteConnection::Param(int n) const
{
    // Example: Param(1) gives "?1"; numbered placeholders let one value serve twice, as ?1 does in
    // FindTable.
    return "?" + std::to_string(n);
}

std::string SqliteConnection::EngineVersion() const
{
    return sqlite3_libversion();
}

bool SqliteConnection::FindTable(const std::string& strName, std::string* pstrActual, DbError& err)
{
    DbResult res;
    // Matches without case among tables, the exact spelling first; not found gives an empty name
    // and still true.
    if (!Execute("SELECT name FROM sqlite_schema WHERE type = 'table' AND lower(name) = lower(?1) "
                 "ORDER BY name = ?1 DESC LIMIT 1",
                 {strName}, &res, err))
        return false;
    if (pstrActual)
        *pstrActual = res.Rows.empty() ? std::string() : res.Rows[0][0].value_or("");
    return true;
}

bool SqliteConnection::ListColumns(const std::string& strTable, std::vector<DbColumnInfo>* pColumns, DbError& err)
{
    DbResult res;
    if (!Execute("SELECT name, type, pk FROM pragma_table_info(?1)", {strTable}, &res, err))
        return false;
    pColumns->clear();
    for (const auto& row : res.Rows) {
        DbColumnInfo info;
        info.Name = row[0].value_or("");
        // The declared type keeps the size the column was defined with: "VARCHAR(200)".
        const std::string strType = row[1].value_or("");
        // Example: "DECIMAL(10,2)" gives 10, as from_chars stops at the comma; "TEXT" leaves Size
        // as it was, and unreadable digits give 0.
        const auto open = strType.find('('), close = strType.find(')');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            int32_t lSize = 0;
            std::from_chars(strType.data() + open + 1, strType.data() + close, lSize);
            info.Size = lSize;
        }
        // pk is the column's position in the primary key, 0 for columns outside it.
        info.PrimaryKey = row[2].value_or("0") != "0";
        pColumns->push_back(info);
    }
    return true;
}

bool SqliteConnection::ListIndexes(const std::string& strTable, std::vector<std::string>* pIndexes, DbError& err)
{
    DbResult res;
    if (!Execute("SELECT name FROM pragma_index_list(?1)", {strTable}, &res, err))
        return false;
    pIndexes->clear();
    for (const auto& row : res.Rows)
        pIndexes->push_back(row[0].value_or(""));
    return true;
}

bool SqliteConnection::HasPrimaryKey(const std::string& strTable, bool* pbHas, DbError& err)
{
    std::vector<DbColumnInfo> columns;
    // The key is found through the pk flag that ListColumns fills, at the cost of a full column
    // listing.
    if (!ListColumns(strTable, &columns, err))
        return false;
    *pbHas = false;
    for (const auto& c : columns)
        *pbHas = *pbHas || c.PrimaryKey;
    return true;
}

bool SqliteConnection::ColumnTypeSql(int32_t lAdoType, int32_t lSize, std::string* pstrSql) const
{
    return AdoTypes::SqliteType(lAdoType, lSize, pstrSql);
}

// The given type is ignored; the whole column definition, key included, is returned.
std::string SqliteConnection::AutoIncrementSql(const std::string&) const
{
    // Only an INTEGER PRIMARY KEY column counts up by itself in this engine.
    return "INTEGER PRIMARY KEY AUTOINCREMENT";
}

std::string SqliteConnection::ZeroDefaultSql(int32_t lAdoType) const
{
    return AdoTypes::ZeroDefault(lAdoType, false);
}

std::string SqliteConnection::FirstRowCondition(const std::string& strQuotedTable) const
{
    // Picks the row with the lowest rowid, not whichever row a scan returns first.
    return "rowid = (SELECT min(rowid) FROM " + strQuotedTable + ")";
}

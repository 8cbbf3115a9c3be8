/*
 * Carries out the engine's operations against a PostgreSQL server over one libpq connection. Open
 * connects from keyword pairs, and on failure ConnectReason cuts and masks libpq's message before
 * it reaches the DbError. Execute sends each statement with its parameters as text, maps failures
 * to a DbErrorKind by SQLSTATE, and copies results into a DbResult as strings. The catalog
 * questions all go through Execute and look only in the current schema.
 */
#include "database/engine/PgConnection.h"

#include "database/engine/AdoTypes.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace {
// libpq writes notices to stderr unless told otherwise; nothing here prints.
void IgnoreNotice(void*, const char*) { }

// Only trailing newlines and spaces are removed; a null pointer gives an empty string.
std::string Trimmed(const char* sz)
{
    std::string s = sz ? sz : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// libpq's connection failures begin with the server's address or socket
// ('connection to server on socket "..." failed: '); only the reason after
// it is kept. The reason itself can still quote a setting (a host name that
// did not resolve, a bad port value, the user the server refused): every
// quoted part is shown as "*", and the password wherever it appears, so no
// part of the connection settings reaches a message.
std::string ConnectReason(pg_conn* conn, const PgKeywords& keywords)
{
    std::string s = Trimmed(conn ? PQerrorMessage(conn) : "out of memory");
    // The last "failed: " wins, and the 8 skipped characters are that marker itself; a message
    // without it is kept whole.
    const auto pos = s.rfind("failed: ");
    if (pos != std::string::npos)
        s = s.substr(pos + 8);
    std::string strMasked;
    bool bQuoted = false;
    // Everything between a pair of double quotes is dropped and a "*" put before the closing
    // quote, so 'a "b c" d' becomes 'a "*" d'; an unclosed quote is closed the same way.
    for (const char c : s) {
        if (c == '"') {
            strMasked += bQuoted ? "*\"" : "\"";
            bQuoted = !bQuoted;
        } else if (!bQuoted) {
            strMasked += c;
        }
    }
    if (bQuoted)
        strMasked += "*\"";
    for (const auto& [strKey, strValue] : keywords) {
        if (strKey != "password" || strValue.empty())
            continue;
        // Each occurrence of a nonempty password is replaced by "*", the search resuming one past
        // the replacement.
        for (auto at = strMasked.find(strValue); at != std::string::npos; at = strMasked.find(strValue, at + 1))
            strMasked.replace(at, strValue.size(), "*");
    }
    // A message that was empty, or empty after the marker, gets a fixed text instead.
    if (strMasked.empty())
        strMasked = "the server cannot be reached";
    return strMasked;
}

DbErrorKind KindOfState(const std::string& strState)
{
    // The "08" and "28" classes match by prefix (rfind at position 0), the other states exactly;
    // any unlisted state is Failed.
    if (strState.rfind("08", 0) == 0 || strState.rfind("28", 0) == 0 || strState == "57P01")
        return DbErrorKind::Unreachable;
    if (strState == "3D000")
        return DbErrorKind::NotFound;
    if (strState == "55006" || strState == "40P01" || strState == "55P03")
        return DbErrorKind::Busy;
    if (strState == "XX001" || strState == "XX002")
        return DbErrorKind::Corrupt;
    return DbErrorKind::Failed;
}
} // namespace

// Example: "08001" is 8 x 36^3 + 1 = 373249; letters count 10 to 35, so "42P04" gives 6844180.
// Five characters never exceed 36^5 - 1, which fits in int32_t.
int32_t PgConnection::SqlStateNumber(const char* szState)
{
    if (!szState || !*szState)
        return 0;
    return int32_t(std::strtol(szState, nullptr, 36));
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

std::unique_ptr<PgConnection> PgConnection::Open(const PgKeywords& keywords, DbError& err)
{
    err.Clear();
    // The arrays point into the keyword strings, which outlive the call; libpq expects both ended
    // by a null entry.
    std::vector<const char*> vKeys, vValues;
    for (const auto& [k, v] : keywords) {
        vKeys.push_back(k.c_str());
        vValues.push_back(v.c_str());
    }
    vKeys.push_back(nullptr);
    vValues.push_back(nullptr);
    std::unique_ptr<PgConnection> conn(new PgConnection);
    // expand_dbname 0: the database name is a name, never read as settings.
    conn->m_conn = PQconnectdbParams(vKeys.data(), vValues.data(), 0);
    // m_conn is stored even on failure, so the destructor calls PQfinish on it when conn is
    // dropped.
    if (!conn->m_conn || PQstatus(conn->m_conn) != CONNECTION_OK) {
        DbFail(err, DbErrorKind::Unreachable, SqlStateNumber("08006"), ConnectReason(conn->m_conn, keywords));
        return nullptr;
    }
    PQsetNoticeProcessor(conn->m_conn, IgnoreNotice, nullptr);
    return conn;
}

bool PgConnection::Execute(const std::string& strSql, const std::vector<DbValue>& params, DbResult* pResult,
                           DbError& err)
{
    err.Clear();
    // vText is sized once and never resized, so the c_str pointers kept in vValues stay valid
    // until PQexecParams has read them.
    std::vector<std::string> vText(params.size());
    std::vector<const char*> vValues(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const DbValue& v = params[i];
        if (std::holds_alternative<std::monostate>(v)) {
            vValues[i] = nullptr;
            continue;
        }
        if (std::holds_alternative<int64_t>(v))
            vText[i] = std::to_string(std::get<int64_t>(v));
        else if (std::holds_alternative<double>(v)) {
            char sz[40];
            // Doubles go with nine significant digits, e.g. 0.25 as "0.25".
            std::snprintf(sz, sizeof(sz), "%.9g", std::get<double>(v));
            vText[i] = sz;
        } else
            vText[i] = std::get<std::string>(v);
        vValues[i] = vText[i].c_str();
    }
    // Parameter types are left to the server to infer, values go as text, and the result comes
    // back in text form.
    PGresult* res = PQexecParams(m_conn, strSql.c_str(), int(params.size()), nullptr,
                                 vValues.empty() ? nullptr : vValues.data(), nullptr, nullptr, 0);
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string strState = res ? Trimmed(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : "";
        // A lost connection overrides the SQLSTATE mapping, so it always reads as Unreachable.
        err.Kind = PQstatus(m_conn) != CONNECTION_OK ? DbErrorKind::Unreachable : KindOfState(strState);
        err.Number = SqlStateNumber(strState.empty() ? "XX000" : strState.c_str());
        // The server's primary message is preferred, falling back to the connection's message when
        // there is no result or the field is empty.
        err.Description = Trimmed(res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(m_conn));
        if (err.Description.empty())
            err.Description = Trimmed(PQerrorMessage(m_conn));
        PQclear(res);
        return false;
    }
    if (pResult) {
        *pResult = DbResult();
        // Every value, numbers included, is copied as the server's text with its PQgetlength
        // length; NULL cells become nullopt.
        const int lCols = PQnfields(res), lRows = PQntuples(res);
        for (int c = 0; c < lCols; ++c)
            pResult->Columns.emplace_back(PQfname(res, c));
        for (int r = 0; r < lRows; ++r) {
            std::vector<std::optional<std::string>> row;
            for (int c = 0; c < lCols; ++c) {
                if (PQgetisnull(res, r, c))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(std::string(PQgetvalue(res, r, c), size_t(PQgetlength(res, r, c))));
            }
            pResult->Rows.push_back(std::move(row));
        }
        const char* szTuples = PQcmdTuples(res);
        // PQcmdTuples gives an empty string for commands that report no row count, read here as 0
        // changes.
        pResult->Changes = (szTuples && *szTuples) ? std::strtoll(szTuples, nullptr, 10) : 0;
    }
    PQclear(res);
    return true;
}

std::string PgConnection::QuoteIdentifier(const std::string& strName) const
{
    // On success the name comes back double-quoted with inner quotes doubled, e.g. a"b becomes
    // "a""b".
    char* p = PQescapeIdentifier(m_conn, strName.data(), strName.size());
    if (!p)
        return "\"\""; // only on an encoding error or out of memory; matches nothing
    std::string s(p);
    PQfreemem(p);
    return s;
}

std::string PgConnection::Param(int n) const
{
    // Example: Param(2) gives "$2", the placeholder form PQexecParams numbers from 1.
    return "$" + std::to_string(n);
}

bool PgConnection::FindTable(const std::string& strName, std::string* pstrActual, DbError& err)
{
    DbResult res;
    // Matches without case among ordinary and partitioned tables of the current schema, an
    // exact-case match sorting first; not found gives an empty name and still true.
    if (!Execute("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() "
                 "AND lower(c.relname) = lower($1) ORDER BY c.relname = $1 DESC LIMIT 1",
                 {strName}, &res, err))
        return false;
    if (pstrActual)
        *pstrActual = res.Rows.empty() ? std::string() : res.Rows[0][0].value_or("");
    return true;
}

bool PgConnection::ListColumns(const std::string& strTable, std::vector<DbColumnInfo>* pColumns, DbError& err)
{
    DbResult res;
    if (!Execute("SELECT column_name, character_maximum_length FROM information_schema.columns "
                 "WHERE table_schema = current_schema() AND table_name = $1 ORDER BY ordinal_position",
                 {strTable}, &res, err))
        return false;
    pColumns->clear();
    for (const auto& row : res.Rows) {
        DbColumnInfo info;
        info.Name = row[0].value_or("");
        // A null maximum length, as for non-character types, gives Size 0; PrimaryKey is not set
        // here.
        info.Size = row[1] ? int32_t(std::strtol(row[1]->c_str(), nullptr, 10)) : 0;
        pColumns->push_back(info);
    }
    return true;
}

bool PgConnection::ListIndexes(const std::string& strTable, std::vector<std::string>* pIndexes, DbError& err)
{
    DbResult res;
    if (!Execute("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename = $1", {strTable},
                 &res, err))
        return false;
    pIndexes->clear();
    for (const auto& row : res.Rows)
        pIndexes->push_back(row[0].value_or(""));
    return true;
}

bool PgConnection::HasPrimaryKey(const std::string& strTable, bool* pbHas, DbError& err)
{
    DbResult res;
    if (!Execute("SELECT 1 FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                 "JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "WHERE i.indisprimary AND n.nspname = current_schema() AND c.relname = $1",
                 {strTable}, &res, err))
        return false;
    *pbHas = !res.Rows.empty();
    return true;
}

bool PgConnection::ColumnTypeSql(int32_t lAdoType, int32_t lSize, std::string* pstrSql) const
{
    return AdoTypes::PostgresType(lAdoType, lSize, pstrSql);
}

std::string PgConnection::AutoIncrementSql(const std::string& strTypeSql) const
{
    // The given type is kept and the column becomes an identity column that still accepts explicit
    // values.
    return strTypeSql + " GENERATED BY DEFAULT AS IDENTITY";
}

std::string PgConnection::ZeroDefaultSql(int32_t lAdoType) const
{
    return AdoTypes::ZeroDefault(lAdoType, true);
}

std::string PgConnection::FirstRowCondition(const std::string& strQuotedTable) const
{
    // The subquery takes whichever row its scan returns first, with no ordering.
    return "ctid = (SELECT ctid FROM " + strQuotedTable + " LIMIT 1)";
}

/*
 * Implements the server backend on top of PgConnection. The constructor parses the caller's string
 * once, keeping every keyword that has a value except "dbname", and marks the backend valid only
 * if parsing succeeded. Keywords builds each connection's settings from those pairs, so every
 * operation opens its own short-lived connection. Exists, Create and ListDatabases reach a catalog
 * database through OpenCatalog, while Open reaches the named database. An unreadable string makes
 * OpenCatalog and Open fail as Unreachable before any connection is tried.
 */
#include "database/engine/PgBackend.h"

#include <libpq-fe.h>

namespace {
// Seconds a connection attempt may take when the caller's string sets none.
const char* const kDefaultConnectTimeout = "10";
} // namespace

PgBackend::PgBackend(const QString& strConnect)
{
    char* szError = nullptr;
    // The parser's error text is freed unread, and a null result leaves m_bValid false.
    PQconninfoOption* options = PQconninfoParse(strConnect.toUtf8().constData(), &szError);
    if (szError)
        PQfreemem(szError); // its text may quote the string: never shown
    if (!options)
        return;
    // Only keywords the caller actually set carry a value; the rest of libpq's option table is
    // skipped.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const std::string strKey = o->keyword;
        if (strKey == "dbname")
            m_strCallerDb = o->val;
        else
            m_keywords.emplace_back(strKey, o->val);
    }
    PQconninfoFree(options);
    m_bValid = true;
}

PgKeywords PgBackend::Keywords(const std::string& strDatabase) const
{
    PgKeywords keywords = m_keywords;
    bool bTimeout = false, bAppName = false;
    // A default timeout and a fallback application name are added only when the caller set none of
    // their own.
    for (const auto& kv : keywords) {
        bTimeout = bTimeout || kv.first == "connect_timeout";
        bAppName = bAppName || kv.first == "application_name";
    }
    if (!bTimeout)
        keywords.emplace_back("connect_timeout", kDefaultConnectTimeout);
    if (!bAppName)
        keywords.emplace_back("fallback_application_name", "qdDb1");
    keywords.emplace_back("client_encoding", "UTF8");
    // Example: Keywords("sales") ends with dbname=sales; Keywords("") gives the caller's dbname
    // when the string named one, else "postgres".
    const std::string strDb =
        !strDatabase.empty() ? strDatabase : (!m_strCallerDb.empty() ? m_strCallerDb : std::string("postgres"));
    keywords.emplace_back("dbname", strDb);
    return keywords;
}

std::unique_ptr<PgConnection> PgBackend::OpenCatalog(DbError& err) const
{
    if (!m_bValid) {
        DbFail(err, DbErrorKind::Unreachable, PgConnection::SqlStateNumber("08001"),
               "the connection settings cannot be read");
        return nullptr;
    }
    return PgConnection::Open(Keywords(std::string()), err);
}

bool PgBackend::Exists(const QString& strName, bool* pbExists, DbError& err)
{
    *pbExists = false;
    auto conn = OpenCatalog(err);
    if (!conn)
        return false;
    DbResult res;
    if (!conn->Execute("SELECT 1 FROM pg_database WHERE datname = $1", {strName.toStdString()}, &res, err)) {
        // Any failure of the query, whatever its SQLSTATE, is reported as the catalog being
        // unreachable.
        err.Kind = DbErrorKind::Unreachable; // the catalog could not answer
        return false;
    }
    *pbExists = !res.Rows.empty();
    return true;
}

bool PgBackend::Create(const QString& strName, DbError& err)
{
    const std::string strUtf8 = strName.toStdString();
    // The limit counts UTF-8 bytes, not characters, and is checked before any connection is made.
    if (strUtf8.empty() || strUtf8.size() > size_t(MaxNameBytes))
        return DbFail(err, DbErrorKind::Failed, PgConnection::SqlStateNumber("42622"),
                      "the name is empty or longer than the server allows (63 bytes)");
    auto conn = OpenCatalog(err);
    if (!conn)
        return false;
    if (conn->Execute("CREATE DATABASE " + conn->QuoteIdentifier(strUtf8), {}, nullptr, err))
        return true;
    // Made by someone else in the meantime: it exists, which is what was wanted.
    if (err.Number == PgConnection::SqlStateNumber("42P04")) {
        err.Clear();
        return true;
    }
    return false;
}

std::unique_ptr<DbConnection> PgBackend::Open(const QString& strName, DbError& err)
{
    if (!m_bValid) {
        DbFail(err, DbErrorKind::Unreachable, PgConnection::SqlStateNumber("08001"),
               "the connection settings cannot be read");
        return nullptr;
    }
    if (strName.isEmpty()) {
        DbFail(err, DbErrorKind::NotFound, PgConnection::SqlStateNumber("3D000"), "no database name");
        return nullptr;
    }
    return PgConnection::Open(Keywords(strName.toStdString()), err);
}

bool PgBackend::ListDatabases(const QString&, QStringList* pNames, DbError& err)
{
    pNames->clear();
    auto conn = OpenCatalog(err);
    if (!conn)
        return false;
    DbResult res;
    // The folder argument plays no part here; only databases that accept connections and are not
    // templates are listed, in oid order.
    if (!conn->Execute("SELECT datname FROM pg_database WHERE datallowconn AND NOT datistemplate ORDER BY oid", {},
                       &res, err))
        return false;
    for (const auto& row : res.Rows)
        pNames->append(QString::fromStdString(row[0].value_or("")));
    return true;
}

// Databases on a PostgreSQL server. The caller's connection string is parsed
// into keywords once (PQconninfoParse); a database is reached by setting the
// "dbname" keyword to its name, never by appending text. The string may hold
// a password: it appears in no message or log line.
#pragma once

#include "database/engine/DbBackend.h"
#include "database/engine/PgConnection.h"

class PgBackend : public DbBackend
{
public:
    explicit PgBackend(const QString& strConnect);

    // Longest database name the server keeps (longer ones it would cut).
    static constexpr int MaxNameBytes = 63;

    bool IsFile() const override { return false; }
    bool Exists(const QString& strName, bool* pbExists, DbError& err) override;
    bool Create(const QString& strName, DbError& err) override;
    std::unique_ptr<DbConnection> Open(const QString& strName, DbError& err) override;
    bool ListDatabases(const QString& strFolder, QStringList* pNames, DbError& err) override;

    // The keywords for a connection to strDatabase; an empty name gives the
    // database of the caller's string, else the server's "postgres" database,
    // for questions to the catalog.
    PgKeywords Keywords(const std::string& strDatabase) const;

private:
    std::unique_ptr<PgConnection> OpenCatalog(DbError& err) const;

    bool m_bValid = false;
    PgKeywords m_keywords; // the caller's settings, without "dbname"
    std::string m_strCallerDb;
};

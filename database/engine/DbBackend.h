// The one small interface behind which the two kinds of managed database sit:
// database files (SQLite, "<folder>/<name>.qdb", addressed by full path) and
// databases on a PostgreSQL server (addressed by name, the server given by
// the caller's connection string). The engine module decides what to do; a
// backend only finds, creates, opens and lists.
#pragma once

#include "database/engine/DbConnection.h"

#include <QString>
#include <QStringList>
#include <memory>

class DbBackend
{
public:
    virtual ~DbBackend() = default;

    virtual bool IsFile() const = 0;

    // Whether the database exists: a file longer than 0 bytes, or a row in the
    // server's catalog. False (err set, Unreachable) when that cannot be
    // decided, which is never a reason to create anything.
    virtual bool Exists(const QString& strTarget, bool* pbExists, DbError& err) = 0;

    // Creates an empty database (a stamped file, or a server database).
    virtual bool Create(const QString& strTarget, DbError& err) = 0;

    // Opens an existing database; never creates one.
    virtual std::unique_ptr<DbConnection> Open(const QString& strTarget, DbError& err) = 0;

    // Files: the names (with extension) of the database files in strFolder, in
    // the order the folder gives them. Server: every database that accepts
    // connections, in catalog order (strFolder is not used).
    virtual bool ListDatabases(const QString& strFolder, QStringList* pNames, DbError& err) = 0;
};

// The backend for a connection string: empty means database files.
std::unique_ptr<DbBackend> MakeDbBackend(const QString& strConnect);

/*
 * Maps the backend operations onto database files, with a file path as the database name; Exists
 * counts an empty file as absent.
 */
#include "database/engine/SqliteBackend.h"

#include "database/engine/QdbFile.h"
#include "database/engine/SqliteConnection.h"

#include <QDirIterator>

bool SqliteBackend::Exists(const QString& strPath, bool* pbExists, DbError& err)
{
    err.Clear();
    *pbExists = QdbFile::Length(strPath) > 0;
    return true;
}

bool SqliteBackend::Create(const QString& strPath, DbError& err)
{
    // Creates the file by opening it in Create mode; the returned connection is dropped at once.
    return SqliteConnection::Open(strPath, SqliteConnection::OpenMode::Create, err) != nullptr;
}

std::unique_ptr<DbConnection> SqliteBackend::Open(const QString& strPath, DbError& err)
{
    return SqliteConnection::Open(strPath, SqliteConnection::OpenMode::Existing, err);
}

bool SqliteBackend::ListDatabases(const QString& strFolder, QStringList* pNames, DbError& err)
{
    err.Clear();
    pNames->clear();
    // Unsorted, as the folder gives them; the extension in any case.
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString strName = it.fileName();
        // The name must be longer than the extension, so a file named only ".qdb" is skipped.
        if (QdbFile::HasExtension(strName) && strName.size() > QdbFile::Extension.size())
            pNames->append(strName);
    }
    return true;
}

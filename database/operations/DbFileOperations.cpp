/*
 * Carries out the file side of copying, deleting and renaming a database file, and finds a
 * database name that differs only in case. Copying, deleting and renaming each take the exclusive
 * use lock through DbFileLock before they change anything. Failures go into the caller's optional
 * Failure as a number and a text: ErrnoFailure fills it for system errors and EngineFailure for
 * SQLite errors. Companion files are removed only after the database file itself was deleted or
 * renamed.
 */
#include "database/operations/DbFileOperations.h"

#include "database/engine/DbFileLock.h"
#include "database/engine/QdbFile.h"
#include "database/engine/SqliteConnection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {
// Pages copied per backup step; between steps the progress is told.
constexpr int kPagesPerStep = 4096;
// How long the copy waits for a writer to finish its transaction first.
constexpr int kBusyTimeoutMs = 5000;

// Fills pFailure, when given, with the errno value and its C library text, and always returns
// false so callers can write return ErrnoFailure(...).
bool ErrnoFailure(DbFileOperations::Failure* pFailure, int lErrno)
{
    if (pFailure) {
        pFailure->Number = lErrno;
        pFailure->Description = QString::fromLocal8Bit(std::strerror(lErrno));
    }
    return false;
}

// With a connection, the extended code and message come from it; with db null, rc and its generic
// text are used.
bool EngineFailure(DbFileOperations::Failure* pFailure, sqlite3* db, int rc)
{
    if (pFailure) {
        pFailure->Number = db ? sqlite3_extended_errcode(db) : rc;
        pFailure->Description = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    return false;
}

// Closes the destination connection on every return path, including one that sqlite3_open_v2
// handed back while failing.
struct Handle
{
    sqlite3* db = nullptr;
    ~Handle()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};

// A non-empty rollback journal or write-ahead log beside the file means changes were left
// unfinished there.
bool HasUnfinishedChanges(const QString& strPath)
{
    return QdbFile::Length(strPath + QStringLiteral("-journal")) > 0 ||
        QdbFile::Length(strPath + QStringLiteral("-wal")) > 0;
}

// rename(2) that fails on an existing destination.
int RenameNoReplace(const QString& strFrom, const QString& strTo)
{
    const QByteArray baFrom = QFile::encodeName(strFrom), baTo = QFile::encodeName(strTo);
    if (::renameat2(AT_FDCWD, baFrom.constData(), AT_FDCWD, baTo.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the flag is not supported, so the fallback below is tried; any other
    // error is returned as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second name (which fails on an
    // existing one), then the first name goes.
    if (::link(baFrom.constData(), baTo.constData()) != 0)
        return errno;
    ::unlink(baFrom.constData());
    return 0;
}
} // namespace

bool DbFileOperations::CopyDatabaseFile(const QString& strSource, const QString& strDestination,
                                        const CopyProgress& fnProgress, Failure* pFailure)
{
    DbError err;
    std::unique_ptr<SqliteConnection> src =
        SqliteConnection::Open(strSource, SqliteConnection::OpenMode::Existing, err);
    if (!src) {
        if (pFailure) {
            pFailure->Number = err.Number;
            pFailure->Description = QString::fromStdString(err.Description);
        }
        return false;
    }

    const QByteArray baDest = QFile::encodeName(strDestination);
    // O_EXCL fails with EEXIST on an existing destination and O_NOFOLLOW refuses a symbolic link,
    // so nothing is overwritten; SQLite opens the empty file again below.
    const int fd = ::open(baDest.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return ErrnoFailure(pFailure, errno);
    ::close(fd);
    // From here the new file is ours: it goes again when the copy fails.
    bool bDone = false;
    // Destruction runs in reverse order of declaration, so the connection is closed and the lock
    // released before this removes the unfinished file.
    struct RemoveUnlessDone
    {
        const QString& Path;
        const bool& Done;
        ~RemoveUnlessDone()
        {
            if (!Done)
                QFile::remove(Path);
        }
    } cleanup{strDestination, bDone};

    DbFileLock destLock;
    if (!destLock.Acquire(strDestination, DbFileLock::Mode::Exclusive, 0))
        return ErrnoFailure(pFailure, EBUSY);

    Handle dest;
    // Without SQLITE_OPEN_CREATE only the file made above is opened; SQLite takes a zero-length
    // file as an empty database.
    int rc = sqlite3_open_v2(baDest.constData(), &dest.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK)
        return EngineFailure(pFailure, dest.db, rc);

    // One read transaction over the whole copy: every page comes from the same
    // state of the database, whatever other connections write meanwhile.
    DbResult res;
    // BEGIN alone is deferred; the SELECT actually starts the read transaction, so the backup
    // reads that one snapshot.
    if (!src->Execute("BEGIN", {}, nullptr, err) ||
        !src->Execute("SELECT count(*) FROM sqlite_schema", {}, &res, err)) {
        if (pFailure) {
            pFailure->Number = err.Number;
            pFailure->Description = QString::fromStdString(err.Description);
        }
        return false;
    }
    sqlite3_backup* pBackup = sqlite3_backup_init(dest.db, "main", src->Handle(), "main");
    if (!pBackup)
        return EngineFailure(pFailure, dest.db, sqlite3_errcode(dest.db));
    // Every result other than SQLITE_OK ends the loop; only SQLITE_DONE counts as a finished copy.
    do {
        rc = sqlite3_backup_step(pBackup, kPagesPerStep);
        // Example: 10000 pages with 5904 remaining after the first step gives fnProgress(4096,
        // 10000); the last step gives (10000, 10000).
        if (fnProgress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int64_t lTotal = sqlite3_backup_pagecount(pBackup);
            fnProgress(lTotal - sqlite3_backup_remaining(pBackup), lTotal);
        }
    } while (rc == SQLITE_OK);
    // The backup is finished before the read transaction ends; the COMMIT's result is not looked
    // at.
    sqlite3_backup_finish(pBackup);
    src->Execute("COMMIT", {}, nullptr, err);
    if (rc != SQLITE_DONE)
        return EngineFailure(pFailure, dest.db, rc);
    bDone = true;
    return true;
}

DbFileOperations::DeleteResult DbFileOperations::DeleteDatabaseFile(const QString& strPath, Failure* pFailure)
{
    if (QdbFile::Length(strPath) < 0) {
        // Companions without their database are left-overs of nothing.
        for (const QString& strCompanion : QdbFile::Companions(strPath))
            QFile::remove(strCompanion);
        return DeleteResult::Missing;
    }
    DbFileLock lock;
    bool bBusy = false;
    // bBusy tells a lock held by another program apart from any other failure: the first is InUse
    // with a readable text, the second Failed with errno, or EACCES when errno is zero.
    if (!lock.Acquire(strPath, DbFileLock::Mode::Exclusive, 0, &bBusy)) {
        if (bBusy) {
            ErrnoFailure(pFailure, EBUSY);
            if (pFailure)
                pFailure->Description = QStringLiteral("The database is in use by another program");
            return DeleteResult::InUse;
        }
        ErrnoFailure(pFailure, errno ? errno : EACCES);
        return DeleteResult::Failed;
    }
    // The companions are removed only when this unlink succeeded.
    if (::unlink(QFile::encodeName(strPath).constData()) != 0) {
        ErrnoFailure(pFailure, errno);
        return DeleteResult::Failed;
    }
    for (const QString& strCompanion : QdbFile::Companions(strPath))
        QFile::remove(strCompanion);
    return DeleteResult::Deleted;
}

DbFileOperations::RenameResult DbFileOperations::RenameDatabaseFile(const QString& strFrom, const QString& strTo,
                                                                    Failure* pFailure)
{
    // An existing destination is answered before locking; RenameNoReplace still refuses a file
    // that appears in between.
    if (QdbFile::Length(strTo) >= 0) {
        ErrnoFailure(pFailure, EEXIST);
        return RenameResult::Exists;
    }
    DbFileLock lock;
    bool bBusy = false;
    if (!lock.Acquire(strFrom, DbFileLock::Mode::Exclusive, 0, &bBusy)) {
        ErrnoFailure(pFailure, bBusy ? EBUSY : (errno ? errno : ENOENT));
        if (bBusy && pFailure)
            pFailure->Description = QStringLiteral("The database is in use by another program");
        return bBusy ? RenameResult::InUse : RenameResult::Failed;
    }
    if (HasUnfinishedChanges(strFrom)) {
        if (pFailure) {
            pFailure->Number = EBUSY;
            pFailure->Description = QStringLiteral("The database has unfinished changes of another program");
        }
        return RenameResult::Unfinished;
    }
    const int lResult = RenameNoReplace(strFrom, strTo);
    if (lResult != 0) {
        ErrnoFailure(pFailure, lResult);
        return lResult == EEXIST ? RenameResult::Exists : RenameResult::Failed;
    }
    // Companions are looked up under the old name, which has no database file after the rename.
    for (const QString& strCompanion : QdbFile::Companions(strFrom))
        QFile::remove(strCompanion);
    return RenameResult::Renamed;
}

QString DbFileOperations::OtherCaseName(const QString& strFolder, const QString& strName)
{
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString strFile = it.fileName();
        if (!QdbFile::HasExtension(strFile))
            continue;
        const QString strTitle = strFile.left(strFile.size() - QdbFile::Extension.size());
        // Exact matches are skipped. Example: with Sales.qdb present, "sales" gives "Sales", but
        // "Sales" does not match it; the first match in directory order is returned.
        if (strTitle != strName && strTitle.compare(strName, Qt::CaseInsensitive) == 0)
            return strTitle;
    }
    return QString();
}

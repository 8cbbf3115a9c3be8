/*
 * Compacts one database file: SQLite vacuums it into an empty temporary file in the same folder,
 * the copy is checked, and a hard link plus a rename swap it in so the path always names a whole
 * database. The steps run in a fixed order under the exclusive DbFileLock: header check, lock,
 * confirmation, temporary file, vacuum, journal check, integrity check, settling, backup link,
 * rename, folder sync. Each failure after the header check is reported through ReportProblem or
 * DbReportError (quiet when bSilent), except a declined confirmation. Every exit goes through
 * finish, which logs the reason and outdents.
 */
#include "database/engine/CompactRepairJetFile.h"

#include "database/engine/DbError.h"
#include "database/engine/DbFileLock.h"
#include "database/engine/DbModule.h"
#include "database/engine/DbReport.h"
#include "database/engine/QdbFile.h"
#include "database/engine/SqliteConnection.h"

#include "common/DebugLog.h"
#include "common/GetTempFile.h"
#include "common/ModuleIdentity.h"
#include "common/ProblemReport.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/cqdFileFunctions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kDamaged = QStringLiteral("The database is damaged and could not be repaired");

// Wraps an errno value from the swap steps as a Failed DbError carrying the system's text for it,
// so DbReportError can show it.
DbError ErrnoError(int lErrno)
{
    DbError err;
    err.Kind = DbErrorKind::Failed;
    err.Number = lErrno;
    err.Description = std::strerror(lErrno);
    return err;
}

// Owns one SQLite connection. Close sets the pointer to null, so an explicit Close followed by the
// destructor never closes it twice.
struct SqliteHandle
{
    sqlite3* db = nullptr;
    ~SqliteHandle() { Close(); }
    void Close()
    {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
};

// Writes the compacted copy of strPath into strTemp (an empty file). src
// stays open in the engine's exclusive locking mode, so no program writing
// through the engine directly can change the file until the copy has taken
// its place and src is closed.
bool VacuumInto(const QString& strPath, const QString& strTemp, SqliteHandle& src, DbError& err)
{
    // NOFOLLOW refuses a path that is a symbolic link. EXRESCODE makes rc carry extended result
    // codes.
    int rc = sqlite3_open_v2(QFile::encodeName(strPath).constData(), &src.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK) {
        // Waits up to 2000 ms for another connection's lock before a step gives up with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(src.db, 2000);
        rc = sqlite3_exec(src.db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // VACUUM INTO writes only into a file that is absent or empty, which the caller's freshly
        // created temporary file satisfies. The path is bound as a parameter, so it needs no
        // quoting.
        rc = sqlite3_prepare_v2(src.db, "VACUUM INTO ?1", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray baTemp = QFile::encodeName(strTemp);
            sqlite3_bind_text(stmt, 1, baTemp.constData(), baTemp.size(), SQLITE_TRANSIENT);
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            SqliteConnection::SetError(src.db, rc, err);
        sqlite3_finalize(stmt);
    } else {
        SqliteConnection::SetError(src.db, rc, err);
    }
    return rc == SQLITE_OK;
}

// The copy must pass the engine's full check before it replaces anything.
bool CopyIsSound(const QString& strTemp, QString* pstrProblem)
{
    SqliteHandle copy;
    int rc = sqlite3_open_v2(QFile::encodeName(strTemp).constData(), &copy.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        *pstrProblem = QString::fromUtf8(sqlite3_errmsg(copy.db));
        return false;
    }
    // The check reads every page once: mapped, it reads them without copying.
    sqlite3_exec(copy.db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // integrity_check yields one row per problem found, or a single row "ok". If the prepare
    // fails, rc stays set and the engine's message becomes the only line.
    rc = sqlite3_prepare_v2(copy.db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    QStringList lines;
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    if (rc != SQLITE_OK)
        lines << QString::fromUtf8(sqlite3_errmsg(copy.db));
    sqlite3_finalize(stmt);
    // Only exactly one "ok" line passes. Otherwise the first line becomes the problem shown to the
    // user.
    if (lines == QStringList{QStringLiteral("ok")})
        return true;
    *pstrProblem = lines.value(0);
    return false;
}

// Makes the copy durable and gives it the original's permissions.
void SettleCopy(const QString& strTemp, const QString& strPath)
{
    struct stat st
    { };
    // The database file's mode is read first. If stat fails, the copy keeps the mode it was
    // created with.
    const bool bStat = ::stat(QFile::encodeName(strPath).constData(), &st) == 0;
    int fd = ::open(QFile::encodeName(strTemp).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    // The 07777 mask keeps the permission, set-id and sticky bits and drops the file-type bits of
    // st_mode.
    if (bStat)
        ::fchmod(fd, st.st_mode & 07777);
    ::fsync(fd);
    ::close(fd);
}

// Syncing the folder makes its new directory entries durable: the backup link and the renamed
// copy.
void SyncFolder(const QString& strFolder)
{
    int fd = ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool HasUnfinishedChanges(const QString& strPath)
{
    // A non-empty rollback journal or WAL file beside the database means another program's changes
    // are not all in the main file.
    return QdbFile::Length(strPath + QStringLiteral("-journal")) > 0 ||
        QdbFile::Length(strPath + QStringLiteral("-wal")) > 0;
}
} // namespace

bool CompactRepairJetFile(const QString& strPath, bool bSilent, CompactFileOps* pOps)
{
    EnsureDbIdentity();
    CompactFileOps realOps;
    CompactFileOps& ops = pOps ? *pOps : realOps;
    const QString strTrimmed = strPath.trimmed();
    const QString strReport = QStringLiteral(" Compact/Repairing the database '") + strPath + QStringLiteral("'");
    WriteDebug(QStringLiteral("CompactRepairJetFile: ") + strPath, dbmStandard, qdIndent);
    auto finish = [](bool bResult, const QString& strWhy) {
        WriteDebug(QStringLiteral("Exit: ") + strWhy, dbmStandard, qdOutdent);
        return bResult;
    };

    uint32_t lAppId = 0;
    // Accepts an SQLite header whose application id is either this system's or 0, the value SQLite
    // leaves when none was ever set.
    if (QdbFile::ReadHeader(strPath, &lAppId) != QdbFile::HeaderKind::Sqlite ||
        (lAppId != 0 && lAppId != QdbFile::ApplicationId)) {
        ReportProblem(strReport, QStringLiteral("The file is not a database of this system"), bSilent);
        return finish(false, QStringLiteral("Not a database"));
    }

    // Nobody may have the database open while its file is replaced.
    DbFileLock lock;
    bool bBusy = false;
    // bBusy separates a lock held elsewhere from a file that could not be opened for locking, and
    // chooses the message accordingly.
    if (!lock.Acquire(strPath, DbFileLock::Mode::Exclusive, 0, &bBusy)) {
        ReportProblem(QStringLiteral("Compacting/Repairing the database: ") + strTrimmed,
                      bBusy ? QStringLiteral("The database is in use by another program")
                            : QStringLiteral("The database file cannot be read"),
                      bSilent);
        return finish(false, QStringLiteral("In use"));
    }

    // Asked only once it is known that the compaction can go ahead.
    if (!bSilent) {
        const QString strQuestion =
            QStringLiteral("Warning : The database must be closed on all computers before you can Compact/Repair it!\n"
                           "You should ensure that you have a backup of the database before proceeding\n\n"
                           "Are you sure you want to continue compacting/repairing:\n\n\t") +
            strPath;
        if (Prompter::Current().MessageBox(strQuestion, QStringLiteral("Compact/Repair Database"),
                                           Prompter::Icon::Question,
                                           Prompter::Buttons::YesNoDefaultNo) != Prompter::Answer::Yes)
            return finish(false, QStringLiteral("Cancelled"));
    }

    const QString strFolder = qdFileFunctions.GetFolder(strPath);
    // The temporary file sits in the database's own folder, so link and rename stay on one file
    // system, which both calls require.
    const QString strTemp = GetTempFile(strFolder, QStringLiteral("tmp"));
    if (strTemp.isEmpty()) {
        ReportProblem(QStringLiteral("Compacting/Repairing the database: ") + strTrimmed,
                      QStringLiteral("No temporary file could be made in the database's folder"), bSilent);
        return finish(false, QStringLiteral("No temporary file"));
    }

    DbError err;
    SqliteHandle source;
    if (!VacuumInto(strPath, strTemp, source, err)) {
        QFile::remove(strTemp); // an unfinished copy is of no use to anyone
        // Damage or a foreign file gets the fixed "damaged" message. Any other engine error is
        // reported with its own number and text.
        if (err.Kind == DbErrorKind::Corrupt || err.Kind == DbErrorKind::Foreign)
            ReportProblem(strReport, kDamaged, bSilent);
        else
            DbReportError(QStringLiteral("Compacting/Repairing the database: ") + strTrimmed, err, bSilent);
        return finish(false, QStringLiteral("Compaction failed"));
    }
    // Checked after the copy was made. Changes left in a journal or WAL refuse the swap, and the
    // copy is deleted.
    if (HasUnfinishedChanges(strPath)) {
        QFile::remove(strTemp);
        ReportProblem(QStringLiteral("Compacting/Repairing the database: ") + strTrimmed,
                      QStringLiteral("The database has unfinished changes of another program"), bSilent);
        return finish(false, QStringLiteral("Unfinished changes"));
    }
    QString strProblem;
    if (!CopyIsSound(strTemp, &strProblem)) {
        QFile::remove(strTemp);
        ReportProblem(strReport, kDamaged + QStringLiteral(": ") + strProblem, bSilent);
        return finish(false, QStringLiteral("Copy not sound"));
    }
    SettleCopy(strTemp, strPath);

    // The file as it was gets its backup name as a second name, so the path
    // keeps naming it until the copy replaces it in one rename.
    const QString strBase = qdFileFunctions.RemoveExtension(strPath);
    QString strBackup;
    int lResult = EEXIST;
    // Tries -0001.BAK, -0002.BAK and so on while each link fails with EEXIST; success or any other
    // error stops the loop. For n = 12 the name is "<base>-0012.BAK". The width of 4 is only a
    // minimum, so n = 32767 gives "<base>-32767.BAK".
    for (int n = 1; n <= kMaxBackupNumber && lResult == EEXIST; ++n) {
        strBackup = strBase + QStringLiteral("-%1.BAK").arg(n, 4, 10, QLatin1Char('0'));
        lResult = ops.Link(QFile::encodeName(strPath), QFile::encodeName(strBackup));
    }
    if (lResult != 0) {
        const QString strContext = QStringLiteral("Renaming the original Database '") + strPath +
            QStringLiteral("' to '") + strBackup + QStringLiteral("'");
        // EEXIST after the loop means every number was tried; strBackup then names the last one.
        if (lResult == EEXIST)
            ReportProblem(strContext, QStringLiteral("Every backup number up to 32767 is taken"), bSilent);
        else
            DbReportError(strContext, ErrnoError(lResult), bSilent);
        return finish(false, QStringLiteral("No backup"));
    }
    // rename(2) replaces strPath atomically, so at every moment the path names either the old file
    // or the checked copy.
    lResult = ops.Rename(QFile::encodeName(strTemp), QFile::encodeName(strPath));
    if (lResult != 0) {
        // The file is still in its place; its second name would only mislead.
        QFile::remove(strBackup);
        DbReportError(QStringLiteral("Renaming the Compacted Database Temp File '") + strTemp +
                          QStringLiteral("' to '") + strPath + QStringLiteral("'"),
                      ErrnoError(lResult), bSilent);
        return finish(false, QStringLiteral("Swap failed"));
    }
    // These run only after the swap: the folder is synced, then the source connection closes and
    // gives up its exclusive engine lock, and finally the use lock is released.
    SyncFolder(strFolder);
    source.Close();
    lock.Release();

    if (!bSilent)
        Prompter::Current().MessageBox(
            QStringLiteral("Your Database has been successfully Compacted/Repaired and the old version saved in a new "
                           "file with a '.BAK' extension"),
            ModuleTitle(), Prompter::Icon::Information, Prompter::Buttons::Ok);
    return finish(true, QStringLiteral("Compacted, backup ") + strBackup);
}

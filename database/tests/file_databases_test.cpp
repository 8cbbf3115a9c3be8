// What holds only for database files: the name on disk, companions, foreign
// files, the use lock an open database holds, names refused.
#include "database/engine/CompactRepairJetFile.h"
#include "database/engine/DatabaseEngine.h"
#include "database/engine/DbBackend.h"
#include "database/engine/DbFileLock.h"
#include "database/tests/support/DbTestKinds.h"
#include "database/engine/QdbFile.h"
#include "database/tests/support/RecordingPrompter.h"
#include "database/engine/enDatabaseType.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {
// Always uses the file kind. SetUp fails the test when no place can be made. An empty connection
// string stands for files throughout.
class DbFileDatabases : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString strWhy;
        place = DbPlace::Make(DbKind::File, &strWhy);
        ASSERT_TRUE(place) << strWhy.toStdString();
    }
    // Truncates the file first. An ASSERT in this void helper only leaves the helper, not the
    // test.
    void WriteFile(const QString& strPath, const QByteArray& baContent)
    {
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(baContent);
    }
    // SHA-256 of the file's bytes, or an empty array when the file cannot be opened, which never
    // equals a real hash.
    QByteArray Digest(const QString& strPath)
    {
        QFile f(strPath);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
    RecordingPrompter prompter;
    std::unique_ptr<DbPlace> place;
};

TEST_F(DbFileDatabases, EmptyFileAtThePathIsReplacedByANewDatabase)
{
    const QString strPath = place->Target("Empty") + ".qdb";
    // A zero-byte file at the path counts as no database, and the new one replaces it.
    WriteFile(strPath, QByteArray());
    QString strTitle = QStringLiteral("Fresh");
    ASSERT_EQ(EnsureDatabase(place->Target("Empty"), edbtVarnetv1, true, strTitle, QString()), 0);
    DatabaseDescription desc;
    ASSERT_EQ(ReadDatabaseDescription(strPath, desc, false, QString()), 0);
    EXPECT_EQ(desc.Title, QStringLiteral("Fresh"));
    EXPECT_EQ(desc.Type, edbtVarnetv1);
}

TEST_F(DbFileDatabases, MissingFolderIsCreated)
{
    const QString strTarget = place->Folder() + QStringLiteral("/a/b/Deep");
    QString strTitle = QStringLiteral("Deep");
    // Both missing folders, a and b, are made before the file is created.
    ASSERT_EQ(EnsureDatabase(strTarget, edbtVarnetv1, true, strTitle, QString()), 0);
    EXPECT_TRUE(QFile::exists(strTarget + ".qdb"));
}

TEST_F(DbFileDatabases, ListingMatchesTheExtensionInAnyCaseAndNothingElse)
{
    QString strTitle = QStringLiteral("Upper");
    ASSERT_EQ(EnsureDatabase(place->Target("Upper"), edbtVarnetv1, true, strTitle, QString()), 0);
    // The extension is made uppercase, which the listing must still match.
    ASSERT_TRUE(QFile::rename(place->Target("Upper") + ".qdb", place->Target("Upper") + ".QDB"));
    // A backup, a companion and a temporary copy of the same database are no databases.
    ASSERT_TRUE(QFile::copy(place->Target("Upper") + ".QDB", place->Target("Upper") + "-0001.BAK"));
    ASSERT_TRUE(QFile::copy(place->Target("Upper") + ".QDB", place->Target("Upper") + ".qdb-journal"));
    ASSERT_TRUE(QFile::copy(place->Target("Upper") + ".QDB", place->Folder() + "/QDB1A2B.tmp"));

    QStringList names;
    DbError err;
    ASSERT_TRUE(MakeDbBackend(QString())->ListDatabases(place->Folder(), &names, err));
    // Only the .QDB file is listed, under its name as it stands on disk.
    EXPECT_EQ(names, QStringList{place->Name("Upper") + ".QDB"});
    QString strFirst;
    int16_t iMax = -1;
    EXPECT_EQ(CountDatabases(place->Folder(), edbtVarnetv1, strFirst, iMax, QString()), 1);
    EXPECT_EQ(strFirst, place->Name("Upper") + ".QDB");
    DatabaseDescription desc;
    EXPECT_EQ(ReadDatabaseDescription(place->Target("Upper") + ".QDB", desc, false, QString()), 0);
    EXPECT_EQ(desc.Title, QStringLiteral("Upper"));
}

TEST_F(DbFileDatabases, AForeignFileIsNeverTakenForADatabaseNorOverwritten)
{
    struct Case
    {
        const char* Name;
        QByteArray Content;
    };
    // An SQLite file with a Description table but another application id: having the table alone
    // must not make it ours.
    QByteArray baOtherSqlite;
    {
        // An SQLite file of some other program (another application id).
        ASSERT_TRUE(place->MakeEmpty("Other"));
        ASSERT_TRUE(place->Raw("Other",
                               QStringLiteral("PRAGMA application_id = 42; CREATE TABLE \"Description\" "
                                              "(\"Description\" text, \"Type\" integer)")));
        QFile f(place->Target("Other") + ".qdb");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        baOtherSqlite = f.readAll();
    }
    const Case cases[] = {{"Text", QByteArray("not a database, just notes\n")}, {"OtherSqlite", baOtherSqlite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString strPath = place->Target(c.Name) + ".qdb";
        WriteFile(strPath, c.Content);
        QString strTitle = QStringLiteral("Mine");
        // Each foreign file is refused by all three calls: Ensure fails, Read gives -1 and Set
        // fails. The unchanged digest shows nothing wrote to the file.
        EXPECT_NE(EnsureDatabase(place->Target(c.Name), edbtVarnetv1, true, strTitle, QString()), 0);
        DatabaseDescription desc;
        EXPECT_EQ(ReadDatabaseDescription(strPath, desc, false, QString()), -1);
        EXPECT_FALSE(SetDatabaseTitle(strPath, QStringLiteral("Mine"), QString()));
        EXPECT_EQ(Digest(strPath), QCryptographicHash::hash(c.Content, QCryptographicHash::Sha256));
    }
}

TEST_F(DbFileDatabases, AnOpenDatabaseHoldsItsUseLock)
{
    QString strTitle = QStringLiteral("Held");
    ASSERT_EQ(EnsureDatabase(place->Target("Held"), edbtVarnetv1, true, strTitle, QString()), 0);
    const QString strPath = place->Target("Held") + ".qdb";
    DbError err;
    {
        // The connection is open inside this block and closes at its end.
        auto conn = MakeDbBackend(QString())->Open(strPath, err);
        ASSERT_TRUE(conn) << err.Description;
        DbFileLock exclusive;
        bool bBusy = false;
        // With a timeout of 0 the exclusive lock fails at once, and bBusy says another holder
        // caused it.
        EXPECT_FALSE(exclusive.Acquire(strPath, DbFileLock::Mode::Exclusive, 0, &bBusy));
        EXPECT_TRUE(bBusy);
        EXPECT_FALSE(CompactRepairJetFile(strPath, true)) << "not while this program has it open";
        DbFileLock shared;
        // A shared lock still succeeds while the connection is open.
        EXPECT_TRUE(shared.Acquire(strPath, DbFileLock::Mode::Shared)) << "other users may share it";
    }
    DbFileLock exclusive;
    EXPECT_TRUE(exclusive.Acquire(strPath, DbFileLock::Mode::Exclusive)) << "free once closed";
    exclusive.Release();

    // While a compaction holds the file, opening it waits and then gives up as busy.
    ASSERT_TRUE(exclusive.Acquire(strPath, DbFileLock::Mode::Exclusive));
    // The open waits for the exclusive holder, gives up, and reports Busy.
    EXPECT_FALSE(MakeDbBackend(QString())->Open(strPath, err));
    EXPECT_EQ(err.Kind, DbErrorKind::Busy);
}

// Whether some connection of this process holds the engine's write lock
// (its "reserved" byte) on the file probe is open on.
bool EngineWriteLockHeld(int probe)
{
    struct flock fl
    { };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000001;
    fl.l_len = 1;
    // l_type is left as F_UNLCK only when nothing conflicts.
    return ::fcntl(probe, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

TEST_F(DbFileDatabases, LibraryCallsLeaveTheEngineLocksOfAnotherConnectionAlone)
{
    // A host has the database open as the library asks (use lock, then its own
    // connection) and is in the middle of writing. Closing any descriptor of
    // the file in this process would drop the engine's locks under it.
    QString strTitle = QStringLiteral("Busy");
    ASSERT_EQ(EnsureDatabase(place->Target("Busy"), edbtVarnetv1, true, strTitle, QString()), 0);
    const QString strPath = place->Target("Busy") + ".qdb";
    const QByteArray baPath = QFile::encodeName(strPath);
    DbFileLock hostLock;
    // The host takes the shared use lock first, then opens its own connection.
    ASSERT_TRUE(hostLock.Acquire(strPath, DbFileLock::Mode::Shared));
    sqlite3* host = nullptr;
    ASSERT_EQ(sqlite3_open_v2(baPath.constData(), &host, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and keeps it until COMMIT.
    ASSERT_EQ(
        sqlite3_exec(host, "BEGIN IMMEDIATE; UPDATE Description SET LastBackup = 'now'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The probe is a separate descriptor, used only to ask about locks.
    const int probe = ::open(baPath.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    ASSERT_TRUE(EngineWriteLockHeld(probe));
    // Counts this process's open descriptors through /proc/self/fd, which exists on Linux.
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    };
    const qsizetype lBefore = openDescriptors();

    // Twenty rounds make a dropped lock or a growing descriptor count show up.
    for (int i = 0; i < 20; ++i) {
        DatabaseDescription desc;
        EXPECT_EQ(ReadDatabaseDescription(place->Target("Busy"), desc, false, QString()), 0);
        QString strFirst;
        int16_t iMax = -1;
        EXPECT_EQ(CountDatabases(place->Folder(), edbtVarnetv1, strFirst, iMax, QString()), 1);
        EXPECT_FALSE(CompactRepairJetFile(strPath, true)) << "in use";
        DbFileLock other;
        EXPECT_TRUE(other.Acquire(strPath, DbFileLock::Mode::Shared));
    }
    EXPECT_TRUE(EngineWriteLockHeld(probe)) << "the host's transaction lost its lock";
    // A slack of four descriptors allows for ones the library keeps between calls.
    EXPECT_LE(openDescriptors(), lBefore + 4) << "descriptors set aside are taken again, not piled up";

    // The transaction is committed before the connection closes, and the use lock is released
    // last.
    EXPECT_EQ(sqlite3_exec(host, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(host);
    hostLock.Release();
    ::close(probe);
}

TEST_F(DbFileDatabases, NamesThatCannotBeFileNamesAreRefused)
{
    // A backslash, a tab and a double dot each make a name that must be refused.
    for (const QString& strName :
         {QStringLiteral("back\\slash"), QStringLiteral("tab\there"), QStringLiteral("a..b")}) {
        SCOPED_TRACE(strName.toStdString());
        prompter.Boxes.clear();
        QString strTitle = QStringLiteral("x");
        // Not silent, so the refusal returns -1 and shows exactly one box, and no file is left
        // behind.
        EXPECT_EQ(EnsureDatabase(place->Folder() + "/" + strName, edbtVarnetv1, false, strTitle, QString()), -1);
        ASSERT_EQ(prompter.Boxes.size(), 1);
        EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("creating the new database")));
        EXPECT_FALSE(QFile::exists(place->Folder() + "/" + strName + ".qdb"));
    }
}
} // namespace

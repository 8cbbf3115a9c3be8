// Compaction of database files: smaller file, same rows, numbered backups,
// refusal while another program holds the database, and a database that stays
// openable at its path whatever step fails.
#include "database/engine/CompactRepairJetFile.h"
#include "database/engine/DatabaseEngine.h"
#include "database/tests/support/DbTestKinds.h"
#include "database/tests/support/LockHolder.h"
#include "database/engine/QdbFile.h"
#include "database/tests/support/RecordingPrompter.h"
#include "database/engine/enDatabaseType.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

namespace {
class DbCompaction : public ::testing::Test
{
protected:
    // Every test gets a fresh file database, Station. It keeps 100 of 400 rows of 3000 random
    // bytes (ids divisible by 4), so most of its pages are free for compaction to reclaim.
    void SetUp() override
    {
        QString strWhy;
        place = DbPlace::Make(DbKind::File, &strWhy);
        ASSERT_TRUE(place) << strWhy.toStdString();
        QString strTitle = QStringLiteral("Station");
        ASSERT_EQ(EnsureDatabase(place->Target("Station"), edbtMarnexv3, true, strTitle, QString()), 0);
        // Rows, then most of them deleted: the file keeps free pages.
        ASSERT_TRUE(
            place->Raw("Station",
                       QStringLiteral("CREATE TABLE data (id INTEGER PRIMARY KEY, payload BLOB);"
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                      "INSERT INTO data SELECT i, randomblob(3000) FROM n;"
                                      "DELETE FROM data WHERE id % 4 <> 0;")));
        // The database file itself is the target plus ".qdb".
        path = place->Target("Station") + QStringLiteral(".qdb");
    }

    // Rows are read as id and hex payload in id order, so two equal lists mean every row and every
    // byte survived.
    QStringList Rows()
    {
        QStringList rows;
        EXPECT_TRUE(place->Raw("Station", QStringLiteral("SELECT id, hex(payload) FROM data ORDER BY id"), &rows));
        return rows;
    }
    // Hashes the whole file with SHA-256. A file that cannot be opened gives an empty array, which
    // never equals a real digest.
    QByteArray Digest(const QString& strFile)
    {
        QFile f(strFile);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Files only, sorted by name, so the folder can be compared with an exact list.
    QStringList FolderEntries() { return QDir(place->Folder()).entryList(QDir::Files, QDir::Name); }
    QString Backup(int n) const
    {
        // Four digits, zero-padded: Backup(2) is the target followed by "-0002.BAK".
        return place->Target("Station") + QStringLiteral("-%1.BAK").arg(n, 4, 10, QLatin1Char('0'));
    }

    // Holds the boxes shown during the test and the answers queued for them.
    RecordingPrompter prompter;
    std::unique_ptr<DbPlace> place;
    QString path;
};

// The failure a test puts into one step of the swap.
class FailingOps : public CompactFileOps
{
public:
    int LinkError = 0;
    int RenameError = 0;
    int Link(const QByteArray& a, const QByteArray& b) override
    {
        // A nonzero error makes the step return that value without touching any file; 0 runs the
        // real step.
        return LinkError ? LinkError : CompactFileOps::Link(a, b);
    }
    int Rename(const QByteArray& a, const QByteArray& b) override
    {
        return RenameError ? RenameError : CompactFileOps::Rename(a, b);
    }
};

// With the second argument true, no box appears. With three quarters of the rows gone, the file
// must shrink below two thirds of its old size. Backup 1 must hold the old bytes exactly, and the
// header and application id must still mark the library's file.
TEST_F(DbCompaction, FileWithFreePagesGetsSmallerWithTheSameRows)
{
    const QStringList rowsBefore = Rows();
    ASSERT_EQ(rowsBefore.size(), 100);
    const int64_t lSizeBefore = QdbFile::Length(path);
    const QByteArray baBefore = Digest(path);

    ASSERT_TRUE(CompactRepairJetFile(path, true));

    EXPECT_LT(QdbFile::Length(path), lSizeBefore * 2 / 3);
    EXPECT_EQ(Rows(), rowsBefore);
    EXPECT_EQ(Digest(Backup(1)), baBefore) << "the backup is the file as it was";
    uint32_t lAppId = 0;
    EXPECT_EQ(QdbFile::ReadHeader(path, &lAppId), QdbFile::HeaderKind::Sqlite);
    EXPECT_EQ(lAppId, QdbFile::ApplicationId);
    QStringList check;
    EXPECT_TRUE(place->Raw("Station", QStringLiteral("PRAGMA integrity_check"), &check));
    EXPECT_EQ(check, QStringList{QStringLiteral("ok")});
    EXPECT_EQ(FolderEntries(), (QStringList{place->Name("Station") + "-0001.BAK", place->Name("Station") + ".qdb"}))
        << "no temporary file is left behind";
    EXPECT_TRUE(prompter.Boxes.isEmpty());

    int16_t iResult = -5;
    DatabaseDescription desc;
    // The title written at creation must survive the rebuild.
    iResult = ReadDatabaseDescription(path, desc, false, QString());
    EXPECT_EQ(iResult, 0);
    EXPECT_EQ(desc.Title, QStringLiteral("Station"));
}

// A backup takes the lowest number not in use. After 1 and 2 exist and 1 is removed, the next
// compaction writes 1 again and leaves the bytes of 2 as they were.
TEST_F(DbCompaction, BackupsAreNumberedFromTheFirstFreeNumber)
{
    ASSERT_TRUE(CompactRepairJetFile(path, true));
    ASSERT_TRUE(CompactRepairJetFile(path, true));
    EXPECT_TRUE(QFile::exists(Backup(1)));
    EXPECT_TRUE(QFile::exists(Backup(2)));

    const QByteArray baSecond = Digest(Backup(2));
    ASSERT_TRUE(QFile::remove(Backup(1)));
    ASSERT_TRUE(CompactRepairJetFile(path, true));
    EXPECT_TRUE(QFile::exists(Backup(1))) << "a gap is filled first";
    EXPECT_EQ(Digest(Backup(2)), baSecond) << "an existing backup is never overwritten";
    EXPECT_FALSE(QFile::exists(Backup(3)));
}

TEST_F(DbCompaction, DatabaseHeldByAnotherProgramIsRefusedWithNothingChanged)
{
    const QByteArray baBefore = Digest(path);
    const QStringList entriesBefore = FolderEntries();
    LockHolder holder(path);
    ASSERT_TRUE(holder.Holding());

    // Both calls return false while the file is held. The silent one shows nothing; the other
    // shows only the in-use box and never reaches the confirmation.
    EXPECT_FALSE(CompactRepairJetFile(path, true));
    EXPECT_TRUE(prompter.Boxes.isEmpty());
    EXPECT_FALSE(CompactRepairJetFile(path, false));
    ASSERT_EQ(prompter.Boxes.size(), 1) << "refused before the user is asked";
    EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("in use by another program")));

    EXPECT_EQ(Digest(path), baBefore);
    EXPECT_EQ(FolderEntries(), entriesBefore);
}

// A link failure hits the backup step, and a rename failure hits the swap after it. Each is
// reported in the second box, after the confirmation. In both cases the file at path keeps its
// bytes and rows, and no backup is left.
TEST_F(DbCompaction, AFailedStepLeavesTheDatabaseOpenableAtItsPath)
{
    const QStringList rowsBefore = Rows();
    const QByteArray baBefore = Digest(path);
    struct Case
    {
        const char* Name;
        int LinkError;
        int RenameError;
        const char* Reported;
    };
    const Case cases[] = {
        {"BackupNameFails", EIO, 0, "Renaming the original Database"},
        {"SwapFailsAfterTheBackup", 0, EIO, "Renaming the Compacted Database Temp File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        prompter.Boxes.clear();
        prompter.Answers = {Prompter::Answer::Yes};
        FailingOps ops;
        ops.LinkError = c.LinkError;
        ops.RenameError = c.RenameError;
        EXPECT_FALSE(CompactRepairJetFile(path, false, &ops));
        ASSERT_EQ(prompter.Boxes.size(), 2);
        EXPECT_TRUE(prompter.Boxes[1].Text.contains(QString::fromLatin1(c.Reported)));

        EXPECT_EQ(Digest(path), baBefore) << "the database is the file it was, at its path";
        EXPECT_EQ(Rows(), rowsBefore);
        DatabaseDescription desc;
        EXPECT_EQ(ReadDatabaseDescription(path, desc, false, QString()), 0);
        EXPECT_FALSE(QFile::exists(Backup(1)));
    }
}

TEST_F(DbCompaction, TheUserConfirmsAndIsToldOfSuccess)
{
    const QByteArray baBefore = Digest(path);
    prompter.Answers = {Prompter::Answer::No};
    EXPECT_FALSE(CompactRepairJetFile(path, false));
    ASSERT_EQ(prompter.Boxes.size(), 1);
    EXPECT_EQ(prompter.Boxes[0].Title, QStringLiteral("Compact/Repair Database"));
    EXPECT_EQ(prompter.Boxes[0].ButtonSet, Prompter::Buttons::YesNoDefaultNo) << "No is the default answer";
    // The question ends with a tab and the full path. No, the default, leaves the file and folder
    // untouched.
    EXPECT_TRUE(prompter.Boxes[0].Text.endsWith(QStringLiteral("\t") + path));
    EXPECT_EQ(Digest(path), baBefore);
    EXPECT_FALSE(QFile::exists(Backup(1)));

    prompter.Boxes.clear();
    prompter.Answers = {Prompter::Answer::Yes};
    // After Yes, a second, information box names the '.BAK' extension, and backup 1 appears.
    EXPECT_TRUE(CompactRepairJetFile(path, false));
    ASSERT_EQ(prompter.Boxes.size(), 2);
    EXPECT_EQ(prompter.Boxes[1].IconKind, Prompter::Icon::Information);
    EXPECT_TRUE(prompter.Boxes[1].Text.contains(QStringLiteral("'.BAK' extension")));
    EXPECT_TRUE(QFile::exists(Backup(1)));
}

// Damages the first page's table header: the engine then reports the file as
// damaged when it reads the schema.
void DamageSchema(const QString& strPath)
{
    QFile f(strPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Offset 100 is the first byte after the 100-byte SQLite file header, where page 1's b-tree
    // header starts.
    ASSERT_TRUE(f.seek(100));
    ASSERT_EQ(f.write(QByteArray(1, '\0')), 1);
}

TEST_F(DbCompaction, DamagedFileThatCannotBeRepairedIsReportedAsSuch)
{
    DamageSchema(path);
    const QByteArray baBefore = Digest(path);
    const QStringList entriesBefore = FolderEntries();

    prompter.Answers = {Prompter::Answer::Yes};
    // The failed repair reports the damage and leaves the file and folder exactly as found.
    EXPECT_FALSE(CompactRepairJetFile(path, false));
    ASSERT_EQ(prompter.Boxes.size(), 2);
    EXPECT_TRUE(prompter.Boxes[1].Text.contains(QStringLiteral("damaged and could not be repaired")));
    EXPECT_EQ(Digest(path), baBefore);
    EXPECT_EQ(FolderEntries(), entriesBefore);

    // The reader tries the repair itself, once, and reports the database as unreadable.
    prompter.Boxes.clear();
    DatabaseDescription desc;
    // -1 reports the database as unreadable. No box appears, and neither the file nor the folder
    // changes.
    EXPECT_EQ(ReadDatabaseDescription(path, desc, false, QString()), -1);
    EXPECT_TRUE(prompter.Boxes.isEmpty());
    EXPECT_EQ(Digest(path), baBefore);
    EXPECT_EQ(FolderEntries(), entriesBefore);
}

TEST_F(DbCompaction, NoAutomaticRepairOfABusyOrForeignFile)
{
    // Damaged but in use: the reader leaves it alone, not even asking.
    DamageSchema(path);
    const QByteArray baDamaged = Digest(path);
    {
        LockHolder holder(path);
        ASSERT_TRUE(holder.Holding());
        DatabaseDescription desc;
        // Reading the held, damaged file gives -1, and no Compact/Repair box appears among
        // whatever boxes were shown.
        EXPECT_EQ(ReadDatabaseDescription(path, desc, true, QString()), -1);
    }
    EXPECT_EQ(Digest(path), baDamaged);
    for (const auto& box : prompter.Boxes)
        EXPECT_NE(box.Title, QStringLiteral("Compact/Repair Database")) << box.Text.toStdString();

    // Some other program's file under a database name: never compacted.
    const QString strForeign = place->Folder() + QStringLiteral("/Notes.qdb");
    QFile f(strForeign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A text file carrying the database extension: the reader returns -1, and compaction refuses
    // without changing it or making a backup.
    f.write("plain text, not a database\n");
    f.close();
    const QByteArray baForeign = Digest(strForeign);
    DatabaseDescription desc;
    EXPECT_EQ(ReadDatabaseDescription(strForeign, desc, true, QString()), -1);
    EXPECT_FALSE(CompactRepairJetFile(strForeign, true));
    EXPECT_EQ(Digest(strForeign), baForeign);
    EXPECT_FALSE(QFile::exists(place->Folder() + QStringLiteral("/Notes-0001.BAK")));
}
} // namespace

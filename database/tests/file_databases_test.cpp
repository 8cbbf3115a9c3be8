// What holds only for database files: the name on disk, companions, foreign
// files, the use lock an open database holds, names refused.
#include "CompactRepairJetFile.h"
#include "DatabaseEngine.h"
#include "DbBackend.h"
#include "DbFileLock.h"
#include "DbTestKinds.h"
#include "QdbFile.h"
#include "RecordingPrompter.h"
#include "enDatabaseType.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

namespace
{
class DbFileDatabases : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString strWhy;
        place = DbPlace::Make(DbKind::File, &strWhy);
        ASSERT_TRUE(place) << strWhy.toStdString();
    }
    void WriteFile(const QString& strPath, const QByteArray& baContent)
    {
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(baContent);
    }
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
    ASSERT_EQ(EnsureDatabase(strTarget, edbtVarnetv1, true, strTitle, QString()), 0);
    EXPECT_TRUE(QFile::exists(strTarget + ".qdb"));
}

TEST_F(DbFileDatabases, ListingMatchesTheExtensionInAnyCaseAndNothingElse)
{
    QString strTitle = QStringLiteral("Upper");
    ASSERT_EQ(EnsureDatabase(place->Target("Upper"), edbtVarnetv1, true, strTitle, QString()), 0);
    ASSERT_TRUE(QFile::rename(place->Target("Upper") + ".qdb", place->Target("Upper") + ".QDB"));
    // A backup, a companion and a temporary copy of the same database are no databases.
    ASSERT_TRUE(QFile::copy(place->Target("Upper") + ".QDB", place->Target("Upper") + "-0001.BAK"));
    ASSERT_TRUE(QFile::copy(place->Target("Upper") + ".QDB", place->Target("Upper") + ".qdb-journal"));
    ASSERT_TRUE(QFile::copy(place->Target("Upper") + ".QDB", place->Folder() + "/QDB1A2B.tmp"));

    QStringList names;
    DbError err;
    ASSERT_TRUE(MakeDbBackend(QString())->ListDatabases(place->Folder(), &names, err));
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
    QByteArray baOtherSqlite;
    {
        // An SQLite file of some other program (another application id).
        ASSERT_TRUE(place->MakeEmpty("Other"));
        ASSERT_TRUE(place->Raw("Other", QStringLiteral("PRAGMA application_id = 42; CREATE TABLE \"Description\" "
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
        auto conn = MakeDbBackend(QString())->Open(strPath, err);
        ASSERT_TRUE(conn) << err.Description;
        DbFileLock exclusive;
        bool bBusy = false;
        EXPECT_FALSE(exclusive.Acquire(strPath, DbFileLock::Mode::Exclusive, 0, &bBusy));
        EXPECT_TRUE(bBusy);
        EXPECT_FALSE(CompactRepairJetFile(strPath, true)) << "not while this program has it open";
        DbFileLock shared;
        EXPECT_TRUE(shared.Acquire(strPath, DbFileLock::Mode::Shared)) << "other users may share it";
    }
    DbFileLock exclusive;
    EXPECT_TRUE(exclusive.Acquire(strPath, DbFileLock::Mode::Exclusive)) << "free once closed";
    exclusive.Release();

    // While a compaction holds the file, opening it waits and then gives up as busy.
    ASSERT_TRUE(exclusive.Acquire(strPath, DbFileLock::Mode::Exclusive));
    EXPECT_FALSE(MakeDbBackend(QString())->Open(strPath, err));
    EXPECT_EQ(err.Kind, DbErrorKind::Busy);
}

TEST_F(DbFileDatabases, NamesThatCannotBeFileNamesAreRefused)
{
    for (const QString& strName : {QStringLiteral("back\\slash"), QStringLiteral("tab\there"), QStringLiteral("a..b")}) {
        SCOPED_TRACE(strName.toStdString());
        prompter.Boxes.clear();
        QString strTitle = QStringLiteral("x");
        EXPECT_EQ(EnsureDatabase(place->Folder() + "/" + strName, edbtVarnetv1, false, strTitle, QString()), -1);
        ASSERT_EQ(prompter.Boxes.size(), 1);
        EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("creating the new database")));
        EXPECT_FALSE(QFile::exists(place->Folder() + "/" + strName + ".qdb"));
    }
}
}

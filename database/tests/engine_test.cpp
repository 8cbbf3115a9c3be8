// The engine's four procedures, one table of cases run against both kinds of
// managed database: files and the test server.
#include "database/engine/DatabaseEngine.h"
#include "database/tests/support/DbTestKinds.h"
#include "database/engine/QdbFile.h"
#include "database/tests/support/RecordingPrompter.h"
#include "database/engine/enDatabaseType.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// The full column list, in table order, of a Description table made from scratch. Columns()
// returns the names comma-joined in order, so a change in order fails the comparison just as a
// missing column would.
const QString kAllColumns =
    QStringLiteral("Description,Version,VersionSec,Type,LastAccessed,LastAccessedSoftware,LastBackup,UpgradesBlocked");

// Each TEST_P runs once per DbKind given at the end of the file, and place->IsFile() picks the
// branch for that kind. The tests read the prompter's Boxes and Prompts to see what the engine
// showed or asked. Being a member, the prompter starts empty in every test.
class DbEngine : public ::testing::TestWithParam<DbKind>
{
protected:
    QString Columns(const DbPlace& place, const QString& strName)
    {
        QStringList rows;
        const QString strSql = place.IsFile()
            ? QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('Description')")
            : QStringLiteral("SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM "
                             "information_schema.columns WHERE table_name = 'Description'");
        // A failed query is recorded as a non-fatal failure, with whatever Raw left in rows
        // printed, and the test goes on.
        EXPECT_TRUE(place.Raw(strName, strSql, &rows)) << rows.join(QLatin1Char('\n')).toStdString();
        return rows.value(0);
    }
    // As the expected values in the tests show, each row comes back as one string with its columns
    // joined by '|'. Booleans read as 1/0 from files and t/f from the server.
    QStringList Rows(const DbPlace& place, const QString& strName, const QString& strSql)
    {
        QStringList rows;
        EXPECT_TRUE(place.Raw(strName, strSql, &rows)) << rows.join(QLatin1Char('\n')).toStdString();
        return rows;
    }
    // strTitle is taken by value, so the trimmed or prompted title EnsureDatabase writes back is
    // lost here. Tests that check that title call EnsureDatabase directly. bSilent defaults to
    // true so that a failure shows no box.
    int32_t Ensure(const DbPlace& place, const QString& strName, int32_t lType, QString strTitle, bool bSilent = true)
    {
        return EnsureDatabase(place.Target(strName), lType, bSilent, strTitle, place.Connect());
    }
    // The result code is written through piResult. The description is returned whatever the code,
    // so callers must check *piResult before trusting its fields.
    DatabaseDescription Read(const DbPlace& place, const QString& strName, int16_t* piResult, bool bShow = false)
    {
        DatabaseDescription desc;
        *piResult = ReadDatabaseDescription(place.Target(strName), desc, bShow, place.Connect());
        return desc;
    }
    RecordingPrompter prompter;
};

TEST_P(DbEngine, NewDatabaseGetsDescriptionTableIndexAndTitleRow)
{
    MAKE_DB_PLACE(place, GetParam());
    // The padding checks trimming. EnsureDatabase takes the title by reference and writes back the
    // one it stored.
    QString strTitle = QStringLiteral("  Station One  ");
    ASSERT_EQ(EnsureDatabase(place->Target("New"), edbtMarnexv3, true, strTitle, place->Connect()), 0);
    EXPECT_EQ(strTitle, QStringLiteral("Station One")) << "the title used comes back, trimmed";

    // Exactly one row, holding the trimmed title and the number stored for edbtMarnexv3.
    EXPECT_EQ(Rows(*place, "New", QStringLiteral("SELECT \"Description\", \"Type\" FROM \"Description\"")),
              QStringList{QStringLiteral("Station One|11")});
    EXPECT_EQ(Columns(*place, "New"), kAllColumns);
    if (place->IsFile()) {
        // Index names differ by kind: a unique "Main" on files, a unique "MainDescription" on the
        // server.
        EXPECT_EQ(Rows(*place, "New", QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list('Description')")),
                  QStringList{QStringLiteral("Main|1")});
        uint32_t lAppId = 0;
        // A new file is plain SQLite carrying the program's application id. The foreign-file tests
        // in the file-database tests rely on that id to refuse SQLite files of other programs.
        EXPECT_EQ(QdbFile::ReadHeader(place->Target("New") + ".qdb", &lAppId), QdbFile::HeaderKind::Sqlite);
        EXPECT_EQ(lAppId, QdbFile::ApplicationId);
    } else {
        const QStringList indexes =
            Rows(*place, "New",
                 QStringLiteral("SELECT indexname, indexdef LIKE 'CREATE UNIQUE%' FROM pg_indexes "
                                "WHERE tablename = 'Description'"));
        // The LIKE test on the index definition reads as t on the server, which marks the index as
        // unique.
        EXPECT_EQ(indexes, QStringList{QStringLiteral("MainDescription|t")});
    }

    int16_t iResult = 0;
    const DatabaseDescription desc = Read(*place, "New", &iResult);
    ASSERT_EQ(iResult, 0);
    EXPECT_EQ(desc.Title, QStringLiteral("Station One"));
    EXPECT_EQ(desc.Type, edbtMarnexv3);
    // IsSQLServer is true only for the server kind.
    EXPECT_EQ(desc.IsSQLServer, !place->IsFile());
    if (place->IsFile()) {
        // For files, FileName is the full path with .qdb, Name is the bare file name with .qdb and
        // Location is the folder. For the server, FileName and Name are both the database name.
        EXPECT_EQ(desc.FileName, place->Target("New") + ".qdb");
        EXPECT_EQ(desc.Name, place->Name("New") + ".qdb");
        EXPECT_EQ(desc.Location, place->Folder());
        EXPECT_FALSE(desc.EngineVersion.isEmpty());
    } else {
        EXPECT_EQ(desc.FileName, place->Name("New"));
        EXPECT_EQ(desc.Name, place->Name("New"));
    }
    // A silent run that succeeds shows no box.
    EXPECT_TRUE(prompter.Boxes.isEmpty());
}

TEST_P(DbEngine, SecondRunChangesNothing)
{
    MAKE_DB_PLACE(place, GetParam());
    ASSERT_EQ(Ensure(*place, "Twice", edbtTrevant, QStringLiteral("First")), 0);
    QString strOther = QStringLiteral("Second");
    // A second run with another type and title must leave the existing row as it is.
    ASSERT_EQ(EnsureDatabase(place->Target("Twice"), edbtBrisca, true, strOther, place->Connect()), 0);
    EXPECT_EQ(strOther, QStringLiteral("Second")) << "no row made, so no title was used";
    // The row still holds the first title and the number stored for edbtTrevant; the second type
    // is not written.
    EXPECT_EQ(Rows(*place, "Twice", QStringLiteral("SELECT \"Description\", \"Type\" FROM \"Description\"")),
              QStringList{QStringLiteral("First|2")});
    EXPECT_EQ(Columns(*place, "Twice"), kAllColumns);
}

TEST_P(DbEngine, OldDescriptionTableIsUpgradedAndKeepsItsRow)
{
    MAKE_DB_PLACE(place, GetParam());
    // A database is built by hand with an old three-column Description table and one row.
    ASSERT_TRUE(place->MakeEmpty("Old"));
    ASSERT_TRUE(place->Raw("Old",
                           QStringLiteral("CREATE TABLE \"Description\" (\"Description\" varchar(200), "
                                          "\"Type\" integer, \"Version\" real); "
                                          "INSERT INTO \"Description\" VALUES ('Old Title', 12, 2.5)")));
    ASSERT_EQ(Ensure(*place, "Old", edbtMarnex, QStringLiteral("Ignored")), 0);
    // The missing columns are added after the existing ones. That is why the order here differs
    // from kAllColumns, where Type and Version come after the time columns.
    EXPECT_EQ(Columns(*place, "Old"),
              QStringLiteral("Description,Type,Version,VersionSec,LastAccessed,LastAccessedSoftware,LastBackup,"
                             "UpgradesBlocked"));
    // The added columns are NULL in the kept row. count(*) OVER () puts the table's total on each
    // row, so the final 1 shows that the upgrade added no second row.
    EXPECT_EQ(
        Rows(*place, "Old",
             QStringLiteral("SELECT \"Description\", \"Type\", \"VersionSec\" IS NULL, "
                            "\"LastBackup\" IS NULL, count(*) OVER () FROM \"Description\"")),
        QStringList{place->IsFile() ? QStringLiteral("Old Title|12|1|1|1") : QStringLiteral("Old Title|12|t|t|1")});
    // Seeding -5 shows that Read really wrote the result.
    int16_t iResult = -5;
    const DatabaseDescription desc = Read(*place, "Old", &iResult);
    EXPECT_EQ(iResult, 0);
    EXPECT_EQ(desc.Title, QStringLiteral("Old Title"));
    // The stored Type 12 is read back as edbtTrevantv3, and the real Version 2.5 comes back as the
    // float 2.5.
    EXPECT_EQ(desc.Type, edbtTrevantv3);
    EXPECT_FLOAT_EQ(desc.Version, 2.5f);
}

TEST_P(DbEngine, HostileNameIsCreatedAndReadBackWithNothingElseAffected)
{
    MAKE_DB_PLACE(place, GetParam());
    ASSERT_EQ(Ensure(*place, "Plain", edbtFluvTxt, QStringLiteral("Plain one")), 0);
    // The name mixes a double quote, a semicolon, a DROP statement, a comment marker, an
    // apostrophe and a key=value piece. Every part must be kept as literal name text.
    const QString strHostile = QStringLiteral("Q1 \"N\"; DROP TABLE \"Description\"; -- it's dbname=x");
    ASSERT_EQ(Ensure(*place, strHostile, edbtFluvTxt, QStringLiteral("Hostile one")), 0);

    int16_t iResult = -5;
    DatabaseDescription desc = Read(*place, strHostile, &iResult);
    EXPECT_EQ(iResult, 0);
    EXPECT_EQ(desc.Title, QStringLiteral("Hostile one"));
    EXPECT_EQ(desc.Name, place->IsFile() ? place->Name(strHostile) + ".qdb" : place->Name(strHostile));
    desc = Read(*place, "Plain", &iResult);
    EXPECT_EQ(iResult, 0);
    EXPECT_EQ(desc.Title, QStringLiteral("Plain one"));
    // The plain database still has its single row, so the DROP text in the other name ran nowhere.
    EXPECT_EQ(Rows(*place, "Plain", QStringLiteral("SELECT count(*) FROM \"Description\"")), QStringList{"1"});
    if (place->IsFile()) {
        EXPECT_TRUE(QFile::exists(place->Target(strHostile) + ".qdb"));
    } else {
        QString strListed;
        // The C++ "\\_" becomes \_ in SQL, an escaped underscore matching a literal one, so the
        // LIKE finds only names that carry the "_Q1 " part.
        place->Server()->Psql(QStringLiteral("postgres"),
                              QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE 't%\\_Q1 %'"),
                              &strListed);
        EXPECT_EQ(strListed.trimmed(), QStringLiteral("1")) << "exactly one database with that name, nothing cut";
        place->Server()->Psql(QStringLiteral("postgres"),
                              QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'postgres'"),
                              &strListed);
        // The server's own postgres database is still there.
        EXPECT_EQ(strListed.trimmed(), QStringLiteral("1"));
    }
    EXPECT_TRUE(prompter.Boxes.isEmpty());
}

TEST_P(DbEngine, MissingTitleIsAskedForUnlessSilent)
{
    MAKE_DB_PLACE(place, GetParam());
    struct Case
    {
        const char* Name;
        bool Silent;
        QStringList Answers;
        int PromptsExpected;
        QString Stored;
    };
    // Silent asks nothing and stores the fallback title. EmptyAnswer asks once and still gets the
    // fallback. Typed asks once and stores the answer trimmed.
    const Case cases[] = {
        {"Silent", true, {}, 0, QStringLiteral("You have to have a title!")},
        {"EmptyAnswer", false, {QString()}, 1, QStringLiteral("You have to have a title!")},
        {"Typed", false, {QStringLiteral("  Typed title ")}, 1, QStringLiteral("Typed title")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The prompter is shared by all cases, so its prompts are cleared and its queued answers
        // replaced before each case.
        prompter.Prompts.clear();
        prompter.TextAnswers = c.Answers;
        // The empty title is what makes the engine ask, or fall back when silent.
        ASSERT_EQ(Ensure(*place, c.Name, edbtAlmanor, QString(), c.Silent), 0);
        EXPECT_EQ(prompter.Prompts.size(), c.PromptsExpected);
        if (c.PromptsExpected) {
            EXPECT_EQ(prompter.Prompts.value(0),
                      QStringLiteral("Please enter a suitable description for this database"));
        }
        EXPECT_EQ(Rows(*place, c.Name, QStringLiteral("SELECT \"Description\" FROM \"Description\"")),
                  QStringList{c.Stored});
    }
}

TEST_P(DbEngine, TitlesAreCutTo200Characters)
{
    MAKE_DB_PLACE(place, GetParam());
    const QString strLong = QString(250, QChar(0x00E9)); // two bytes each in UTF-8: characters count, not bytes
    ASSERT_EQ(Ensure(*place, "Long", edbtAlmanor, strLong), 0);
    int16_t iResult = -5;
    // 250 two-byte characters come back as 200 characters, not cut at 200 bytes.
    EXPECT_EQ(Read(*place, "Long", &iResult).Title, QString(200, QChar(0x00E9)));

    // SetDatabaseTitle takes the file path with .qdb, or the bare server name, unlike
    // EnsureDatabase, which takes the target without extension.
    EXPECT_TRUE(SetDatabaseTitle(place->IsFile() ? place->Target("Long") + ".qdb" : place->Name("Long"),
                                 QString(240, QLatin1Char('x')), place->Connect()));
    EXPECT_EQ(Read(*place, "Long", &iResult).Title, QString(200, QLatin1Char('x')));
}

TEST_P(DbEngine, SetDatabaseTitleWritesTheRowOnlyWhenThereIsOne)
{
    MAKE_DB_PLACE(place, GetParam());
    ASSERT_EQ(Ensure(*place, "Titled", edbtAlmanor, QStringLiteral("Before")), 0);
    const QString strTarget = place->IsFile() ? place->Target("Titled") + ".qdb" : place->Name("Titled");
    const QString strMissing = place->IsFile() ? place->Target("Missing") + ".qdb" : place->Name("Missing");
    int16_t iResult = -5;

    // An empty title, an empty target and a database that does not exist all fail. None of them
    // changes the row or shows a box.
    EXPECT_FALSE(SetDatabaseTitle(strTarget, QString(), place->Connect()));
    EXPECT_FALSE(SetDatabaseTitle(QString(), QStringLiteral("x"), place->Connect()));
    EXPECT_FALSE(SetDatabaseTitle(strMissing, QStringLiteral("x"), place->Connect()));
    EXPECT_EQ(Read(*place, "Titled", &iResult).Title, QStringLiteral("Before"));
    EXPECT_TRUE(prompter.Boxes.isEmpty());

    // Quotes and a comment marker in the title are stored as written.
    EXPECT_TRUE(SetDatabaseTitle(strTarget, QStringLiteral("After 'quoted'; --"), place->Connect()));
    EXPECT_EQ(Read(*place, "Titled", &iResult).Title, QStringLiteral("After 'quoted'; --"));

    // With the row deleted, the call fails and shows one box, although this call takes no silent
    // flag.
    ASSERT_TRUE(place->Raw("Titled", QStringLiteral("DELETE FROM \"Description\"")));
    EXPECT_FALSE(SetDatabaseTitle(strTarget, QStringLiteral("Nowhere"), place->Connect()));
    ASSERT_EQ(prompter.Boxes.size(), 1);
    EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("editing the details")));
}

TEST_P(DbEngine, ReadingAnswersByWhatTheDatabaseHolds)
{
    MAKE_DB_PLACE(place, GetParam());
    int16_t iResult = 0;
    // A database that does not exist reads as -1.
    Read(*place, "Missing", &iResult);
    EXPECT_EQ(iResult, -1);

    // A database without a Description table reads as described, with nothing in it.
    ASSERT_TRUE(place->MakeEmpty("Bare"));
    ASSERT_TRUE(place->Raw("Bare", QStringLiteral("CREATE TABLE other (a integer)")));
    DatabaseDescription desc = Read(*place, "Bare", &iResult);
    EXPECT_EQ(iResult, 0);
    // A table missing is not an error: the result is 0 and the description stays empty, FileName
    // included.
    EXPECT_TRUE(desc.Title.isEmpty());
    EXPECT_EQ(desc.Type, 0);
    EXPECT_TRUE(desc.FileName.isEmpty());
    EXPECT_TRUE(prompter.Boxes.isEmpty()) << "errors are shown only when asked for";
    // Showing errors turns the same missing table into exactly one box.
    Read(*place, "Bare", &iResult, true);
    ASSERT_EQ(prompter.Boxes.size(), 1);
    EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("opening the description information in the database")));

    // An empty Description table: described, a critical box only when shown.
    prompter.Boxes.clear();
    ASSERT_EQ(Ensure(*place, "Empty", edbtAlmanor, QStringLiteral("x")), 0);
    ASSERT_TRUE(place->Raw("Empty", QStringLiteral("DELETE FROM \"Description\"")));
    desc = Read(*place, "Empty", &iResult);
    EXPECT_EQ(iResult, 0);
    // Unlike the missing table, an empty table still fills FileName.
    EXPECT_FALSE(desc.FileName.isEmpty());
    EXPECT_TRUE(prompter.Boxes.isEmpty());
    Read(*place, "Empty", &iResult, true);
    ASSERT_EQ(prompter.Boxes.size(), 1);
    // With showing on, the empty table gives one critical box whose text is checked at both ends.
    EXPECT_EQ(prompter.Boxes[0].IconKind, Prompter::Icon::Critical);
    EXPECT_TRUE(
        prompter.Boxes[0].Text.startsWith(QStringLiteral("There was no Description information in the database.")));
    EXPECT_TRUE(prompter.Boxes[0].Text.endsWith(QStringLiteral("Please contact Quendra Ltd.")));

    // A row without its Type column fails the read with the error's number.
    ASSERT_TRUE(place->MakeEmpty("NoType"));
    ASSERT_TRUE(place->Raw("NoType",
                           QStringLiteral("CREATE TABLE \"Description\" (\"Description\" varchar(200)); "
                                          "INSERT INTO \"Description\" VALUES ('t')")));
    Read(*place, "NoType", &iResult);
    // A query error gives a positive number, unlike the -1 for a missing database.
    EXPECT_GT(iResult, 0);
}

TEST_P(DbEngine, ColumnsFilledByOtherProgramsAreRead)
{
    MAKE_DB_PLACE(place, GetParam());
    struct Case
    {
        const char* Name;
        const char* Values; // LastAccessed, LastAccessedSoftware, LastBackup, VersionSec, UpgradesBlocked
        double LastAccessed;
        const char* Software;
        float VersionSec;
        bool Blocked;
    };
    // Full sets every column, with blocked 1 read as true. NotADate shows that text which cannot
    // be read as a time gives 0. AllEmpty shows that NULLs read as empty, zero and false.
    const Case cases[] = {
        {"Full", "'2024-03-05T10:20:30', 'Marnex 3', '2024-03-01', 1.25, 1", 45356.43090277778, "Marnex 3", 1.25f,
         true},
        {"NotADate", "'soon', NULL, NULL, NULL, 0", 0, "", 0, false},
        {"AllEmpty", "NULL, NULL, NULL, NULL, NULL", 0, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Ensure(*place, c.Name, edbtAlmanor, QStringLiteral("Filled")), 0);
        // The row-value UPDATE sets all five columns at once from the case's list of SQL literals.
        ASSERT_TRUE(place->Raw(c.Name,
                               QStringLiteral("UPDATE \"Description\" SET (\"LastAccessed\", "
                                              "\"LastAccessedSoftware\", \"LastBackup\", \"VersionSec\", "
                                              "\"UpgradesBlocked\") = (%1)")
                                   .arg(QString::fromLatin1(c.Values))));
        int16_t iResult = -5;
        const DatabaseDescription desc = Read(*place, c.Name, &iResult);
        ASSERT_EQ(iResult, 0);
        // LastAccessed is a double, so it is compared within 1e-6, not exactly.
        EXPECT_NEAR(desc.LastAccessed, c.LastAccessed, 1e-6);
        EXPECT_EQ(desc.LastAccessedSoftware, QString::fromLatin1(c.Software));
        EXPECT_FLOAT_EQ(desc.VersionSec, c.VersionSec);
        EXPECT_EQ(desc.UpgradesBlocked, c.Blocked);
        EXPECT_EQ(desc.Title, QStringLiteral("Filled"));
    }
}

TEST_P(DbEngine, CountDatabasesCountsOneTypeAndStopsAtTheLimit)
{
    MAKE_DB_PLACE(place, GetParam());
    // Types no other test of this program uses: the server is shared.
    for (const char* szName : {"CountA", "CountB", "CountC"})
        ASSERT_EQ(Ensure(*place, szName, edbtDravov1, QString::fromLatin1(szName)), 0);
    ASSERT_EQ(Ensure(*place, "CountOther", edbtOskeldv3, QStringLiteral("Other")), 0);

    struct Case
    {
        const char* Name;
        int32_t Type;
        int16_t Max;
        int32_t Expected;
    };
    // Max -1 and 0 both count every database of the type. 1 and 2 stop at that many. Type 77 has
    // no database and counts 0.
    const Case cases[] = {
        {"AllOfType", edbtDravov1, -1, 3}, {"NoLimitZero", edbtDravov1, 0, 3}, {"StopAtOne", edbtDravov1, 1, 1},
        {"StopAtTwo", edbtDravov1, 2, 2},  {"OtherType", edbtOskeldv3, -1, 1}, {"NoneOfType", 77, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The "stale" seed proves the first name is overwritten, and cleared when nothing is
        // found.
        QString strFirst = QStringLiteral("stale");
        int16_t iMax = c.Max;
        EXPECT_EQ(CountDatabases(place->Folder(), c.Type, strFirst, iMax, place->Connect()), c.Expected);
        if (c.Expected == 0) {
            EXPECT_TRUE(strFirst.isEmpty());
        } else {
            const QString strSuffix = place->IsFile() ? QStringLiteral(".qdb") : QString();
            // Which database comes first is not fixed, so any matching name is accepted; file
            // names carry .qdb.
            const QStringList names = c.Type == edbtOskeldv3
                ? QStringList{place->Name("CountOther") + strSuffix}
                : QStringList{place->Name("CountA") + strSuffix, place->Name("CountB") + strSuffix,
                              place->Name("CountC") + strSuffix};
            EXPECT_TRUE(names.contains(strFirst)) << strFirst.toStdString();
        }
    }
}

TEST_P(DbEngine, SilentModeIsHonouredInEveryReport)
{
    MAKE_DB_PLACE(place, GetParam());
    // A file that cannot be made (its folder is a file), or a name the server cannot keep.
    QString strTarget;
    if (place->IsFile()) {
        // A plain file named blocker makes blocker/Db impossible to create, since a folder would
        // have to exist at that path.
        QFile blocker(place->Folder() + QStringLiteral("/blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("x");
        blocker.close();
        strTarget = place->Folder() + QStringLiteral("/blocker/Db");
    } else {
        // 70 characters, plus the name's prefix, is over PostgreSQL's 63-byte identifier limit.
        strTarget = place->Name(QString(70, QLatin1Char('n')));
    }
    QString strTitle = QStringLiteral("t");
    // The same failure shows no box when silent and exactly one box when not.
    EXPECT_NE(EnsureDatabase(strTarget, edbtAlmanor, true, strTitle, place->Connect()), 0);
    EXPECT_TRUE(prompter.Boxes.isEmpty());
    EXPECT_NE(EnsureDatabase(strTarget, edbtAlmanor, false, strTitle, place->Connect()), 0);
    EXPECT_EQ(prompter.Boxes.size(), 1);
    if (!place->IsFile()) {
        QString strCount;
        place->Server()->Psql(QStringLiteral("postgres"),
                              QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE '%nnnnnnnnnn%'"),
                              &strCount);
        EXPECT_EQ(strCount.trimmed(), QStringLiteral("0")) << "a name the server would cut is not created cut";
    }
}

// Every TEST_P above runs once for files and once for the server, and DbKindName names each run.
INSTANTIATE_TEST_SUITE_P(Kinds, DbEngine, ::testing::Values(DbKind::File, DbKind::Server), DbKindName);
} // namespace

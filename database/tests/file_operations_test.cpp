// Copying, renaming and deleting database files, and the name and title
// checks on every way into the engine.
#include "database/engine/DatabaseEngine.h"
#include "database/engine/DbFileLock.h"
#include "database/engine/DbNameCheck.h"
#include "database/engine/QdbFile.h"
#include "database/operations/DbFileOperations.h"
#include "database/operations/cDatabases.h"
#include "database/tests/support/DbTestKinds.h"
#include "database/tests/support/LockHolder.h"
#include "database/tests/support/RecordingPrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {
class DbFileOps : public ::testing::Test
{
protected:
    // Databases go into a dbs sub-folder so that a name climbing out with ../ would land in the
    // temporary folder itself, where AllFiles still sees it and the before-and-after comparison
    // catches it.
    void SetUp() override
    {
        // If the temporary folder could not be made, every path below would be meaningless, so the
        // test stops at once.
        ASSERT_TRUE(m_dir.isValid());
        m_strFolder = m_dir.path() + "/dbs";
        QDir().mkpath(m_strFolder);
    }
    iDBCallback& Lib() { return *m_databases.Utilites(); }
    // Creates a Brisca database with an empty connection string; the Handled flag is a local
    // throwaway because only the returned result is checked.
    bool Create(const QString& strName, const QString& strTitle = QStringLiteral("Title"))
    {
        bool h = false;
        return Lib().CreateDatabase(edbtBrisca, m_strFolder, QString(), strName, strTitle, h);
    }
    // Builds the database file path; for the name Good in folder F this gives F/Good.qdb.
    QString Path(const QString& strName) const { return m_strFolder + "/" + strName + ".qdb"; }
    QString Title(const QString& strName)
    {
        bool h = false;
        auto p = Lib().GetDatabaseInformation(m_strFolder, QString(), strName, true, h);
        return p ? p->Description : QStringLiteral("<none>");
    }
    // Every file below the temporary folder, relative to it.
    QStringList AllFiles() const
    {
        QStringList files;
        // Hidden files are included so that leftover journals or dot files count as changes.
        // Sorting makes two listings comparable with ==.
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_dir.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // Removed, with all it holds, when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_strFolder;
    // Declared after the folder members, so it is destroyed before the temporary folder is
    // removed.
    cDatabases m_databases;
    // The tests read the messages shown to the user, such as refusals, from its Boxes.
    RecordingPrompter prompter;
};

// Each bad target name is tried on create, copy and rename. Every call must fail and the folder
// must hold exactly the same files, so a refusal that still writes, moves or deletes something is
// caught.
TEST_F(DbFileOps, NamesThatReachOutsideOrHideWhatTheyAreAreRefusedEverywhere)
{
    // Good is the copy source and the name that gOOD clashes with; Other is the rename source, so
    // copy and rename never share a source.
    ASSERT_TRUE(Create("Good"));
    ASSERT_TRUE(Create("Other"));
    // Snapshot taken after both creations; every attempt below is compared with it.
    const QStringList before = AllFiles();
    struct Case
    {
        const char* why;
        QString name;
    };
    // Covers path escapes, both separators, empty and blank names, a control character, two
    // invisible direction characters, an overlong name, a reserved word and a clash that ignores
    // case.
    const Case cases[] = {
        {"climbs out of the folder", QStringLiteral("../escape")},
        {"makes a sub-folder", QStringLiteral("a/b")},
        {"backslash", QStringLiteral("a\\b")},
        {"blank", QStringLiteral("   ")},
        {"empty", QString()},
        {"control character", QStringLiteral("tab\there")},
        {"right-to-left override", QStringLiteral("invoice\u202Egpj")},
        {"first-strong isolate", QStringLiteral("ab\u2068cd")},
        {"longer than a file name", QString(300, QLatin1Char('n'))},
        {"reserved", QStringLiteral("Backup")},
        {"an existing name in another case", QStringLiteral("gOOD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared for each case so the count below sees only the message from the create call.
        prompter.Boxes.clear();
        bool h = false;
        EXPECT_FALSE(Lib().CreateDatabase(edbtBrisca, m_strFolder, QString(), c.name, "T", h));
        // Only create is held to exactly one message; copy and rename are checked just for
        // failing.
        EXPECT_EQ(prompter.Boxes.size(), 1) << "a clear refusal";
        h = false;
        EXPECT_FALSE(Lib().CopyDatabase(edbtBrisca, m_strFolder, QString(), "Good", c.name, h));
        h = false;
        EXPECT_FALSE(Lib().RenameDatabase(edbtBrisca, m_strFolder, QString(), "Other", c.name, h));
        // Compared after all three calls, so a file left behind by any of them fails this case.
        EXPECT_EQ(AllFiles(), before) << "nothing made, moved or removed";
    }
    // The engine's own procedures check the path they are given as well.
    QString strTitle = QStringLiteral("T");
    // EnsureDatabase answers zero on success, as the race test expects, and nonzero here for a
    // path that leaves the folder.
    EXPECT_NE(EnsureDatabase(m_strFolder + "/../escape", edbtBrisca, true, strTitle, QString()), 0);
    // EnsureDatabase takes the path without its extension, as the Race test shows; a 300-character
    // name is refused before any file appears.
    EXPECT_NE(EnsureDatabase(m_strFolder + "/" + QString(300, 'n'), edbtBrisca, true, strTitle, QString()), 0);
    // A path through .. that resolves to a real database is still refused, and the final check
    // shows its title is still Title.
    EXPECT_FALSE(SetDatabaseTitle(m_strFolder + "/../dbs/Good.qdb", "T", QString()));
    // The escape attempt would have landed at the top of the temporary folder, outside dbs.
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/escape.qdb"));
    EXPECT_EQ(AllFiles(), before);
    EXPECT_EQ(Title("Good"), QStringLiteral("Title"));
}

// Boundary table for IsValidName. The second field selects the file-name rules, and a reason must
// be filled exactly when the name is refused.
TEST_F(DbFileOps, NameCheckTable)
{
    struct Case
    {
        QString name;
        bool file;
        bool valid;
    };
    // With file true, 243 characters pass and 244 fail. With file false, 63 'a' pass and 64 fail,
    // and 32 'é' also fail at 64 bytes though only 32 characters long. Quotes, a semicolon and an
    // apostrophe are allowed; a doubled dot is not.
    const Case cases[] = {
        {QStringLiteral("Station One"), true, true},
        {QStringLiteral("Q1 \"N\"; it's"), true, true},
        {QString(243, 'a'), true, true},
        {QString(244, 'a'), true, false},
        {QString(63, 'a'), false, true},
        {QString(64, 'a'), false, false},
        {QStringLiteral("é").repeated(32), false, false}, // 64 bytes
        {QStringLiteral("a..b"), true, false},
        {QStringLiteral("x\u200Fy"), false, false},
        {QStringLiteral(" "), false, false},
    };
    for (const Case& c : cases) {
        // Only the first 20 characters go into the trace, which keeps the long boundary cases
        // readable.
        SCOPED_TRACE(c.name.left(20).toStdString());
        QString strReason;
        EXPECT_EQ(DbNameCheck::IsValidName(c.name, c.file, &strReason), c.valid);
        // An empty reason means the name was accepted; a non-empty one means it was refused.
        EXPECT_EQ(strReason.isEmpty(), c.valid);
    }
}

// Titles lose leading and trailing spaces, tabs, CR and LF both on create and on change. A title
// that is blank once trimmed, or that holds a NUL, is refused and the stored title stays.
TEST_F(DbFileOps, TitlesAreTrimmedAlikeAndRefusedWithNul)
{
    ASSERT_TRUE(Create("T", "  Padded title \r\n"));
    EXPECT_EQ(Title("T"), QStringLiteral("Padded title"));
    EXPECT_TRUE(SetDatabaseTitle(Path("T"), QStringLiteral("\t Changed \r\n"), QString()));
    EXPECT_EQ(Title("T"), QStringLiteral("Changed"));
    EXPECT_FALSE(SetDatabaseTitle(Path("T"), QStringLiteral(" \r\n "), QString())) << "blank once trimmed";
    // The NUL is placed with QChar(0) between two parts; the whole title must be refused, not cut
    // at the NUL.
    EXPECT_FALSE(SetDatabaseTitle(Path("T"), QStringLiteral("cut") + QChar(0) + QStringLiteral("here"), QString()));
    EXPECT_EQ(Title("T"), QStringLiteral("Changed"));
    QString strTitle = QStringLiteral("nul") + QChar(0) + QStringLiteral("inside");
    // The title with a NUL makes EnsureDatabase fail with a nonzero result and leave no U.qdb
    // behind.
    EXPECT_NE(EnsureDatabase(m_strFolder + "/U", edbtBrisca, true, strTitle, QString()), 0);
    EXPECT_FALSE(QFile::exists(Path("U")));
}

// Three copies are taken while a second connection keeps committing. Each copy must show a state
// between transactions, which the zero sum and the full row count of the ledger prove.
TEST_F(DbFileOps, CopyIsConsistentWhileAnotherConnectionWrites)
{
    ASSERT_TRUE(Create("Busy"));
    // A table of rows whose sum stays 0 after every transaction of the writer.
    sqlite3* writer = nullptr;
    // A separate raw SQLite connection, not the engine, so its writes come from outside the code
    // under test.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(Path("Busy")).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // The writer waits up to 5 seconds for locks held by the copy instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(writer, 5000);
    // 20000 rows of 200 random bytes each give about 4,000,000 bytes of padding, so the copy has
    // real work while the writer runs.
    ASSERT_EQ(sqlite3_exec(writer,
                           "CREATE TABLE Ledger(id INTEGER PRIMARY KEY, amount INTEGER, pad BLOB);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 20000) "
                           "INSERT INTO Ledger(amount, pad) SELECT 0, randomblob(200) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Atomic because both the writer thread and the test thread read or write them.
    std::atomic<bool> bStop{false};
    std::atomic<int> lCommits{0};
    // The writer runs until bStop is set. A failed batch is rolled back so that the next BEGIN
    // IMMEDIATE does not find a transaction still open.
    std::thread t([&]() {
        // The two updates add 7 and take 7, so a copy holding one without the other would not sum
        // to zero. The first id falls in 1..20000 and the second in 19901..20000; if both hit the
        // same row, the net change is still zero.
        while (!bStop) {
            // Moves an amount between two rows far apart, in one transaction.
            if (sqlite3_exec(writer,
                             "BEGIN IMMEDIATE; UPDATE Ledger SET amount = amount + 7 WHERE id = abs(random()) % 20000 "
                             "+ 1; UPDATE Ledger SET amount = amount - 7 WHERE id = 20000 - abs(random()) % 100; "
                             "COMMIT;",
                             nullptr, nullptr, nullptr) == SQLITE_OK)
                ++lCommits;
            else
                sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
            // A busy program, not a tight loop that would starve every reader.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Each report is a whole percentage by integer division; for example lDone 200 of lTotal 400
    // gives 50.
    std::vector<int64_t> progress;
    DbFileOperations::Failure failure;
    int lCopies = 0;
    // Each copy goes to its own new file, Copy0 to Copy2, because a copy never replaces an
    // existing file.
    for (int i = 0; i < 3; ++i) {
        const QString strCopy = Path(QStringLiteral("Copy%1").arg(i));
        if (DbFileOperations::CopyDatabaseFile(
                Path("Busy"), strCopy, [&](int64_t lDone, int64_t lTotal) { progress.push_back(lDone * 100 / lTotal); },
                &failure))
            ++lCopies;
    }
    // The writer is stopped only after all three copies, so it ran during the whole of each one.
    bStop = true;
    t.join();
    sqlite3_close_v2(writer);
    // On a failed copy, the Description that CopyDatabaseFile filled in is printed.
    ASSERT_EQ(lCopies, 3) << failure.Description.toStdString();
    EXPECT_GT(lCommits.load(), 0) << "the writer wrote meanwhile";
    ASSERT_FALSE(progress.empty());
    // The last report must be exactly 100, meaning lDone reached lTotal.
    EXPECT_EQ(progress.back(), 100);
    for (int i = 0; i < 3; ++i) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(Path(QStringLiteral("Copy%1").arg(i))).constData(), &db,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        // The sum separates whole transactions from half ones, and the count shows that no row was
        // lost.
        sqlite3_prepare_v2(db, "SELECT sum(amount), count(*) FROM Ledger", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(stmt, 0), 0) << "every transaction whole or not at all";
        EXPECT_EQ(sqlite3_column_int64(stmt, 1), 20000);
        sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
        uint32_t lAppId = 0;
        // Each copy must keep the SQLite header kind and the engine's application id.
        EXPECT_EQ(QdbFile::ReadHeader(Path(QStringLiteral("Copy%1").arg(i)), &lAppId), QdbFile::HeaderKind::Sqlite);
        EXPECT_EQ(lAppId, QdbFile::ApplicationId);
    }
}

// A plain file already at the target name must survive a copy unchanged.
TEST_F(DbFileOps, CopyNeverReplacesAnExistingFile)
{
    ASSERT_TRUE(Create("Src", "Source"));
    QFile other(Path("Dst"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's file");
    other.close();
    DbFileOperations::Failure failure;
    // No progress callback is passed; the copy must fail rather than overwrite the file.
    EXPECT_FALSE(DbFileOperations::CopyDatabaseFile(Path("Src"), Path("Dst"), {}, &failure));
    QFile check(Path("Dst"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("someone else's file"));
}

// Rename onto a name in use is refused, also when the name differs only in case, with one message
// and both titles kept. A rename to a free name carries the title along, and changing only the
// case of its own name is allowed.
TEST_F(DbFileOps, RenameOntoAnExistingNameIsRefused)
{
    ASSERT_TRUE(Create("First", "One"));
    ASSERT_TRUE(Create("Second", "Two"));
    struct Case
    {
        const char* why;
        QString target;
    };
    // Loops over a braced list of Case values, one for each spelling of the clash.
    for (const Case& c : {Case{"exactly", "Second"}, Case{"in another case", "SECOND"}}) {
        SCOPED_TRACE(c.why);
        prompter.Boxes.clear();
        bool h = false;
        EXPECT_FALSE(Lib().RenameDatabase(edbtBrisca, m_strFolder, QString(), "First", c.target, h));
        EXPECT_EQ(prompter.Boxes.size(), 1);
        EXPECT_EQ(Title("First"), QStringLiteral("One"));
        EXPECT_EQ(Title("Second"), QStringLiteral("Two"));
    }
    bool h = false;
    EXPECT_TRUE(Lib().RenameDatabase(edbtBrisca, m_strFolder, QString(), "First", "Third", h));
    EXPECT_EQ(Title("Third"), QStringLiteral("One"));
    // The source file must be gone, not merely copied.
    EXPECT_FALSE(QFile::exists(Path("First")));
    h = false;
    // THIRD equals Third when case is ignored, yet renaming a database onto itself is not treated
    // as a clash.
    EXPECT_TRUE(Lib().RenameDatabase(edbtBrisca, m_strFolder, QString(), "Third", "THIRD", h))
        << "a database may change the case of its own name";
    EXPECT_EQ(Title("THIRD"), QStringLiteral("One"));
}

// While a lock holder has the file, delete and rename fail with an in-use message. Once an
// exclusive lock can be taken, delete removes the file together with its companion files.
TEST_F(DbFileOps, DeleteAndRenameWaitForExclusiveAccess)
{
    ASSERT_TRUE(Create("Held"));
    {
        // The lock is held only inside this block.
        LockHolder holder(Path("Held"));
        ASSERT_TRUE(holder.Holding());
        bool h = false;
        EXPECT_FALSE(Lib().DeleteDatabase(edbtBrisca, m_strFolder, QString(), "Held", h));
        h = false;
        EXPECT_FALSE(Lib().RenameDatabase(edbtBrisca, m_strFolder, QString(), "Held", "Moved", h));
        EXPECT_TRUE(QFile::exists(Path("Held")));
        // One message from delete and one from rename; the first must say that the file is in use
        // by another program.
        ASSERT_EQ(prompter.Boxes.size(), 2);
        EXPECT_TRUE(prompter.Boxes[0].Text.contains("in use by another program"));
    }
    {
        // The holder's process may take a moment to let go after it is stopped.
        DbFileLock wait;
        // Taking the lock exclusively within 5000 ms shows the holder has let go; the lock object
        // ends with the block.
        ASSERT_TRUE(wait.Acquire(Path("Held"), DbFileLock::Mode::Exclusive, 5000));
    }
    // Companions go after the database file; a missing file answers False
    // without a message, after removing companions left without it.
    QFile journal(Path("Held") + "-journal");
    // An empty journal beside the database, standing for a companion file that delete must also
    // remove.
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    bool h = false;
    prompter.Boxes.clear();
    // The name is given as Held.QDB, with the extension in upper case, and it still finds
    // Held.qdb.
    EXPECT_TRUE(Lib().DeleteDatabase(edbtBrisca, m_strFolder, QString(), "Held.QDB", h));
    EXPECT_FALSE(QFile::exists(Path("Held")));
    EXPECT_FALSE(QFile::exists(Path("Held") + "-journal"));
    // A -wal file with no database file beside it.
    QFile stale(Path("Gone") + "-wal");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    h = false;
    // False because the database is missing, yet its orphaned -wal is still removed and no message
    // is shown.
    EXPECT_FALSE(Lib().DeleteDatabase(edbtBrisca, m_strFolder, QString(), "Gone", h));
    EXPECT_FALSE(QFile::exists(Path("Gone") + "-wal"));
    EXPECT_TRUE(prompter.Boxes.isEmpty());
}

// The file exists and the other connection's schema is not yet committed. EnsureDatabase must wait
// for the commit and then finish the database with its own title.
TEST_F(DbFileOps, SecondValidationOfANewFileWaitsForTheFirst)
{
    // Another program has just made the file and is creating its tables in
    // an open transaction; validation here waits for it rather than failing.
    sqlite3* other = nullptr;
    // Opened with SQLITE_OPEN_CREATE, so the file exists from this point.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(Path("Race")).constData(), &other,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // The application id is set before BEGIN IMMEDIATE; the Description table and its unique index
    // stay uncommitted until the thread commits.
    ASSERT_EQ(sqlite3_exec(other,
                           ("PRAGMA application_id = " + std::to_string(int32_t(QdbFile::ApplicationId)) +
                            "; BEGIN IMMEDIATE; CREATE TABLE \"Description\" (\"Description\" VARCHAR(200), "
                            "\"Version\" REAL, \"VersionSec\" REAL, \"Type\" INTEGER, \"LastAccessed\" VARCHAR(200), "
                            "\"LastAccessedSoftware\" VARCHAR(200), \"LastBackup\" VARCHAR(200), \"UpgradesBlocked\" "
                            "INTEGER); CREATE UNIQUE INDEX \"Main\" ON \"Description\" (\"Description\");")
                               .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Commits after 300 ms, while EnsureDatabase is already running; other is captured by value.
    std::thread t([other]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    QString strTitle = QStringLiteral("Second");
    // Can succeed only after the commit, since it needs the committed schema; zero means success.
    const int32_t lResult = EnsureDatabase(m_strFolder + "/Race", edbtBrisca, true, strTitle, QString());
    t.join();
    sqlite3_close_v2(other);
    EXPECT_EQ(lResult, 0);
    // The title passed to EnsureDatabase is the one stored, so the validation completed the file.
    EXPECT_EQ(Title("Race"), QStringLiteral("Second"));
    // The wait must not show any message.
    EXPECT_TRUE(prompter.Boxes.isEmpty());
}
} // namespace

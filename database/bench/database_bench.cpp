// What the database library's user-facing work costs, measured on this
// machine's disk in a temporary folder:
//   - a folder of 1,000 databases: listing it, describing every database,
//     and the chooser from its call until the window shows all the tiles
//     (once reading the folder, once from descriptions held in memory, so
//     the widgets' own share is seen);
//   - a database of about 100 MB: copying it (the backup into a new file)
//     and compacting it (VACUUM INTO, check, swap), each against the sqlite3
//     program's own ".backup" and "VACUUM INTO" on the same file in the same
//     run.
// Prints a Markdown table of medians (milliseconds).
//
// Usage: database_bench [databases [megabytes [rounds]]]   (1000 100 3)

#include "database/chooser/frmChooseDatabase.h"
#include "database/engine/CompactRepairJetFile.h"
#include "database/engine/DatabaseEngine.h"
#include "database/operations/DbFileOperations.h"
#include "database/operations/cDBInfos.h"
#include "database/operations/cDBLibraryCallback.h"
#include "database/operations/cDatabases.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Elapsed time from a to b in milliseconds, with fractions kept.
double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// v is taken by value so sorting leaves the caller's samples as they were; an even count uses the
// upper middle, e.g. 1,2,3,4 gives 3, and no samples give 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Time(const std::function<void()>& fn)
{
    const auto t0 = Clock::now();
    fn();
    return Ms(t0, Clock::now());
}

// The chooser from the call until its window shows, then closed.
double TimeChooser(const QString& strFolder, iDBCallback* pCallback, int* plTiles)
{
    // Set only when the poll sees the window; the timer starts before ShowDialog so it fires from
    // inside the chooser's run.
    Clock::time_point tShown;
    QTimer poll;
    // Interval 0 fires on every pass of the event loop, so the moment of showing is caught at once
    // rather than up to an interval late.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        frmChooseDatabase* p = frmChooseDatabase::Current();
        if (p && p->isVisible()) {
            tShown = Clock::now();
            *plTiles = p->DatabaseCount();
            poll.stop();
            p->Cancel();
        }
    });
    poll.start();
    cDatabases databases;
    const auto t0 = Clock::now();
    // With pCallback the chooser is handed the held descriptions; with nullptr it reads the folder
    // itself.
    databases.ShowDialog(enDatabaseType(0), strFolder, QString(), true, nullptr, pCallback);
    return Ms(t0, tShown);
}

bool Sqlite3Program(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), args);
    // Waits up to ten minutes; success needs a normal exit with code 0, so a program that cannot
    // start also counts as failure.
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The ratio is ours over the reference, e.g. 120 ms against 100 ms prints 1.20; a reference of 0
// or less leaves the last two cells empty.
void Row(const char* szWhat, double dOurs, double dReference = -1)
{
    if (dReference > 0)
        std::printf("| %s | %.1f | %.1f | %.2f |\n", szWhat, dOurs, dReference, dOurs / dReference);
    else
        std::printf("| %s | %.1f | | |\n", szWhat, dOurs);
}
} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the chooser show with no display, unless the caller chose a
    // platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!qEnvironmentVariableIsSet("QUENDRA_HOME"))
        qputenv("QUENDRA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number; only the round count is forced to at least 1.
    const int lDatabases = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int lMegabytes = argc > 2 ? std::atoi(argv[2]) : 100;
    const int lRounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    QTemporaryDir dir;
    const QString strFolder = dir.path() + QStringLiteral("/many");
    QDir().mkpath(strFolder);
    // Timed once and printed in the heading line, not as a median.
    const double dCreate = Time([&]() {
        for (int i = 0; i < lDatabases; ++i) {
            QString strTitle = QStringLiteral("Station %1").arg(i + 1);
            // Names are padded to four digits, e.g. i = 6 gives Db0007; the types alternate
            // between two kinds.
            EnsureDatabase(strFolder + QStringLiteral("/Db%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                           i % 2 ? edbtMarnexv3 : edbtVL26Zelvo, true, strTitle, QString());
        }
    });

    cDBLibraryCallback lib;
    std::vector<double> list, describe, chooser, chooserHeld;
    int lTiles = 0, lHeldTiles = 0;
    for (int r = 0; r < lRounds; ++r) {
        QStringList names;
        list.push_back(Time([&]() {
            bool h = false;
            lib.GetAllDatabaseNames(strFolder, QString(), names, h);
        }));
        cDBInfos held;
        describe.push_back(Time([&]() {
            // Entries are described from index 1 on; entry 0 of the list is skipped.
            for (qsizetype i = 1; i < names.size(); ++i) {
                bool h = false;
                held.Add(lib.GetDatabaseInformation(strFolder, QString(), names.at(i), true, h));
            }
        }));
        // Each round times the chooser twice on the same folder, once reading it and once with the
        // descriptions just gathered.
        chooser.push_back(TimeChooser(strFolder, nullptr, &lTiles));
        chooserHeld.push_back(TimeChooser(strFolder, &held, &lHeldTiles));
    }

    // One large database: rows of random bytes, some deleted so compaction has work.
    const QString strBig = dir.path() + QStringLiteral("/Big.qdb");
    {
        QString strTitle = QStringLiteral("Big");
        EnsureDatabase(strBig, edbtBrisca, true, strTitle, QString());
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(strBig).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // lMegabytes × 1100 rows of 1000 random bytes: 100 gives 110,000 rows; deleting every 11th
        // id removes 10,000, leaving about 100 MB of data plus free pages for compaction.
        const std::string strSql = "CREATE TABLE Audio(id INTEGER PRIMARY KEY, data BLOB); BEGIN; "
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < " +
            std::to_string(lMegabytes * 1100) +
            ") INSERT INTO Audio(data) SELECT randomblob(1000) FROM n; COMMIT; "
            "DELETE FROM Audio WHERE id % 11 = 0;";
        sqlite3_exec(db, strSql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    // Measured after the deletions, so the freed pages still count in the size.
    const double dBigMb = QFile(strBig).size() / 1048576.0;

    std::vector<double> copy, backup, compact, vacuum;
    // One failed sqlite3 run turns this false, the && then skips later runs, and the reference
    // columns are left out of the table.
    bool bSqlite3 = true;
    for (int r = 0; r < lRounds; ++r) {
        const QString strCopy = dir.path() + QStringLiteral("/Copy%1.qdb").arg(r);
        const QString strBackup = dir.path() + QStringLiteral("/Backup%1.qdb").arg(r);
        const QString strVacuum = dir.path() + QStringLiteral("/Vacuum%1.qdb").arg(r);
        copy.push_back(Time([&]() { DbFileOperations::CopyDatabaseFile(strBig, strCopy, {}, nullptr); }));
        backup.push_back(Time([&]() {
            bSqlite3 = bSqlite3 && Sqlite3Program({strBig, QStringLiteral(".backup '%1'").arg(strBackup)});
        }));
        // The compaction swaps its result into strBig, so the VACUUM INTO that follows and every
        // later round read the already compacted file.
        compact.push_back(Time([&]() { CompactRepairJetFile(strBig, true); }));
        vacuum.push_back(Time([&]() {
            bSqlite3 = bSqlite3 && Sqlite3Program({strBig, QStringLiteral("VACUUM INTO '%1'").arg(strVacuum)});
        }));
        // Removed each round so the next round writes new files and the disk holds only one set at
        // a time.
        QFile::remove(strCopy);
        QFile::remove(strBackup);
        QFile::remove(strVacuum);
    }

    std::printf("Databases: %d (made in %.0f ms); large database: %.1f MB; rounds: %d; sqlite3 %s\n\n", lDatabases,
                dCreate, dBigMb, lRounds, sqlite3_libversion());
    std::printf("| What | This library (ms) | sqlite3 program (ms) | Ratio |\n|---|---|---|---|\n");
    Row("list the folder's databases", Median(list));
    Row("describe every database", Median(describe));
    std::printf("| chooser shows %d tiles, reading the folder | %.1f | | |\n", lTiles, Median(chooser));
    std::printf("| chooser shows %d tiles, descriptions held | %.1f | | |\n", lHeldTiles, Median(chooserHeld));
    if (bSqlite3) {
        Row("copy the large database (backup into a new file)", Median(copy), Median(backup));
        Row("compact the large database (VACUUM INTO, check, swap)", Median(compact), Median(vacuum));
    } else {
        Row("copy the large database (sqlite3 program not available)", Median(copy));
        Row("compact the large database (sqlite3 program not available)", Median(compact));
    }
    return 0;
}

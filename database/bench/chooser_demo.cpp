// Opens the chooser on a folder of demonstration databases of several types,
// as a user would see it, and saves a picture of the window. A program for
// the screenshot script (run under Xvfb); not installed.
//
// Usage: database_chooser_demo <picture.png>

#include "database/chooser/frmChooseDatabase.h"
#include "database/engine/DatabaseEngine.h"
#include "database/operations/cDatabases.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sqlite3.h>

namespace {
// One demonstration database: file name, title, type, the version written into Description, and
// the last-used time.
struct Demo
{
    const char* name;
    const char* title;
    enDatabaseType type;
    double version;
    const char* lastUsed; // empty: never used
};

void Make(const QString& strFolder, const Demo& d)
{
    const QString strPath = strFolder + QLatin1Char('/') + QLatin1String(d.name);
    QString strTitle = QLatin1String(d.title);
    // The file opened below is this path with .qdb added.
    EnsureDatabase(strPath, d.type, true, strTitle, QString());
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(strPath + QStringLiteral(".qdb")).constData(), &db, SQLITE_OPEN_READWRITE,
                    nullptr);
    sqlite3_stmt* stmt = nullptr;
    // Sets every Description row; when lastUsed is empty, ?2 stays unbound and SQLite writes NULL.
    sqlite3_prepare_v2(db, "UPDATE Description SET Version = ?1, LastAccessed = ?2", -1, &stmt, nullptr);
    sqlite3_bind_double(stmt, 1, d.version);
    if (*d.lastUsed)
        sqlite3_bind_text(stmt, 2, d.lastUsed, -1, SQLITE_STATIC);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}
} // namespace

int main(int argc, char** argv)
{
    // Unless the caller chose one, QUENDRA_HOME points at a throwaway folder; it is set before
    // QApplication is built.
    QTemporaryDir home;
    if (!qEnvironmentVariableIsSet("QUENDRA_HOME"))
        qputenv("QUENDRA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: database_chooser_demo <picture.png>\n");
        return 2;
    }
    const QString strPicture = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    const Demo demos[] = {
        {"Breakfast", "Breakfast Show Music", edbtVL26Zelvo, 2.61, "2026-12-14T06:05:12"},
        {"Drive", "Drive Time Music", edbtVL26Zelvo, 2.6, "2026-12-13T16:30:00"},
        {"Imaging", "Station Imaging and Jingles", edbtMarnexv3, 3.1, "2026-12-10T09:41:27"},
        {"Adverts", "Commercial Schedule", edbtTrevantv3, 3.0, "2026-11-28T00:00:00"},
        {"Archive", "Archive 1998-2004", edbtMarnex, 2.0, ""},
        {"News", "Newsroom Audio", edbtOskeldv3, 1.0, "2026-12-14T07:59:59"},
        {"Weekend", "Weekend Specialist Shows", edbtMarnexv35, 3.5, "2026-12-12T22:15:00"},
    };
    for (const Demo& d : demos)
        Make(dir.path(), d);

    // Stays 1 unless the picture is saved, so any path that never reaches the save reports
    // failure.
    int lResult = 1;
    QTimer poll;
    poll.setInterval(50);
    // The timer fires while ShowDialog holds the chooser open, checking every 50 ms until the
    // window exists and is visible, then stops so the grab is scheduled only once.
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        frmChooseDatabase* p = frmChooseDatabase::Current();
        if (!p || !p->isVisible())
            return;
        poll.stop();
        // Give the window system a moment to map and paint it.
        QTimer::singleShot(500, [&, p]() {
            // Tile 3 is put into state 1 and events are processed so that change is painted before
            // the grab.
            p->Tile(3)->SetState(1);
            QApplication::processEvents();
            lResult = p->grab().save(strPicture) ? 0 : 1;
            // Closing the chooser lets ShowDialog return, and main then returns lResult.
            p->Cancel();
        });
    });
    poll.start();
    cDatabases databases;
    databases.ShowDialog(enDatabaseType(0), dir.path(), QString(), true);
    return lResult;
}

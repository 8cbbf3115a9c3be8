// What holds only for server databases: the catalog decides what exists, an
// unreachable server is an error that creates nothing, the connection string
// shows nowhere, system databases are not offered.
#include "database/engine/DatabaseEngine.h"
#include "common/testsupport/DebugLogCapture.h"
#include "database/tests/support/DbTestKinds.h"
#include "database/tests/support/RecordingPrompter.h"
#include "database/engine/enDatabaseType.h"

#include <gtest/gtest.h>

namespace {
// Every connection string must make EnsureDatabase fail with exactly one box when not silent and
// none when silent, and the read, count and title calls must fail too. Afterwards neither the
// boxes nor the debug log may hold any setting from any string.
TEST(DbServerDatabases, UnreachableServerIsAnErrorThatCreatesNothingAndShowsNoSettings)
{
    RecordingPrompter prompter;
    DebugLogCapture log;
    // The cases cover key-value strings, a string with an unclosed quote that cannot be parsed,
    // and the URI form.
    const QStringList connects = {
        QStringLiteral(
            "host=/nonexistent-qddb-socket port=5999 user=someone password=Secret-Pass-77 connect_timeout=3"),
        QStringLiteral("host='/nonexistent-qddb-socket password=Secret-Pass-77"), // not even readable
        QStringLiteral("postgresql://someone:Secret-Pass-77@/db?host=/nonexistent-qddb-socket&connect_timeout=3"),
        // Settings libpq quotes back in its reason (no name look-up needed for either).
        QStringLiteral("hostaddr=Secret-Addr-77 user=someone password=Secret-Pass-77"),
        QStringLiteral("host=/nonexistent-qddb-socket port=Secret-Port-77 password=Secret-Pass-77"),
    };
    for (const QString& strConnect : connects) {
        SCOPED_TRACE(strConnect.toStdString());
        // Boxes are cleared for each case so the size checks count only this case's messages. The
        // log is not cleared, so the final scan covers every case.
        prompter.Boxes.clear();
        QString strTitle = QStringLiteral("t");
        EXPECT_NE(EnsureDatabase(QStringLiteral("Anything"), edbtAlmanor, false, strTitle, strConnect), 0);
        ASSERT_EQ(prompter.Boxes.size(), 1);
        EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("connecting to the database server")));
        // With the third argument true the call must still fail but add no box, so the count stays
        // at one from the call above.
        EXPECT_NE(EnsureDatabase(QStringLiteral("Anything"), edbtAlmanor, true, strTitle, strConnect), 0);
        EXPECT_EQ(prompter.Boxes.size(), 1) << "silent";

        DatabaseDescription desc;
        EXPECT_EQ(ReadDatabaseDescription(QStringLiteral("Anything"), desc, true, strConnect), -1);
        QString strFirst;
        int16_t iMax = -1;
        // -1 rather than a count, so an unreachable server is not read as a server with no
        // databases.
        EXPECT_EQ(CountDatabases(QString(), edbtAlmanor, strFirst, iMax, strConnect), -1);
        EXPECT_FALSE(SetDatabaseTitle(QStringLiteral("Anything"), QStringLiteral("x"), strConnect));
    }
    // Box texts and the whole log are joined into one text so each setting is searched for once
    // across everything shown.
    const QString strShown = prompter.AllTexts().join(QLatin1Char('\n')) + log.Text();
    // Keeps the absence checks below from passing merely because nothing was logged.
    EXPECT_FALSE(log.Text().isEmpty()) << "the log was written";
    EXPECT_FALSE(strShown.contains(QStringLiteral("Secret-Pass-77")));
    EXPECT_FALSE(strShown.contains(QStringLiteral("nonexistent-qddb-socket")));
    EXPECT_FALSE(strShown.contains(QStringLiteral("someone")));
    EXPECT_FALSE(strShown.contains(QStringLiteral("Secret-Addr-77")));
    EXPECT_FALSE(strShown.contains(QStringLiteral("Secret-Port-77")));
}

// A server that is reached but refuses the login must also be reported as a connection failure,
// with neither the user, the password nor the socket folder shown.
TEST(DbServerDatabases, ALoginTheServerRefusesShowsNoSettings)
{
    RecordingPrompter prompter;
    DebugLogCapture log;
    REQUIRE_PG_SERVER(server);
    // The server names the refused user in its reason.
    const QString strConnect = server->ConnectString() + QStringLiteral(" user=Secret-User-77 password=Secret-Pass-77");
    QString strTitle = QStringLiteral("t");
    EXPECT_NE(EnsureDatabase(QStringLiteral("Anything"), edbtAlmanor, false, strTitle, strConnect), 0);
    ASSERT_EQ(prompter.Boxes.size(), 1);
    EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("connecting to the database server")));
    DatabaseDescription desc;
    EXPECT_EQ(ReadDatabaseDescription(QStringLiteral("Anything"), desc, true, strConnect), -1);
    const QString strShown = prompter.AllTexts().join(QLatin1Char('\n')) + log.Text();
    EXPECT_FALSE(strShown.contains(QStringLiteral("Secret-User-77"))) << strShown.toStdString();
    EXPECT_FALSE(strShown.contains(QStringLiteral("Secret-Pass-77")));
    // The connect string is "host=<folder> user=postgres", so the text after the first '=' up to
    // the first space is the socket folder.
    EXPECT_FALSE(
        strShown.contains(server->ConnectString().section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0)));
}

// Of the two databases made, only the plain name may count. The one with a dollar is left out, and
// so is postgres even after it gets a Description table with a row. So the count is 1 and Sales
// comes first.
TEST(DbServerDatabases, SystemDatabasesAndNamesWithADollarAreNotCounted)
{
    RecordingPrompter prompter;
    MAKE_DB_PLACE(place, DbKind::Server);
    QString strTitle = QStringLiteral("t");
    ASSERT_EQ(EnsureDatabase(place->Name("Sales$Old"), edbtVL26Zelvo, true, strTitle, place->Connect()), 0);
    ASSERT_EQ(EnsureDatabase(place->Name("Sales"), edbtVL26Zelvo, true, strTitle, place->Connect()), 0);
    // The server's own database made to look like a managed one still does not count.
    ASSERT_TRUE(place->Server()->Psql(QStringLiteral("postgres"),
                                      QStringLiteral("CREATE TABLE \"Description\" (\"Description\" text, \"Type\" "
                                                     "integer); INSERT INTO \"Description\" VALUES ('sys', 14)")));
    QString strFirst;
    int16_t iMax = -1;
    EXPECT_EQ(CountDatabases(QString(), edbtVL26Zelvo, strFirst, iMax, place->Connect()), 1);
    EXPECT_EQ(strFirst, place->Name("Sales"));
    // The mixed-case and upper-case names are expected to match, so the check must not depend on
    // letter case.
    EXPECT_TRUE(IsSystemDatabaseName(QStringLiteral("TempDB")));
    EXPECT_TRUE(IsSystemDatabaseName(QStringLiteral("MASTER")));
    EXPECT_FALSE(IsSystemDatabaseName(QStringLiteral("SalesOld")));
    // The server is shared by every test of the program, so the table is dropped to leave postgres
    // as it was. The result is not checked.
    place->Server()->Psql(QStringLiteral("postgres"), QStringLiteral("DROP TABLE \"Description\""));
}

// The string names template1 as its database. The new database must still be made under its own
// name, template1 must get no Description table, and the description read back must keep the
// caller's whole string.
TEST(DbServerDatabases, TheCallersDatabaseSettingIsNotWhereDatabasesAreMade)
{
    RecordingPrompter prompter;
    MAKE_DB_PLACE(place, DbKind::Server);
    const QString strConnect = place->Connect() + QStringLiteral(" dbname=template1 application_name=host");
    QString strTitle = QStringLiteral("Named");
    ASSERT_EQ(EnsureDatabase(place->Name("Named"), edbtAlmanor, true, strTitle, strConnect), 0);
    QString strOut;
    ASSERT_TRUE(place->Server()->Psql(QStringLiteral("template1"),
                                      QStringLiteral("SELECT to_regclass('\"Description\"') IS NULL"), &strOut));
    // psql with -A -t prints a bare boolean, so a trimmed "t" means to_regclass found no such
    // table there.
    EXPECT_EQ(strOut.trimmed(), QStringLiteral("t"))
        << "the named database of the string is only where the catalog is asked";
    DatabaseDescription desc;
    ASSERT_EQ(ReadDatabaseDescription(place->Name("Named"), desc, false, strConnect), 0);
    EXPECT_EQ(desc.Title, QStringLiteral("Named"));
    EXPECT_EQ(desc.Connect, strConnect);
}

// A database that exists in the catalog but refuses connections must give an opening error naming
// it, not a creation. Reading its description fails with -1.
TEST(DbServerDatabases, ADatabaseInTheCatalogThatCannotBeOpenedIsAnErrorNotACreation)
{
    RecordingPrompter prompter;
    MAKE_DB_PLACE(place, DbKind::Server);
    ASSERT_TRUE(place->MakeEmpty("Closed"));
    ASSERT_TRUE(place->Server()->Psql(
        QStringLiteral("postgres"),
        QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false").arg(place->Name("Closed"))));
    QString strTitle = QStringLiteral("t");
    EXPECT_NE(EnsureDatabase(place->Name("Closed"), edbtAlmanor, false, strTitle, place->Connect()), 0);
    ASSERT_EQ(prompter.Boxes.size(), 1);
    EXPECT_TRUE(prompter.Boxes[0].Text.contains(QStringLiteral("opening the database ") + place->Name("Closed")));
    DatabaseDescription desc;
    EXPECT_EQ(ReadDatabaseDescription(place->Name("Closed"), desc, false, place->Connect()), -1);
}
} // namespace

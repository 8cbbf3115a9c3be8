// The operations under the calling protocol, with a host implementation that
// records what it is asked, on database files and on the test server.
#include "database/operations/DbCallProtocol.h"
#include "database/operations/cDBLibraryCallback.h"
#include "database/operations/cDatabases.h"
#include "database/tests/support/DbTestKinds.h"
#include "database/tests/support/RecordingCallback.h"
#include "database/tests/support/RecordingPrompter.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Parameterised over DbKind, so each test runs once on database files and once on the test server.
class DbOperations : public ::testing::TestWithParam<DbKind>
{
protected:
    // Collects the messages shown and supplies the answers to questions asked during the test.
    RecordingPrompter prompter;
};

// Every member of the interface in one run: first a host that leaves all to
// the library (the host is asked first, with Handled false, and the library
// then does the work), then a host that handles all (the library is never
// reached). Notifications go to both.
TEST_P(DbOperations, CallingProtocolOverEveryMember)
{
    // place supplies the folder, the connect text and the database names to use for the current
    // kind.
    MAKE_DB_PLACE(place, GetParam());
    const bool bFile = place->IsFile();
    const QString strLoc = place->Folder(), strConn = place->Connect();
    const QString strA = place->Name("Alpha"), strB = place->Name("Beta"), strC = place->Name("Gamma");
    cDatabases databases;
    RecordingCallback host;
    // Calls go first to host and then, unless the host handled them, to the library's utilities
    // object.
    DbCallProtocol protocol(&host, databases.Utilites());
    const enDatabaseType type = edbtMarnexv3;

    // Each step names the member, calls it on whichever implementation the protocol hands over,
    // and turns the result into text, so one expected string per kind is enough.
    struct Step
    {
        QString member;
        std::function<QString(iDBCallback&, bool&)> call;
        QString fileResult;   // what the library answers on files
        QString serverResult; // and on the server
    };
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // Steps run in order and build on each other. Alpha is created, retitled and copied to Beta,
    // Beta is renamed to Gamma, and Gamma is compacted and then deleted. On the server, copy,
    // rename, compaction and delete answer false.
    const std::vector<Step> steps = {
        {"CreateDatabase",
         [&](iDBCallback& cb, bool& h) { return b(cb.CreateDatabase(type, strLoc, strConn, strA, "Alpha title", h)); },
         "true", "true"},
        {"GetAllDatabaseNames",
         [&](iDBCallback& cb, bool& h) {
             QStringList names;
             const int16_t n = cb.GetAllDatabaseNames(strLoc, strConn, names, h);
             // Gives 1 when the count is one less than the list length, the first entry is empty
             // and Alpha is listed; the library fills the list with a leading empty entry.
             return QString::number(n == names.size() - 1 && names.value(0).isEmpty() && names.contains(strA));
         },
         "1", "1"},
        {"GetDatabaseInformation",
         [&](iDBCallback& cb, bool& h) {
             auto p = cb.GetDatabaseInformation(strLoc, strConn, strA, true, h);
             // The type is written as its number, so the expected text carries that number.
             return p ? p->DBName + "|" + p->Description + "|" + QString::number(p->QDRDBType) : QStringLiteral("none");
         },
         strA + "|Alpha title|11", strA + "|Alpha title|11"},
        {"ReTitleDatabase",
         [&](iDBCallback& cb, bool& h) {
             // The leading space and the trailing CR LF must be trimmed, which is checked after
             // the loop.
             return b(cb.ReTitleDatabase(type, strLoc, strConn, strA, " New title\r\n", h));
         },
         "true", "true"},
        {"CopyDatabase",
         [&](iDBCallback& cb, bool& h) { return b(cb.CopyDatabase(type, strLoc, strConn, strA, strB, h)); }, "true",
         "false"},
        {"RenameDatabase",
         [&](iDBCallback& cb, bool& h) { return b(cb.RenameDatabase(type, strLoc, strConn, strB, strC, h)); }, "true",
         "false"},
        {"CompactRepairDatabase",
         [&](iDBCallback& cb, bool& h) { return b(cb.CompactRepairDatabase(strLoc, strConn, strC, h)); }, "true",
         "false"},
        {"DeleteDatabase",
         [&](iDBCallback& cb, bool& h) { return b(cb.DeleteDatabase(type, strLoc, strConn, strC, h)); }, "true",
         "false"},
    };

    // One Yes answer for the question that compaction asks before it runs.
    prompter.Answers = {Prompter::Answer::Yes}; // the compaction's question
    for (const Step& s : steps) {
        SCOPED_TRACE(s.member.toStdString());
        host.Calls.clear();
        // Starts true so that Run itself must clear it.
        bool bFailed = true;
        const QString strResult =
            protocol.Run<QString>(s.member.toLatin1().constData(), QStringLiteral("failed"), s.call, &bFailed);
        EXPECT_FALSE(bFailed);
        EXPECT_EQ(strResult, bFile ? s.fileResult : s.serverResult);
        // Exactly one recorded call per step means the host was asked once, before the library.
        ASSERT_EQ(host.Calls.size(), 1) << "the host is asked first";
        EXPECT_TRUE(host.Calls[0].startsWith(s.member + "(")) << host.Calls[0].toStdString();
        // The host's record ends in NotHandled, so it left Handled false and the library did the
        // work.
        EXPECT_TRUE(host.Calls[0].endsWith("|NotHandled")) << "with Handled false";
    }

    // What the library did: the title trimmed; on files the copy renamed and
    // deleted, on the server the four administrator's refusals.
    bool h = false;
    // Alpha still exists on both kinds, now with the trimmed title.
    auto pInfo = databases.Utilites()->GetDatabaseInformation(strLoc, strConn, strA, true, h);
    ASSERT_TRUE(pInfo);
    EXPECT_EQ(pInfo->Description, QStringLiteral("New title"));
    if (bFile) {
        EXPECT_TRUE(QFile::exists(strLoc + "/" + strA + ".qdb"));
        EXPECT_FALSE(QFile::exists(strLoc + "/" + strB + ".qdb"));
        EXPECT_FALSE(QFile::exists(strLoc + "/" + strC + ".qdb")) << "deleted";
        // Compaction left a backup named after the database with -0001.BAK appended.
        EXPECT_TRUE(QFile::exists(strLoc + "/" + strC + "-0001.BAK")) << "the compaction's backup";
    } else {
        QStringList texts;
        for (const auto& box : prompter.Boxes)
            texts << box.Text;
        // Each refused server operation shows its own message naming the verb.
        for (const char* sz : {"copy", "rename", "repair", "delete"})
            EXPECT_TRUE(texts.contains(QStringLiteral("You must ask your administrator to %1 the Database on the SQL "
                                                      "Server")
                                           .arg(QLatin1String(sz))))
                << sz;
    }

    // A title holding NUL is refused, not cut, on both kinds; the stored one stays.
    h = false;
    // A title with a NUL is refused, not cut at the NUL.
    EXPECT_FALSE(databases.Utilites()->ReTitleDatabase(type, strLoc, strConn, strA,
                                                       QStringLiteral("cut") + QChar(0) + QStringLiteral("here"), h));
    h = false;
    EXPECT_EQ(databases.Utilites()->GetDatabaseInformation(strLoc, strConn, strA, true, h)->Description,
              QStringLiteral("New title"));
    h = false;
    // Creating with such a title fails, and the next check shows that nothing was made.
    EXPECT_FALSE(databases.Utilites()->CreateDatabase(type, strLoc, strConn, place->Name("Nul"),
                                                      QStringLiteral("a") + QChar(0) + QStringLiteral("b"), h));
    h = false;
    EXPECT_FALSE(databases.Utilites()->GetDatabaseInformation(strLoc, strConn, place->Name("Nul"), true, h))
        << "nothing made for a refused title";

    // A host that handles everything: its answers count, the library does nothing.
    host.HandleMembers = QStringList{"CreateDatabase", "DeleteDatabase", "ReTitleDatabase"};
    // The answer the host gives for the members it handles; here both create and retitle return
    // true.
    host.HandledResult = true;
    host.Calls.clear();
    const QString strNever = place->Name("Never");
    // The true result comes from the host. The library is never asked, so Never does not exist
    // afterwards.
    EXPECT_TRUE(protocol.Run<bool>("CreateDatabase", false, [&](iDBCallback& cb, bool& hh) {
        return cb.CreateDatabase(type, strLoc, strConn, strNever, "x", hh);
    }));
    EXPECT_TRUE(protocol.Run<bool>("ReTitleDatabase", false, [&](iDBCallback& cb, bool& hh) {
        return cb.ReTitleDatabase(type, strLoc, strConn, strA, "Host's title", hh);
    }));
    h = false;
    EXPECT_FALSE(databases.Utilites()->GetDatabaseInformation(strLoc, strConn, strNever, true, h))
        << "the library was not asked to create it";
    h = false;
    // The host's title never reached the library, so New title stays.
    EXPECT_EQ(databases.Utilites()->GetDatabaseInformation(strLoc, strConn, strA, true, h)->Description,
              QStringLiteral("New title"));

    // Notifications reach the host and then the library (which does nothing).
    host.Calls.clear();
    // Notify has no result and no Handled flag; the host records the call and the library then
    // ignores it.
    protocol.Notify("DatabaseRenamed",
                    [&](iDBCallback& cb) { cb.DatabaseRenamed(type, strLoc, strConn, strA, QStringLiteral("x")); });
    // The host records the type as its number and the arguments joined by commas.
    EXPECT_EQ(host.Calls, QStringList{"DatabaseRenamed(11, " + strLoc + ", " + strConn + ", " + strA + ", x)"});
}

// DbKindName names each instance after its kind.
INSTANTIATE_TEST_SUITE_P(Kinds, DbOperations, ::testing::Values(DbKind::File, DbKind::Server), DbKindName);

// The library implementation sets Handled on every member except CompactRepairDatabase, which
// leaves it false. The cases run in order and build on each other: One is copied to Two, Two is
// renamed to Three, and Three is deleted last.
TEST(DbLibraryCallback, SetsHandledExceptWhenCompacting)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    cDBLibraryCallback lib;
    const QString strLoc = dir.path();
    struct Case
    {
        const char* member;
        std::function<void(bool&)> call;
        bool handledAfter;
    };
    const Case cases[] = {
        {"CreateDatabase", [&](bool& h) { lib.CreateDatabase(edbtBrisca, strLoc, "", "One", "One", h); }, true},
        {"CopyDatabase", [&](bool& h) { lib.CopyDatabase(edbtBrisca, strLoc, "", "One", "Two", h); }, true},
        {"RenameDatabase", [&](bool& h) { lib.RenameDatabase(edbtBrisca, strLoc, "", "Two", "Three", h); }, true},
        {"ReTitleDatabase", [&](bool& h) { lib.ReTitleDatabase(edbtBrisca, strLoc, "", "One", "T", h); }, true},
        {"GetAllDatabaseNames",
         [&](bool& h) {
             QStringList names;
             lib.GetAllDatabaseNames(strLoc, "", names, h);
         },
         true},
        {"GetDatabaseInformation", [&](bool& h) { lib.GetDatabaseInformation(strLoc, "", "Missing", true, h); }, true},
        {"CompactRepairDatabase", [&](bool& h) { lib.CompactRepairDatabase(strLoc, "", "One", h); }, false},
        {"DeleteDatabase", [&](bool& h) { lib.DeleteDatabase(edbtBrisca, strLoc, "", "Three", h); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // Each case starts from false, so only the member can make it true.
        bool bHandled = false;
        c.call(bHandled);
        EXPECT_EQ(bHandled, c.handledAfter);
    }
}

// An empty folder gives 0 and a list reset to one empty entry, dropping stale content. An unknown
// name returns no record but still sets Handled.
TEST(DbLibraryCallback, EmptyFolderListsNothingAndUnknownNameHasNoInformation)
{
    QTemporaryDir dir;
    cDatabases databases;
    QStringList names{"stale"};
    bool h = false;
    EXPECT_EQ(databases.Utilites()->GetAllDatabaseNames(dir.path(), QString(), names, h), 0);
    EXPECT_EQ(names, QStringList{QString()});
    h = false;
    EXPECT_FALSE(databases.Utilites()->GetDatabaseInformation(dir.path(), QString(), "Nobody", true, h));
    EXPECT_TRUE(h);
    // Utilites hands back the same object on every call.
    EXPECT_EQ(databases.Utilites(), databases.Utilites()) << "the same object every time";
}

// Creating a name that already exists succeeds but keeps the first title; the count is 1 and the
// first name comes with its .qdb extension.
TEST(DbLibraryCallback, CreatingAnExistingDatabaseKeepsItsTitle)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    cDatabases databases;
    bool h = false;
    ASSERT_TRUE(databases.Utilites()->CreateDatabase(edbtTrevant, dir.path(), "", "Sales", "First", h));
    h = false;
    EXPECT_TRUE(databases.Utilites()->CreateDatabase(edbtTrevant, dir.path(), "", "Sales", "Second", h));
    h = false;
    EXPECT_EQ(databases.Utilites()->GetDatabaseInformation(dir.path(), "", "Sales", true, h)->Description,
              QStringLiteral("First"));
    QString strConnect, strFirst;
    int16_t iMax = -1;
    EXPECT_EQ(databases.Utilites()->GetNumberDatabases(edbtTrevant, dir.path(), strConnect, strFirst, iMax), 1);
    EXPECT_EQ(strFirst, QStringLiteral("Sales.qdb"));
}

// When the host throws in CreateDatabase, Run returns the failure value, sets bFailed and shows
// one message naming the member, and the library creates no file.
TEST(DbCallProtocol, AHostThatThrowsEndsTheCallWithoutTheLibrary)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    cDatabases databases;
    RecordingCallback host;
    // The host throws both in the call and in the notification.
    host.ThrowMembers = QStringList{"CreateDatabase", "DatabaseCreated"};
    DbCallProtocol protocol(&host, databases.Utilites());
    bool bFailed = false;
    const bool bResult = protocol.Run<bool>(
        "CreateDatabase", false,
        [&](iDBCallback& cb, bool& h) { return cb.CreateDatabase(edbtBrisca, dir.path(), "", "Thrown", "T", h); },
        &bFailed);
    EXPECT_FALSE(bResult);
    EXPECT_TRUE(bFailed);
    EXPECT_FALSE(QFile::exists(dir.path() + "/Thrown.qdb")) << "the library was not asked after the host failed";
    ASSERT_EQ(prompter.Boxes.size(), 1);
    EXPECT_TRUE(prompter.Boxes[0].Text.contains("host failure in CreateDatabase"))
        << prompter.Boxes[0].Text.toStdString();
    // An exception thrown by the host during a notification stays inside Notify.
    EXPECT_NO_THROW(protocol.Notify(
        "DatabaseCreated", [&](iDBCallback& cb) { cb.DatabaseCreated(edbtBrisca, dir.path(), "", "Thrown", "T"); }));
}
} // namespace

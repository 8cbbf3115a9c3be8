// The information record's text form and the collection of records, as a
// collection and as an operations implementation handed to the chooser.
#include "database/chooser/frmChooseDatabase.h"
#include "database/engine/cDBInfo.h"
#include "database/operations/cDBInfos.h"
#include "database/operations/cDatabases.h"
#include "database/tests/support/DbTestKinds.h"
#include "database/tests/support/RecordingPrompter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Makes a shared record with only DBName set; every other field keeps the value a
// default-constructed cDBInfo gives it.
std::shared_ptr<cDBInfo> Info(const QString& strName)
{
    auto p = std::make_shared<cDBInfo>();
    p->DBName = strName;
    return p;
}

// Serialisation followed by SetSerialisation must give back every field. This includes text with
// quotes, spaces, tabs, braces, pipes and equals signs, an empty LastBackup and a fractional
// LastAccessed.
TEST(DbInfoText, EveryFieldReadsBackUnchanged)
{
    cDBInfo info;
    info.DBLocation = QStringLiteral("/srv/data bases/\"quoted\"");
    info.DBConnect = QStringLiteral("host=db user=x password='a b=c' {braces}, | pipe");
    info.DBName = QStringLiteral("Station One");
    info.DBFilename = QStringLiteral("/srv/data bases/Station One.qdb");
    info.Description = QStringLiteral("Title with \"quotes\", = and\ta tab");
    info.DBVersion = QStringLiteral("3.40.1");
    info.QDRVersion = 2.5f;
    info.QDRDBType = edbtVL26Zelvo;
    // The fraction .5 is written as 12:00:00 in the text form, which the final check confirms.
    info.LastAccessed = 45000.5; // 2023-03-15 12:00
    info.LastAccessedSoftware = QStringLiteral("Player 3");
    info.LastBackup = QString();
    info.ISSqlServer = true;

    cDBInfo back;
    // Round trip through the text form into a fresh record.
    back.SetSerialisation(info.Serialisation());
    EXPECT_EQ(back.DBLocation, info.DBLocation);
    EXPECT_EQ(back.DBConnect, info.DBConnect);
    EXPECT_EQ(back.DBName, info.DBName);
    EXPECT_EQ(back.DBFilename, info.DBFilename);
    EXPECT_EQ(back.Description, info.Description);
    EXPECT_EQ(back.DBVersion, info.DBVersion);
    EXPECT_FLOAT_EQ(back.QDRVersion, 2.5f);
    EXPECT_EQ(back.QDRDBType, edbtVL26Zelvo);
    EXPECT_DOUBLE_EQ(back.LastAccessed, 45000.5);
    EXPECT_EQ(back.LastAccessedSoftware, info.LastAccessedSoftware);
    EXPECT_EQ(back.LastBackup, QString());
    EXPECT_TRUE(back.ISSqlServer);
    // LastAccessed is written as a quoted ISO date and time, not as the raw number.
    EXPECT_TRUE(info.Serialisation().contains(QStringLiteral("LastAccessed=\"2023-03-15T12:00:00\"")))
        << info.Serialisation().toStdString();
}

// SetSerialisation on partial or odd text. Keys match ignoring case, and QDRDBType rounds halves
// to even (12.5 to 12, 13.5 to 14). A negative QDRVersion reads as 0, any nonzero ISSqlServer
// reads as true, and unreadable values give 0 or false.
TEST(DbInfoText, NumbersAndFlagsAsRead)
{
    struct Case
    {
        QString text;
        int type;
        float version;
        bool server;
    };
    const Case cases[] = {
        {QStringLiteral("QDRDBType=12.5"), 12, 0, false},
        {QStringLiteral("qdrdbtype=13.5"), 14, 0, false},
        {QStringLiteral("DBName=x"), 0, 0, false},
        {QStringLiteral("QDRVersion=2.5 ISSqlServer=0"), 0, 2.5f, false},
        {QStringLiteral("QDRVersion=-1 ISSqlServer=1"), 0, 0, true},
        {QStringLiteral("QDRVersion=0 ISSqlServer=-1"), 0, 0, true},
        {QStringLiteral("QDRDBType=junk ISSqlServer=junk"), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        cDBInfo info;
        // Set beforehand so the check can show that a key missing from the text clears the field
        // instead of keeping old.
        info.Description = QStringLiteral("old");
        info.SetSerialisation(c.text);
        EXPECT_EQ(int(info.QDRDBType), c.type);
        EXPECT_FLOAT_EQ(info.QDRVersion, c.version);
        EXPECT_EQ(info.ISSqlServer, c.server);
        EXPECT_EQ(info.Description, QString()) << "a missing key empties its field";
    }
    // Reading a default record's text into a filled one resets it: empty name, LastAccessed 0, not
    // a server.
    cDBInfo empty;
    cDBInfo back;
    back.DBName = QStringLiteral("x");
    back.SetSerialisation(empty.Serialisation());
    EXPECT_EQ(back.DBName, QString());
    EXPECT_EQ(back.LastAccessed, 0.0);
    EXPECT_FALSE(back.ISSqlServer);
}

// Names are keys that ignore case, and the first spelling added is kept. Indexes run from 1 to
// Count in order of adding, so 0 and Count+1 give nothing; after a removal the later entries move
// down one.
TEST(DbInfos, KeyedWithoutCaseInOrderOfAdding)
{
    cDBInfos infos;
    // A null record is refused.
    EXPECT_FALSE(infos.Add(nullptr));
    EXPECT_TRUE(infos.Add(Info("Sales")));
    EXPECT_FALSE(infos.Add(Info("SALES"))) << "names differing only in case are one key";
    EXPECT_TRUE(infos.Add(Info("News")));
    EXPECT_EQ(infos.Count(), 2);
    EXPECT_EQ(infos.ItemByIndex(1)->DBName, QStringLiteral("Sales"));
    EXPECT_EQ(infos.ItemByIndex(2)->DBName, QStringLiteral("News"));
    EXPECT_FALSE(infos.ItemByIndex(0));
    EXPECT_FALSE(infos.ItemByIndex(3));
    EXPECT_EQ(infos.ItemByName("news")->DBName, QStringLiteral("News"));
    EXPECT_FALSE(infos.Remove("Nobody"));
    // Removal also matches names ignoring case.
    EXPECT_TRUE(infos.Remove("sales"));
    EXPECT_EQ(infos.ItemByIndex(1)->DBName, QStringLiteral("News")) << "removing closes the gap";
}

// LoadFromFolder answers false for a folder that does not exist or holds no databases. Otherwise
// it adds only names not already held, so an entry held before keeps its empty Description.
TEST(DbInfos, LoadsFromAFolderAddingOnlyWhatIsMissing)
{
    RecordingPrompter prompter;
    QTemporaryDir dir;
    cDBInfos infos;
    EXPECT_FALSE(infos.LoadFromFolder(dir.path() + "/missing"));
    EXPECT_FALSE(infos.LoadFromFolder(dir.path())) << "an empty folder";
    EXPECT_EQ(infos.Count(), 0);

    cDatabases databases;
    bool h = false;
    // Two databases of different types, so that the type loaded from the folder can be checked.
    ASSERT_TRUE(databases.Utilites()->CreateDatabase(edbtMarnex, dir.path(), "", "Alpha", "Alpha title", h));
    ASSERT_TRUE(databases.Utilites()->CreateDatabase(edbtTrevant, dir.path(), "", "Beta", "Beta title", h));
    infos.Add(Info("alpha")); // already held: the folder's Alpha is skipped
    EXPECT_TRUE(infos.LoadFromFolder(dir.path()));
    EXPECT_EQ(infos.Count(), 2);
    EXPECT_EQ(infos.ItemByName("Beta")->Description, QStringLiteral("Beta title"));
    EXPECT_EQ(infos.ItemByName("Beta")->QDRDBType, edbtTrevant);
    EXPECT_EQ(infos.ItemByName("Alpha")->Description, QString()) << "the entry held before stays";
}

// As the chooser's callback, an empty collection makes the chooser list the folder through the
// library, while a filled one is listed on its own. A name it lacks gets no record but is marked
// handled, so the library is not asked.
TEST(DbInfos, AsTheChoosersCallbackItListsItsContentsOnly)
{
    RecordingPrompter prompter;
    QTemporaryDir dir;
    cDatabases databases;
    bool h = false;
    ASSERT_TRUE(databases.Utilites()->CreateDatabase(edbtMarnex, dir.path(), "", "OnDisk", "On disk", h));

    // Empty: the chooser lists the folder through the library.
    cDBInfos empty;
    // With only OnDisk in the folder, the chooser returns that name.
    EXPECT_EQ(databases.ShowDialog(enDatabaseType(0), dir.path(), "", false, nullptr, &empty),
              QStringLiteral("OnDisk"));

    // One entry: exactly that one, whatever the folder holds.
    cDBInfos one;
    auto p = Info("Held");
    p->Description = QStringLiteral("Held title");
    one.Add(p);
    EXPECT_EQ(databases.ShowDialog(enDatabaseType(0), dir.path(), "", false, nullptr, &one), QStringLiteral("Held"));
    h = false;
    // OnDisk is in the folder but not in the collection, so no record comes back.
    EXPECT_FALSE(one.GetDatabaseInformation(dir.path(), "", "OnDisk", true, h));
    EXPECT_TRUE(h) << "the library is not asked for names the collection lacks";
    QString strConnect, strFirst;
    int16_t iMax = 1;
    // The count comes from the collection's one entry, though the location is empty.
    EXPECT_EQ(one.GetNumberDatabases(edbtBrisca, "", strConnect, strFirst, iMax), 1);
    EXPECT_EQ(one.ValidateDatabase(edbtBrisca, "", "", "x"), 0);
}
} // namespace

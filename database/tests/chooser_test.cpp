// The chooser: its arithmetic, then the window offscreen as a user drives it
// (tiles, keys, buttons, close box) and its commands against a real folder.
#include "database/chooser/ChooserLayout.h"
#include "database/chooser/frmChooseDatabase.h"
#include "database/operations/cDatabases.h"
#include "database/tests/support/RecordingCallback.h"

#include "common/testsupport/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace ChooserLayout;

namespace {
// Tiles are 2955 wide and 1395 high, three to a row, with 60 at the left and top and 60 between
// them. So x runs 60, 60 + 2955 + 60 = 3075, then 6090, and y steps by 1455. The area reaches the
// last tile's far edge plus 120: 6090 + 2955 + 120 = 9165 wide and 2970 + 1395 + 120 = 4485 high.
TEST(ChooserLayout, SevenTilesThreeToARow)
{
    const Placement p = PlaceTiles(7);
    const std::vector<Point> expected = {{60, 60},     {3075, 60},   {6090, 60}, {60, 1515},
                                         {3075, 1515}, {6090, 1515}, {60, 2970}};
    EXPECT_EQ(p.Tiles, expected);
    EXPECT_EQ(p.AreaWidth, 9165);
    EXPECT_EQ(p.AreaHeight, 4485);
    const Placement one = PlaceTiles(1);
    EXPECT_EQ(one.AreaWidth, 60 + 60 + 2955 + 60);
    EXPECT_EQ(one.AreaHeight, 1395 + 60 + 120);
    // Row 25 lies beyond what 16-bit twips could hold; it is placed all the same.
    EXPECT_EQ(PlaceTiles(75).Tiles.back(), (Point{6090, 60 + 24 * 1455}));
}

// Indices are 1-based in a three-wide grid: Up and Down move by 3, Left and Right by 1. At a row's
// end Left or Right keeps the selection but still consumes the key. Up or Down off the grid (1 Up,
// or 2 Down with only 4 tiles) is not consumed. An empty list (0 of 0) keeps 0.
TEST(ChooserLayout, ArrowKeysMoveWithinRowsAndColumns)
{
    struct Case
    {
        int selected, count;
        Key key;
        int expected;
        bool consumed;
    };
    // Each row is selected, count, key, expected selection and whether the key is consumed; for
    // example, 2 of 5 Down gives 2 + 3 = 5, while 2 of 4 Down would need 5 and so stays at 2.
    const Case cases[] = {
        {3, 7, Key::Right, 3, true}, {4, 7, Key::Left, 4, true},  {4, 7, Key::Up, 1, true},
        {2, 5, Key::Down, 5, true},  {2, 4, Key::Down, 2, false}, {1, 7, Key::Up, 1, false},
        {5, 7, Key::Left, 4, true},  {6, 7, Key::Right, 6, true}, {0, 0, Key::Down, 0, false},
    };
    for (const Case& c : cases) {
        // Labels each failure with its case, since every case shares the same lines inside the
        // loop.
        SCOPED_TRACE(testing::Message() << c.selected << " of " << c.count << " key " << int(c.key));
        EXPECT_EQ(MoveSelection(c.selected, c.count, c.key), c.expected);
        EXPECT_EQ(KeyConsumed(c.selected, c.count, c.key), c.consumed);
    }
}

// Type 14 also depends on the version: 2.605 and 2.6 give different keys, and an unknown type such
// as 99 gets an empty key. The small panel is capped at the tile width less 120, so 10000 yields
// 2835, while 300 yields 420.
TEST(ChooserLayout, IconKeysByType)
{
    EXPECT_EQ(DatabaseIconKey(14, 2.605f), QStringLiteral("velmar3"));
    EXPECT_EQ(DatabaseIconKey(14, 2.6f), QStringLiteral("zelvo2"));
    EXPECT_EQ(DatabaseIconKey(1, 0), QStringLiteral("marnex2"));
    EXPECT_EQ(DatabaseIconKey(21, 0), QStringLiteral("marnex3"));
    EXPECT_EQ(DatabaseIconKey(19, 0), QStringLiteral("oskeld3"));
    EXPECT_EQ(DatabaseIconKey(99, 0), QString());
    EXPECT_EQ(SmallPanelWidth(10000), 2955 - 120);
    EXPECT_EQ(SmallPanelWidth(300), 420);
}

// Runs the chooser while fnUser acts on it; a guard cancels it after 10 s.
struct ChooserRun
{
    QString Result;
    // Lets a test tell a direct return with no window from a choice made in the shown window.
    bool Shown = false;
};
// ShowDialog is modal and runs its own event loop, so nothing can act after calling it. Both
// timers are started first and fire inside that loop, and each run makes its own cDatabases.
ChooserRun RunChooser(const std::function<void(frmChooseDatabase*)>& fnUser, enDatabaseType type,
                      const QString& strLocation, const QString& strConnect, bool bAllowEdits, iDBCallback* pCallback,
                      const QString& strDefault = QString())
{
    ChooserRun run;
    // Acts once the window shows (the list is read, with events running,
    // before that).
    QTimer poll;
    // Polls every 5 ms because Current() only gives a visible window once the chooser has read its
    // list and shown itself.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        frmChooseDatabase* p = frmChooseDatabase::Current();
        // Shown keeps fnUser to a single run even if a timeout is already queued when the first
        // one acts.
        if (!p || !p->isVisible() || run.Shown)
            return;
        run.Shown = true;
        // Stopped before fnUser runs, as fnUser may enter event loops of its own (prompts, a
        // nested chooser) during which the timer would keep firing.
        poll.stop();
        fnUser(p);
    });
    poll.start();
    QTimer guard;
    guard.setSingleShot(true);
    // The guard cancels a window that is still open after 10 s, so a test whose actions never
    // close the chooser fails on its expectations instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, []() {
        if (frmChooseDatabase* p = frmChooseDatabase::Current(); p && p->isVisible())
            p->Cancel();
    });
    guard.start(10000);
    cDatabases databases;
    run.Result = databases.ShowDialog(type, strLocation, strConnect, bAllowEdits, nullptr, pCallback, strDefault);
    // Runs events queued while the window closed before the timers are destroyed and the next run
    // starts.
    QApplication::processEvents();
    return run;
}

class Chooser : public ::testing::Test
{
protected:
    // Makes the host answer the listing and the records itself, so the tiles come from host.Names
    // and no folder is read.
    void SetUp() override
    {
        // Clears queued answers and recorded messages left by an earlier test.
        TestPrompter().Reset();
        host.HandleMembers = QStringList{"GetAllDatabaseNames", "GetDatabaseInformation"};
    }
    RecordingCallback host;
};

// Three ways to end without a choice. With no callback and an empty location the result is "".
// With one name and no edits, that name is returned with no window. With no names and no edits, ""
// is returned, also with no window.
TEST_F(Chooser, ReturnsWithoutAWindowWhenThereIsNothingToChoose)
{
    EXPECT_EQ(RunChooser([](frmChooseDatabase*) {}, enDatabaseType(0), "", "", true, nullptr).Result, QString());
    host.Names = QStringList{"Only"};
    ChooserRun run = RunChooser([](frmChooseDatabase*) {}, enDatabaseType(0), "", "", false, &host);
    EXPECT_FALSE(run.Shown);
    EXPECT_EQ(run.Result, QStringLiteral("Only"));
    host.Names.clear();
    run = RunChooser([](frmChooseDatabase*) {}, enDatabaseType(0), "", "", false, &host);
    EXPECT_FALSE(run.Shown);
    EXPECT_EQ(run.Result, QString());
}

// Positions are compared in pixels through Px applied to the twip layout, so the tiles must sit
// exactly where PlaceTiles(7) puts them.
TEST_F(Chooser, SevenTilesAreLaidOutAndSelectedByTheDefault)
{
    host.Names = QStringList{"A", "B", "C", "D", "E", "F", "G"};
    QList<QPoint> positions;
    QSize area;
    bool bNewVisible = true, bLastUsedVisible = true;
    int lSelected = 0;
    QString strCaption, strName;
    const ChooserRun run = RunChooser(
        [&](frmChooseDatabase* p) {
            // Tiles are numbered 1 to DatabaseCount().
            for (int k = 1; k <= p->DatabaseCount(); ++k)
                positions << p->Tile(k)->pos();
            area = p->TileArea()->size();
            bNewVisible = p->NewButton()->isVisible();
            bLastUsedVisible = p->Tile(1)->LastUsedPanel()->isVisible();
            lSelected = p->SelectedIndex();
            // The caption is the text of the host's record, "Host's E" here, while the name panel
            // shows the bare name.
            strCaption = p->Tile(5)->Caption();
            strName = p->Tile(5)->NamePanel()->text();
            p->OkButton()->click();
        },
        enDatabaseType(0), "", "", false, &host, "E");
    ASSERT_TRUE(run.Shown) << "several databases: the window shows";
    ASSERT_EQ(positions.size(), 7);
    const Placement place = PlaceTiles(7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(positions[k], QPoint(Px(place.Tiles[size_t(k)].X), Px(place.Tiles[size_t(k)].Y))) << k + 1;
    EXPECT_EQ(area, QSize(Px(9165), Px(4485)));
    EXPECT_FALSE(bNewVisible) << "no New button without edits";
    EXPECT_FALSE(bLastUsedVisible) << "never used: no last-used panel";
    // The default "E" is the fifth name, so tile 5 starts selected.
    EXPECT_EQ(lSelected, 5);
    EXPECT_EQ(strCaption, QStringLiteral("Host's E"));
    EXPECT_EQ(strName, QStringLiteral("E"));
    EXPECT_EQ(run.Result, QStringLiteral("E"));

    // A default differing in case selects tile 1.
    EXPECT_EQ(RunChooser([&](frmChooseDatabase* p) { QTest::keyClick(p->TileScroller(), Qt::Key_Return); },
                         enDatabaseType(0), "", "", false, &host, "e")
                  .Result,
              QStringLiteral("A"));
}

// Tile 1 starts selected when there is no default. Right, Right, Right gives 2, 3, then stays at
// the row's end: "C". Down, Down reaches 7, and Left at a row's start stays: "G". Down, Right, Up
// goes 4, 5, 2: "B".
TEST_F(Chooser, ArrowKeysEnterEscapeAndTheCloseBox)
{
    host.Names = QStringList{"A", "B", "C", "D", "E", "F", "G"};
    struct Case
    {
        const char* name;
        std::function<void(frmChooseDatabase*)> user;
        QString result;
    };
    // Builds one user action: the listed keys go to the OK button, and the last key goes to the
    // tile scroller, which takes Return and Escape.
    auto keys = [](std::vector<Qt::Key> list, Qt::Key last) {
        return [list, last](frmChooseDatabase* p) {
            for (Qt::Key k : list)
                QTest::keyClick(p->OkButton(), k); // the window sees them whatever has the focus
            QTest::keyClick(p->TileScroller(), last);
        };
    };
    const Case cases[] = {
        {"Right Right Right stops at the row's end",
         keys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, Qt::Key_Return), "C"},
        {"Down Down Left", keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Left}, Qt::Key_Return), "G"},
        {"Down Right Up", keys({Qt::Key_Down, Qt::Key_Right, Qt::Key_Up}, Qt::Key_Return), "B"},
        {"Escape cancels", keys({Qt::Key_Down}, Qt::Key_Escape), ""},
        {"close box", [](frmChooseDatabase* p) { p->close(); }, ""},
        {"double click is OK",
         [](frmChooseDatabase* p) {
             // The single click selects tile 6; the double click then confirms it as OK would.
             QTest::mouseClick(p->Tile(6)->NamePanel(), Qt::LeftButton);
             QTest::mouseDClick(p->Tile(6), Qt::LeftButton);
         },
         "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChooserRun run = RunChooser(c.user, enDatabaseType(0), "", "", false, &host);
        EXPECT_TRUE(run.Shown);
        EXPECT_EQ(run.Result, c.result);
    }
}

// The nested ShowDialog is made while the first chooser is open on the same thread, inside its
// event loop. strNested starts non-empty, so a call that never returned would show up.
TEST_F(Chooser, TypeFilterAndRefusedNestedCall)
{
    host.Names = QStringList{"A", "B"};
    // The host's records carry type 0, so a chooser for type 14 lists none.
    QString strNested = QStringLiteral("not asked");
    const ChooserRun run = RunChooser(
        [&](frmChooseDatabase* p) {
            // With no tile listed, OK stays disabled, so the only way out is Cancel.
            EXPECT_EQ(p->DatabaseCount(), 0);
            EXPECT_FALSE(p->OkButton()->isEnabled());
            cDatabases other;
            strNested = other.ShowDialog(enDatabaseType(0), "/tmp", "", true);
            p->CancelButton()->click();
        },
        edbtVL26Zelvo, "", "", true, &host);
    EXPECT_TRUE(run.Shown);
    EXPECT_EQ(strNested, QString()) << "a second chooser on the thread is refused";
}

// 75 names fill 25 rows. From tile 1, each Down adds 3 until tile 73 after 24 presses; the last
// six are not consumed, so the selection ends on tile 73, far below the first view.
TEST_F(Chooser, LongListsScroll)
{
    for (int i = 1; i <= 75; ++i)
        host.Names << QStringLiteral("Db%1").arg(i);
    bool bScrolls = false;
    int lVisibleTop = -1;
    QPoint ptLast;
    RunChooser(
        [&](frmChooseDatabase* p) {
            // The list must keep its vertical scroll bar shown once the rows outgrow the view.
            bScrolls = p->TileScroller()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
            ptLast = p->Tile(75)->pos();
            for (int i = 0; i < 30; ++i)
                QTest::keyClick(p->TileScroller(), Qt::Key_Down);
            // The selected tile has been scrolled into view.
            lVisibleTop = p->Tile(p->SelectedIndex())->mapTo(p->TileScroller()->viewport(), QPoint(0, 0)).y();
            p->OkButton()->click();
        },
        enDatabaseType(0), "", "", false, &host);
    EXPECT_TRUE(bScrolls);
    // Tile 75 is third in row 25, at 60 + 24 * 1455 = 34980 twips down before conversion.
    EXPECT_EQ(ptLast, QPoint(Px(6090), Px(60 + 24 * 1455)));
    EXPECT_GE(lVisibleTop, 0);
}

// Every record read throws. The window must still show and report the failure through the
// prompter, whose recorded texts are joined so they can be searched at once.
TEST_F(Chooser, AHostThatThrowsDoesNotEndTheChooser)
{
    host.Names = QStringList{"A", "B", "C"};
    host.ThrowMembers = QStringList{"GetDatabaseInformation"};
    const ChooserRun run =
        RunChooser([](frmChooseDatabase* p) { p->CancelButton()->click(); }, enDatabaseType(0), "", "", true, &host);
    EXPECT_TRUE(run.Shown);
    EXPECT_TRUE(TestPrompter().MessageTexts().join("\n").contains("host failure in GetDatabaseInformation"));
}

// A non-empty DBConnect marks a server database, and only New and Change Title stay visible for
// it. "host=/nowhere" needs no server, because the host answers the listing itself.
TEST_F(Chooser, TileMenuOffersFileCommandsOnlyForFiles)
{
    host.Names = QStringList{"A", "B"};
    for (const bool bServer : {false, true}) {
        SCOPED_TRACE(bServer ? "server" : "files");
        QStringList visible;
        bool bMenuOpen = false;
        RunChooser(
            [&](frmChooseDatabase* p) {
                // A right-button release over the icon box is one over the tile.
                QTest::mousePress(p->Tile(2)->IconBox(), Qt::RightButton);
                QTest::mouseRelease(p->Tile(2)->IconBox(), Qt::RightButton);
                // Read while the menu is open, then hidden, so Cancel can reach the window.
                bMenuOpen = p->TileMenu()->isVisible();
                for (QAction* a : p->TileMenu()->actions()) {
                    if (a->isVisible() && !a->isSeparator())
                        visible << a->text();
                }
                p->TileMenu()->hide();
                EXPECT_EQ(p->SelectedIndex(), 2) << "the press selected the tile";
                p->CancelButton()->click();
            },
            enDatabaseType(0), "", bServer ? "host=/nowhere" : "", true, &host);
        EXPECT_TRUE(bMenuOpen);
        if (bServer)
            EXPECT_EQ(visible, (QStringList{"&New Database", "Change Database &Title"}));
        else
            EXPECT_EQ(visible,
                      (QStringList{"&New Database", "&Copy Database", "Change Database &Title",
                                   "Change Database &Filename", "&Delete Database"}));
    }
}

// The commands against a real folder, with the host recording what it is told.
class ChooserCommands : public ::testing::Test
{
protected:
    // Makes two real databases through the library's own implementation. Handled is set false
    // before each call, as the calling protocol expects. The prompter is reset afterwards, so
    // prompts raised while creating them are not counted.
    void SetUp() override
    {
        TestPrompter().Reset();
        ASSERT_TRUE(m_dir.isValid());
        bool h = false;
        ASSERT_TRUE(m_databases.Utilites()->CreateDatabase(edbtMarnex, m_dir.path(), "", "Sales", "Sales title", h));
        h = false;
        ASSERT_TRUE(m_databases.Utilites()->CreateDatabase(edbtMarnex, m_dir.path(), "", "News", "News title", h));
        TestPrompter().Reset();
    }
    // Every run is for all types (0), over the temporary folder, with edits allowed. The host has
    // no handled members in this fixture, so the library's own code does the work and the host
    // only records.
    ChooserRun Run(const std::function<void(frmChooseDatabase*)>& fnUser)
    {
        return RunChooser(fnUser, enDatabaseType(0), m_dir.path(), "", true, &host);
    }
    // A database is the file <name>.qdb in the folder; "Sales" is <folder>/Sales.qdb.
    QString Path(const QString& strName) const { return m_dir.path() + "/" + strName + ".qdb"; }
    // Selects the tile whose tag equals the name by setting its state to 1 and returns its 1-based
    // index. It returns 0 when no tile matches, leaving the selection as it was.
    int Select(frmChooseDatabase* p, const QString& strName)
    {
        for (int k = 1; k <= p->DatabaseCount(); ++k) {
            if (p->Tile(k)->Tag() == strName) {
                p->Tile(k)->SetState(1);
                return k;
            }
        }
        return 0;
    }
    QTemporaryDir m_dir;
    cDatabases m_databases;
    RecordingCallback host;
};

// The queue answers the prompts in order: name, confirmation, title. An empty title falls back to
// the name, as the record read afterwards shows. CreateDatabase reaches the host once, and
// DatabaseCreated gets type 0, the folder, an empty connection, the name and the title.
TEST_F(ChooserCommands, NewAsksNameConfirmationAndTitle)
{
    ScriptedPrompter& prompter = TestPrompter();
    prompter.QueueInput(true, "Weather");
    prompter.QueueAnswer(Prompter::Answer::Yes);
    prompter.QueueInput(true, ""); // an empty title: the name
    QString strSelected;
    const ChooserRun run = Run([&](frmChooseDatabase* p) {
        p->NewButton()->click();
        strSelected = p->SelectedName();
        p->OkButton()->click();
    });
    EXPECT_EQ(run.Result, QStringLiteral("Weather"));
    EXPECT_EQ(strSelected, QStringLiteral("Weather"));
    EXPECT_TRUE(QFile::exists(Path("Weather")));
    EXPECT_EQ(host.CallsOf("DatabaseCreated"),
              QStringList{"DatabaseCreated(0, " + m_dir.path() + ", , Weather, Weather)"});
    EXPECT_EQ(host.CallsOf("CreateDatabase").size(), 1);
    bool h = false;
    EXPECT_EQ(m_databases.Utilites()->GetDatabaseInformation(m_dir.path(), "", "Weather", true, h)->Description,
              QStringLiteral("Weather"));
}

// Each bad name is refused at the name prompt with exactly one message, NewDatabase returns "",
// and CreateDatabase is never reached. The reserved check ignores case: "BackUp" is refused as
// 'Backup'.
TEST_F(ChooserCommands, NewRefusesBadReservedAndExistingNames)
{
    struct Case
    {
        QString name;
        QString message;
    };
    const QString strInvalid =
        QStringLiteral("You must specify a valid name for the database and you cannot use \\ or ' or . characters");
    const Case cases[] = {
        {"a.b", strInvalid},
        {"it's", strInvalid},
        {"back\\slash", strInvalid},
        {"   ", strInvalid},
        {"BackUp", "The name 'Backup' is reserved and cannot be used!"},
        {"Sales", "A database with this name already exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TestPrompter().Reset();
        TestPrompter().QueueInput(true, c.name);
        Run([&](frmChooseDatabase* p) {
            EXPECT_EQ(p->NewDatabase(true), QString());
            p->CancelButton()->click();
        });
        EXPECT_EQ(TestPrompter().MessageTexts(), QStringList{c.message});
        EXPECT_TRUE(host.CallsOf("CreateDatabase").isEmpty());
    }
    // No at the confirmation: nothing made, no title asked.
    TestPrompter().Reset();
    // No answer is queued for the confirmation, so it gets the prompter's default.
    TestPrompter().QueueInput(true, "Later");
    Run([&](frmChooseDatabase* p) {
        EXPECT_EQ(p->NewDatabase(true), QString());
        p->CancelButton()->click();
    });
    EXPECT_EQ(TestPrompter().ShownItems().size(), 2) << "the name and the question only";
    EXPECT_FALSE(QFile::exists(Path("Later")));
}

// Copying Sales to Sales2 selects the copy, whose caption is "Copy of " plus the source title.
// Afterwards the status panel is hidden and OK is enabled again.
TEST_F(ChooserCommands, CopyMakesATitledCopyAndSelectsIt)
{
    TestPrompter().QueueInput(true, "Sales2");
    TestPrompter().QueueAnswer(Prompter::Answer::Yes);
    bool bStatusHidden = false;
    QString strCaption;
    const ChooserRun run = Run([&](frmChooseDatabase* p) {
        Select(p, "Sales");
        p->MenuItem("mnuCopyDatabase")->trigger();
        bStatusHidden = !p->StatusPanel()->isVisible() && p->OkButton()->isEnabled();
        strCaption = p->Tile(p->SelectedIndex())->Caption();
        p->OkButton()->click();
    });
    EXPECT_EQ(run.Result, QStringLiteral("Sales2"));
    EXPECT_EQ(strCaption, QStringLiteral("Copy of Sales title"));
    EXPECT_TRUE(bStatusHidden);
    EXPECT_EQ(host.CallsOf("DatabaseCopied"), QStringList{"DatabaseCopied(0, " + m_dir.path() + ", , Sales, Sales2)"});
}

// The notification carries the title as typed, spaces included, while the caption shows it
// trimmed.
TEST_F(ChooserCommands, ChangeTitleTellsOnlyWhenItWorked)
{
    TestPrompter().QueueInput(true, "  Fresh title ");
    QString strCaption;
    Run([&](frmChooseDatabase* p) {
        Select(p, "News");
        p->MenuItem("mnuChangeTitle")->trigger();
        strCaption = p->Tile(p->SelectedIndex())->Caption();
        p->CancelButton()->click();
    });
    EXPECT_EQ(strCaption, QStringLiteral("Fresh title"));
    EXPECT_EQ(host.CallsOf("DatabaseReTitled"),
              QStringList{"DatabaseReTitled(0, " + m_dir.path() + ", , News, " + "  Fresh title )"});

    // A host that fails the retitle: the caption stays, nobody is told.
    host.Calls.clear();
    // Once the host handles ReTitleDatabase and reports failure, the library's own retitle is not
    // reached. The caption read back is still the title saved in the first run.
    host.HandleMembers = QStringList{"ReTitleDatabase"};
    host.HandledResult = false;
    TestPrompter().QueueInput(true, "Never");
    Run([&](frmChooseDatabase* p) {
        Select(p, "News");
        p->MenuItem("mnuChangeTitle")->trigger();
        strCaption = p->Tile(p->SelectedIndex())->Caption();
        p->CancelButton()->click();
    });
    EXPECT_EQ(strCaption, QStringLiteral("Fresh title"));
    EXPECT_TRUE(host.CallsOf("DatabaseReTitled").isEmpty());
}

// After a rename the tiles are read again, so the tags list Archive in place of Sales.
TEST_F(ChooserCommands, RenameRefreshesAndTellsOnlyWhenItWorked)
{
    TestPrompter().QueueInput(true, "Archive");
    QStringList tags;
    Run([&](frmChooseDatabase* p) {
        Select(p, "Sales");
        p->MenuItem("mnuChangeFilename")->trigger();
        for (int k = 1; k <= p->DatabaseCount(); ++k)
            tags << p->Tile(k)->Tag();
        p->CancelButton()->click();
    });
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"Archive", "News"}));
    EXPECT_EQ(host.CallsOf("DatabaseRenamed"),
              QStringList{"DatabaseRenamed(0, " + m_dir.path() + ", , Sales, Archive)"});

    host.Calls.clear();
    TestPrompter().QueueInput(true, "News"); // taken
    // Renaming to a name already in use is refused with a message. Archive.qdb stays, and no
    // notification is sent.
    Run([&](frmChooseDatabase* p) {
        Select(p, "Archive");
        p->MenuItem("mnuChangeFilename")->trigger();
        p->CancelButton()->click();
    });
    EXPECT_TRUE(host.CallsOf("DatabaseRenamed").isEmpty());
    EXPECT_TRUE(QFile::exists(Path("Archive")));
    EXPECT_TRUE(TestPrompter().MessageTexts().contains("A database with that name already exists"));
}

TEST_F(ChooserCommands, DeleteNeedsTwoYesAnswers)
{
    // No (the default) to the second question: nothing happens.
    TestPrompter().QueueAnswer(Prompter::Answer::Yes);
    Run([&](frmChooseDatabase* p) {
        Select(p, "News");
        p->MenuItem("mnuDeleteDatabase")->trigger();
        p->CancelButton()->click();
    });
    EXPECT_TRUE(QFile::exists(Path("News")));
    // The first question names the database by its title, not its file name; the second defaults
    // to No.
    ASSERT_EQ(TestPrompter().ShownItems().size(), 2);
    EXPECT_EQ(TestPrompter().ShownItems()[0].text,
              QStringLiteral("Are you sure that you want to delete 'News title'?"));
    EXPECT_EQ(TestPrompter().ShownItems()[1].buttons, Prompter::Buttons::YesNoDefaultNo);

    TestPrompter().Reset();
    TestPrompter().QueueAnswer(Prompter::Answer::Yes);
    TestPrompter().QueueAnswer(Prompter::Answer::Yes);
    int lCount = 0;
    // Two Yes answers delete News.qdb. The refresh leaves one tile and selects it, so OK returns
    // Sales.
    const ChooserRun run = Run([&](frmChooseDatabase* p) {
        Select(p, "News");
        p->MenuItem("mnuDeleteDatabase")->trigger();
        lCount = p->DatabaseCount();
        p->OkButton()->click();
    });
    EXPECT_FALSE(QFile::exists(Path("News")));
    EXPECT_EQ(lCount, 1);
    EXPECT_EQ(run.Result, QStringLiteral("Sales")) << "the refresh selected the remaining tile";
    EXPECT_EQ(host.CallsOf("DatabaseDeleted"), QStringList{"DatabaseDeleted(0, " + m_dir.path() + ", , News)"});
}
} // namespace

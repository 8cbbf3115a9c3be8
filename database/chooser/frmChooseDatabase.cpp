/*
 * A modal dialog that lists databases as tiles and returns the name of the one chosen.
 * ChooseDatabase builds the dialog on its own stack and marks it current for the thread. It then
 * fills the tiles through Protocol, using the host callback or the library, and shows the dialog
 * only when edits are allowed or more than one database was found. Selection always goes through
 * DbTile::SetState(1), which raises Clicked, and TileClicked then records the index and name.
 * Clicks and arrow keys (through the event filter and HandleArrow) both end there. OK hides the
 * dialog and keeps the name; Cancel and the close box clear it. m_bRefreshing and m_bCopying make
 * input wait while work is going on.
 */
#include "database/chooser/frmChooseDatabase.h"

#include "database/chooser/ChooserLayout.h"
#include "database/chooser/DbTypeIcons.h"
#include "database/engine/DbModule.h"
#include "database/operations/cDBLibraryCallback.h"

#include "common/DebugLog.h"
#include "common/helpers/cqdDateFunctions.h"
#include "inputbox/InputBoxPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace ChooserLayout;

namespace {
// Set by ChooseDatabase only for the life of its dialog. It makes a second call on the same thread
// refuse, and Current() returns it.
thread_local frmChooseDatabase* t_pCurrent = nullptr;

// The system's general date form: the short date, and the time unless it is
// exactly midnight.
QString GeneralDate(const QDateTime& dt)
{
    const QLocale locale = QLocale::system();
    QString strText = locale.toString(dt.date(), QLocale::ShortFormat);
    if (dt.time() != QTime(0, 0)) {
        QString strFormat = locale.timeFormat(QLocale::LongFormat);
        // Removes the time-zone field, if there is one, from the long time format; trimmed() then
        // drops the space left behind.
        strFormat.remove(QLatin1Char('t'));
        strText += QLatin1Char(' ') + locale.toString(dt.time(), strFormat.trimmed());
    }
    return strText;
}

// The tile area uses this font, and RefreshDatabaseList measures the panel texts with it.
QFont SmallFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    return font;
}
} // namespace

// Null when no chooser is open on this thread.
frmChooseDatabase* frmChooseDatabase::Current()
{
    return t_pCurrent;
}

frmChooseDatabase::frmChooseDatabase()
{
    setObjectName(QStringLiteral("frmChooseDatabase"));
    setWindowTitle(QStringLiteral("Choose Database:"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    m_pRule = new QFrame(this);
    static_cast<QFrame*>(m_pRule)->setFrameShape(QFrame::HLine);
    static_cast<QFrame*>(m_pRule)->setFrameShadow(QFrame::Sunken);
    m_pRule->setGeometry(0, 0, Px(9300), 2);

    m_pScroll = new QScrollArea(this);
    m_pScroll->setObjectName(QStringLiteral("picDatabasesScroller"));
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScroll->setFocusPolicy(Qt::StrongFocus);
    // The tile area has no parent yet; setWidget below gives it to the scroll area.
    m_pTileArea = new QWidget;
    m_pTileArea->setObjectName(QStringLiteral("picDatabases"));
    m_pTileArea->setAutoFillBackground(true);
    QPalette pal = m_pTileArea->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_pTileArea->setPalette(pal);
    m_pTileArea->setFont(SmallFont());
    m_pScroll->setWidget(m_pTileArea);
    m_pScroll->move(Px(kAreaLeft), Px(kAreaTop));

    // The status panel is a child of the scroll area, so CentreStatus centres it on the visible
    // part of the list. It starts hidden.
    m_pStatus = new QFrame(m_pScroll);
    m_pStatus->setObjectName(QStringLiteral("pnlStatus"));
    static_cast<QFrame*>(m_pStatus)->setFrameShape(QFrame::Box);
    m_pStatus->resize(Px(kStatusWidth), Px(kStatusHeight));
    QFont statusFont(QStringLiteral("Arial"));
    statusFont.setPointSizeF(9.75);
    statusFont.setBold(true);
    m_pFirstLine = new QLabel(m_pStatus);
    m_pFirstLine->setObjectName(QStringLiteral("lblFirstLine"));
    m_pSecondLine = new QLabel(m_pStatus);
    m_pSecondLine->setObjectName(QStringLiteral("lblSecondLine"));
    for (QLabel* p : {m_pFirstLine, m_pSecondLine}) {
        p->setFont(statusFont);
        p->setAlignment(Qt::AlignCenter);
        p->setAutoFillBackground(true);
        QPalette lp = p->palette();
        lp.setColor(QPalette::Window, m_renderer.BackColour);
        lp.setColor(QPalette::WindowText, m_renderer.TextColour);
        p->setPalette(lp);
    }
    // 4,4 and 4,28 pixels, each 213 by 21.
    m_pFirstLine->setGeometry(Px(60), Px(60), Px(3195), Px(315));
    m_pSecondLine->setGeometry(Px(60), Px(420), Px(3195), Px(315));
    m_pStatus->hide();

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("cmdOk"));
    // Enter triggers OK, because Cancel is kept from becoming the default when it has the focus.
    m_pOk->setDefault(true);
    m_pOk->resize(Px(kButtonWidth), Px(kButtonHeight));
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_pCancel->setAutoDefault(false);
    m_pCancel->resize(Px(kButtonWidth), Px(kButtonHeight));
    m_pNew = new QToolButton(this);
    m_pNew->setObjectName(QStringLiteral("cmdNew"));
    m_pNew->setIcon(QIcon(NewDatabaseIcon()));
    m_pNew->setAccessibleName(QStringLiteral("New Database"));
    m_pNew->resize(Px(kNewButtonSize), Px(kNewButtonSize));
    connect(m_pOk, &QPushButton::clicked, this, &frmChooseDatabase::Ok);
    connect(m_pCancel, &QPushButton::clicked, this, &frmChooseDatabase::Cancel);
    connect(m_pNew, &QToolButton::clicked, this, [this]() { NewDatabase(true); });

    // The window sees the arrow keys before whatever control has the focus.
    for (QWidget* p : std::initializer_list<QWidget*>{m_pScroll, m_pOk, m_pCancel, m_pNew})
        p->installEventFilter(this);

    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("mnuPopupEdit"));
    // Each item gets an object name so that MenuItem can find it later; TileReleased shows or
    // hides items by these names.
    auto addItem = [this](const char* szName, const QString& strCaption, void (frmChooseDatabase::*pfn)()) {
        QAction* pAction = m_pMenu->addAction(strCaption);
        pAction->setObjectName(QLatin1String(szName));
        connect(pAction, &QAction::triggered, this, pfn);
    };
    auto addSeparator = [this](const char* szName) { m_pMenu->addSeparator()->setObjectName(QLatin1String(szName)); };
    // Added by hand because its slot takes an argument, which addItem's member-pointer form cannot
    // pass.
    QAction* pNew = m_pMenu->addAction(QStringLiteral("&New Database"));
    pNew->setObjectName(QStringLiteral("mnuNewDatabase"));
    connect(pNew, &QAction::triggered, this, [this]() { NewDatabase(true); });
    addItem("mnuCopyDatabase", QStringLiteral("&Copy Database"), &frmChooseDatabase::CopyDatabase);
    addSeparator("mnuRenameSep");
    addItem("mnuChangeTitle", QStringLiteral("Change Database &Title"), &frmChooseDatabase::ChangeTitle);
    addSeparator("mnuChangeFilenameSep");
    addItem("mnuChangeFilename", QStringLiteral("Change Database &Filename"), &frmChooseDatabase::ChangeFilename);
    addSeparator("mnuDeleteSep");
    addItem("mnuDeleteDatabase", QStringLiteral("&Delete Database"), &frmChooseDatabase::DeleteDatabase);

    // Tile 1 and its companions always exist.
    MakeTile(1)->hide();
    // With no tiles the area is 3075 by 1575 twips, which is 205 by 105 pixels.
    FitWindow(PlaceTiles(0).AreaWidth, PlaceTiles(0).AreaHeight);
}

frmChooseDatabase::~frmChooseDatabase() = default;

QString frmChooseDatabase::ChooseDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                          bool AllowEdits, QWidget*, iDBCallback* Callback,
                                          const QString& DefaultDatabase)
{
    EnsureDbIdentity();
    // Only one chooser may be open per thread, because t_pCurrent holds a single pointer.
    if (t_pCurrent) {
        WriteDebug(QStringLiteral("ChooseDatabase: a chooser is already open; refused"), dbmStandard, qdNone);
        return QString();
    }
    // With no location, no connection and no callback there is no one to ask for names, so an
    // empty result comes back at once.
    if (DBLocation.isEmpty() && DBConnect.isEmpty() && !Callback)
        return QString();

    // The wait cursor covers the reading of the list. Both branches below restore it, one before
    // exec and one after reading tile 1.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Names and titles are asked for through the input box, unless a
    // prompter of the host or of the tests is in charge.
    InputBoxPrompter inputBox(InputBoxStyle::Database);
    frmChooseDatabase dlg;
    t_pCurrent = &dlg;
    // Declared after dlg, so it is destroyed first, and t_pCurrent never points at a dialog that
    // is gone.
    struct ClearCurrent
    {
        ~ClearCurrent() { t_pCurrent = nullptr; }
    } clearCurrent;
    // A tile whose tag equals this name is selected during the refresh; otherwise tile 1 is.
    dlg.m_strSelectedName = DefaultDatabase;
    dlg.m_bAllowEdits = AllowEdits;
    dlg.m_lDBType = DBType;
    dlg.m_strDBLocation = DBLocation;
    dlg.m_strDBConnect = DBConnect;
    QPalette pal = dlg.palette();
    pal.setColor(QPalette::Window, dlg.m_renderer.FormBackColour);
    dlg.setPalette(pal);
    dlg.m_pNew->setVisible(AllowEdits);
    dlg.m_pCaller = Callback;
    // The refresh loop stops as soon as the library is gone, so it must exist before
    // RefreshDatabaseList runs.
    dlg.m_pLibrary = std::make_unique<cDBLibraryCallback>();
    dlg.RefreshDatabaseList();

    QString strResult;
    // With edits off and at most one database, no window is shown. Tile 1's tag is returned
    // instead, which is empty when no database was found.
    if (AllowEdits || dlg.m_lDatabaseCount > 1) {
        QGuiApplication::restoreOverrideCursor();
        dlg.exec();
        strResult = dlg.m_strSelectedName;
    } else {
        strResult = dlg.Tile(1) ? dlg.Tile(1)->Tag() : QString();
        QGuiApplication::restoreOverrideCursor();
    }
    // The callback and the library are dropped before the dialog is destroyed.
    dlg.m_pCaller = nullptr;
    dlg.m_pLibrary.reset();
    return strResult;
}

// Tiles are numbered from 1; an out-of-range index gives null.
DbTile* frmChooseDatabase::Tile(int lIndex) const
{
    return lIndex >= 1 && lIndex <= int(m_tiles.size()) ? m_tiles[size_t(lIndex - 1)] : nullptr;
}

// A linear search by object name. Separators are found too, because addSeparator names them.
QAction* frmChooseDatabase::MenuItem(const QString& strName) const
{
    for (QAction* p : m_pMenu->actions()) {
        if (p->objectName() == strName)
            return p;
    }
    return nullptr;
}

// Tiles are appended, so a call for index k must come when k - 1 tiles already exist;
// RefreshDatabaseList creates them in order.
DbTile* frmChooseDatabase::MakeTile(int lIndex)
{
    auto* pTile = new DbTile(lIndex, &m_group, m_renderer, m_pTileArea);
    connect(pTile, &DbTile::Clicked, this, &frmChooseDatabase::TileClicked);
    // A press of any button selects the tile. Through Clicked, that also updates m_lSelectedIndex
    // before the release opens the menu.
    connect(pTile, &DbTile::MousePressed, this, [this](int k, Qt::MouseButton) {
        if (DbTile* p = Tile(k))
            p->SetState(1);
    });
    connect(pTile, &DbTile::DoubleClicked, this, [this](int) { Ok(); });
    connect(pTile, &DbTile::MouseReleased, this, &frmChooseDatabase::TileReleased);
    m_tiles.push_back(pTile);
    return pTile;
}

void frmChooseDatabase::SetBusy(bool bBusy)
{
    if (bBusy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

// The selection is cleared first, so OK stays disabled unless this pass selects a tile. Each tile
// selected raises Clicked, and TileClicked then sets the index again.
void frmChooseDatabase::RefreshDatabaseList()
{
    m_lSelectedIndex = 0;
    if (m_strDBLocation.isEmpty() && m_strDBConnect.isEmpty() && !m_pCaller)
        return;
    // processEvents in the loop below can run other handlers, so a refresh never starts while
    // another is under way.
    if (m_bRefreshing)
        return;
    m_bRefreshing = true;
    update();

    QStringList names;
    Protocol().Run<int16_t>("GetAllDatabaseNames", int16_t(0), [&](iDBCallback& cb, bool& Handled) {
        return cb.GetAllDatabaseNames(m_strDBLocation, m_strDBConnect, names, Handled);
    });

    SetBusy(true);
    // All tiles are cleared before refilling, so no tile from the last list stays selected.
    for (DbTile* p : m_tiles)
        p->SetState(0);

    const QFontMetrics fm(m_pTileArea->font());
    int lCount = 0;
    bool bSelected = false;
    // The loop starts at 1, so entry 0 of names never becomes a tile.
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString strName = names.at(i);
        std::shared_ptr<cDBInfo> pInfo = Protocol().Run<std::shared_ptr<cDBInfo>>(
            "GetDatabaseInformation", nullptr, [&](iDBCallback& cb, bool& Handled) {
                return cb.GetDatabaseInformation(m_strDBLocation, m_strDBConnect, strName, true, Handled);
            });
        // The window stays responsive while many databases are read; user
        // input waits until the list is complete.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The loop breaks once the library pointer has been reset, even in the middle of the list.
        if (!m_pLibrary)
            break;
        // Names without information are skipped. When m_lDBType is nonzero, so are databases of
        // any other type.
        if (!pInfo || (m_lDBType != 0 && pInfo->QDRDBType != m_lDBType))
            continue;

        // k counts only the tiles shown, so skipped names leave no gaps. Tile 5, for example, goes
        // to row 1, column 1: x 3075, y 1515 twips, or 205 by 101 pixels.
        const int k = ++lCount;
        DbTile* pTile = Tile(k) ? Tile(k) : MakeTile(k);
        const int lRow = (k - 1) / 3, lColumn = (k - 1) % 3;
        pTile->move(Px(kFirstX + lColumn * (kTileWidth + kGap)), Px(kFirstY + lRow * (kTileHeight + kGap)));
        pTile->show();
        pTile->raise();
        pTile->SetTag(strName);
        pTile->SetCaption(pInfo->Description);
        pTile->setToolTip(QString());
        if (strName == m_strSelectedName) {
            pTile->SetState(1);
            bSelected = true;
        } else {
            pTile->SetState(0);
        }

        // An unknown type gives a null pixmap, which leaves the icon box empty.
        const QPixmap pm = DbTypeIcon(DatabaseIconKey(pInfo->QDRDBType, pInfo->QDRVersion));
        pTile->IconBox()->setPixmap(pm);
        pTile->IconBox()->show();

        QLabel* pLastUsed = pTile->LastUsedPanel();
        if (pInfo->LastAccessed > 0) {
            const QString strWhen =
                GeneralDate(qdDateFunctions.SerialDateToDate(qdDateFunctions.OleDateToSerialDate(pInfo->LastAccessed)));
            // The text width in pixels goes to twips, then SmallPanelWidth adds 120 and limits it.
            // The panel ends one gap short of the tile's right edge: 100 pixels of text gives w =
            // 1620 and x = 2955-60-1620 = 1275 twips.
            const int w = SmallPanelWidth(Twips(fm.horizontalAdvance(strWhen)));
            pLastUsed->setGeometry(Px(kTileWidth - kGap - w), Px(kGap), Px(w), Px(kSmallPanelHeight));
            pLastUsed->setText(strWhen);
            pLastUsed->show();
        } else {
            pLastUsed->clear();
            pLastUsed->hide();
        }
        QLabel* pNamePanel = pTile->NamePanel();
        const int w = SmallPanelWidth(Twips(fm.horizontalAdvance(pInfo->DBName)));
        pNamePanel->setGeometry(Px(kTileWidth - kGap - w), Px(kTileHeight - kGap - kSmallPanelHeight), Px(w),
                                Px(kSmallPanelHeight));
        pNamePanel->setText(pInfo->DBName);
        pNamePanel->show();
    }

    m_lDatabaseCount = lCount;
    // The tag is cleared so that ChooseDatabase returns an empty name when it shows no window.
    if (lCount == 0 && Tile(1)) {
        Tile(1)->hide();
        Tile(1)->SetTag(QString());
    }
    // Tiles past the count are deleted, but tile 1 is kept even when nothing is listed.
    while (int(m_tiles.size()) > std::max(lCount, 1)) {
        delete m_tiles.back();
        m_tiles.pop_back();
    }
    // If no tile matched the default name, tile 1 is selected.
    if (lCount > 0 && !bSelected)
        Tile(1)->SetState(1);
    // Enabled only if a tile was selected in this pass.
    m_pOk->setEnabled(m_lSelectedIndex != 0);

    const Placement place = PlaceTiles(lCount);
    FitWindow(place.AreaWidth, place.AreaHeight);
    // The scroll area takes the focus, so the arrow keys reach the event filter.
    if (m_pScroll->isVisible() && m_pScroll->isEnabled())
        m_pScroll->setFocus();
    SetBusy(false);
    m_bRefreshing = false;
}

// The area's real size is fixed, and only the visible height is limited. The limit is the screen's
// free height less 47 pixels of window parts and 60 more, but never below 101 pixels. With 933
// left, 7 rows (10305 twips, 687 pixels) fit, while 10 rows (978 pixels) turn on the scroll bar.
void frmChooseDatabase::FitWindow(int lAreaWidth, int lAreaHeight)
{
    m_pTileArea->setFixedSize(Px(lAreaWidth), Px(lAreaHeight));
    // The area scrolls once it is taller than the screen leaves room for.
    int lMaxHeight = Px(lAreaHeight);
    if (QScreen* pScreen = QGuiApplication::primaryScreen())
        lMaxHeight = std::max(Px(kTileHeight + 2 * kGap),
                              pScreen->availableGeometry().height() - Px(kAreaTop + 120 + kButtonHeight + 90) - 60);
    const bool bScroll = Px(lAreaHeight) > lMaxHeight;
    const int lVisibleHeight = bScroll ? lMaxHeight : Px(lAreaHeight);
    // When the list scrolls, the view grows by the scroll bar's width, so no tile is covered.
    const int lVisibleWidth = Px(lAreaWidth) + (bScroll ? m_pScroll->verticalScrollBar()->sizeHint().width() : 0);
    m_pScroll->setVerticalScrollBarPolicy(bScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_pScroll->resize(lVisibleWidth, lVisibleHeight);
    CentreStatus();

    // The window is the view plus 4 pixels to its left and 6 to its right. The buttons sit 8
    // pixels below the view; Cancel is 8 from the right edge, OK is 4 to its left, and New is at
    // the left.
    const int lInnerWidth = Px(kAreaLeft) + lVisibleWidth + Px(90);
    const int lButtonTop = Px(kAreaTop) + lVisibleHeight + Px(120);
    m_pCancel->move(lInnerWidth - Px(120) - m_pCancel->width(), lButtonTop);
    m_pOk->move(m_pCancel->x() - Px(60) - m_pOk->width(), lButtonTop);
    m_pNew->move(Px(90), lButtonTop);
    setFixedSize(lInnerWidth, lButtonTop + m_pOk->height() + Px(90));
}

void frmChooseDatabase::CentreStatus()
{
    // Coordinates inside the scroll area, which is the panel's parent.
    m_pStatus->move((m_pScroll->width() - m_pStatus->width()) / 2, (m_pScroll->height() - m_pStatus->height()) / 2);
}

// Once shown, the height is set to end 4 pixels below OK, not the 6 that FitWindow uses.
void frmChooseDatabase::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    setFixedHeight(m_pOk->y() + m_pOk->height() + Px(60));
}

void frmChooseDatabase::TileClicked(int lIndex)
{
    DbTile* pTile = Tile(lIndex);
    // Acts only on a selected tile, since deselection also passes through SetState.
    if (pTile && pTile->State() == 1) {
        m_lSelectedIndex = lIndex;
        m_strSelectedName = pTile->Tag();
        // Scrolls so the tile is visible with a 4-pixel margin above and below.
        m_pScroll->ensureWidgetVisible(pTile, 0, Px(kGap));
    }
}

void frmChooseDatabase::TileReleased(int, Qt::MouseButton button, QPoint ptGlobal)
{
    if (!m_bAllowEdits || m_bRefreshing)
        return;
    // Copy, the filename change and delete, with their separators, are shown only for file
    // databases, that is, when there is no connection string. Every release sets them, whatever
    // the button.
    const bool bFile = m_strDBConnect.isEmpty();
    for (const char* sz :
         {"mnuCopyDatabase", "mnuChangeFilenameSep", "mnuChangeFilename", "mnuDeleteSep", "mnuDeleteDatabase"})
        MenuItem(QLatin1String(sz))->setVisible(bFile);
    if (button == Qt::RightButton)
        m_pMenu->popup(ptGlobal);
}

// Returns false for keys other than the arrows, so the caller handles them as usual. While
// refreshing, the arrows are swallowed.
bool frmChooseDatabase::HandleArrow(int lKey)
{
    Key key;
    switch (lKey) {
    case Qt::Key_Left: key = Key::Left; break;
    case Qt::Key_Right: key = Key::Right; break;
    case Qt::Key_Up: key = Key::Up; break;
    case Qt::Key_Down: key = Key::Down; break;
    default: return false;
    }
    if (m_bRefreshing)
        return true;
    // Computed before the move, because SetState(1) changes m_lSelectedIndex through TileClicked.
    // Down from tile 4 of 5 moves nowhere and is not consumed; Left from tile 4 is consumed
    // without moving.
    const bool bConsumed = KeyConsumed(m_lSelectedIndex, m_lDatabaseCount, key);
    const int lNew = MoveSelection(m_lSelectedIndex, m_lDatabaseCount, key);
    if (lNew > 0 && lNew != m_lSelectedIndex)
        Tile(lNew)->SetState(1);
    return bConsumed;
}

bool frmChooseDatabase::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Runs for key presses on the scroll area and the buttons, before they handle the key
    // themselves.
    if (pEvent->type() == QEvent::KeyPress && HandleArrow(static_cast<QKeyEvent*>(pEvent)->key()))
        return true;
    return QDialog::eventFilter(pWatched, pEvent);
}

void frmChooseDatabase::keyPressEvent(QKeyEvent* pEvent)
{
    // Runs for keys that reach the dialog directly.
    if (HandleArrow(pEvent->key()))
        return;
    QDialog::keyPressEvent(pEvent);
}

void frmChooseDatabase::Ok()
{
    // Ignored while a refresh or a copy runs.
    if (m_bRefreshing || m_bCopying)
        return;
    // Hiding ends exec with m_strSelectedName left as is. With nothing selected, OK does nothing.
    if (m_lSelectedIndex > 0)
        hide();
}

void frmChooseDatabase::Cancel()
{
    if (m_bRefreshing || m_bCopying)
        return;
    // An empty name makes ChooseDatabase return nothing.
    m_strSelectedName.clear();
    hide();
}

void frmChooseDatabase::reject()
{
    // Escape goes through Cancel, so the same busy checks apply.
    Cancel();
}

void frmChooseDatabase::closeEvent(QCloseEvent* pEvent)
{
    // The close box: nothing chosen, and the window only hides; it goes when
    // the call that showed it ends.
    pEvent->ignore();
    // While busy, the close box does nothing at all.
    if (m_bRefreshing || m_bCopying)
        return;
    m_strSelectedName.clear();
    m_lSelectedIndex = 0;
    hide();
}

DbCallProtocol frmChooseDatabase::Protocol() const
{
    // Built anew for each call from the host callback and the library the dialog owns. After
    // ChooseDatabase returns, both of these are null.
    return DbCallProtocol(m_pCaller, m_pLibrary.get());
}

// The chooser window "Choose Database:": one tile per database of the type
// asked for, three to a row, each with the title, a type icon, the name and
// the last use; the user picks one and the window returns its name. With
// edits allowed, a New button and a tile menu create, copy, retitle, rename
// and delete databases. Every question and change goes through the calling
// protocol (the caller's implementation first, the library's own while
// Handled is still false). The tile area scrolls when the list is taller
// than the screen allows.
#pragma once

#include "database/chooser/DbTile.h"
#include "database/operations/DbCallProtocol.h"
#include "database/operations/iDBCallback.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class cDBLibraryCallback;

class frmChooseDatabase : public QDialog
{
    Q_OBJECT
public:
    // Shows the chooser and returns the chosen name or "". Returns "" at once
    // without a window when there is no folder, no connection string and no
    // callback; without a window also when edits are not allowed and at most
    // one database is listed (its name then, or ""). A call while a chooser of
    // this thread is open is refused with "" (and a debug-log line).
    static QString ChooseDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                  bool AllowEdits, QWidget* ParentForm, iDBCallback* Callback,
                                  const QString& DefaultDatabase);
    // The chooser open on this thread, or null (tests and the screenshot
    // script drive it through this).
    static frmChooseDatabase* Current();

    ~frmChooseDatabase() override;

    // State of the call.
    int DatabaseCount() const { return m_lDatabaseCount; }
    int SelectedIndex() const { return m_lSelectedIndex; }
    QString SelectedName() const { return m_strSelectedName; }
    DbTile* Tile(int lIndex) const; // 1-based; null when absent
    int TileCount() const { return int(m_tiles.size()); }
    QWidget* TileArea() const { return m_pTileArea; }
    QScrollArea* TileScroller() const { return m_pScroll; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QToolButton* NewButton() const { return m_pNew; }
    QWidget* StatusPanel() const { return m_pStatus; }
    QMenu* TileMenu() const { return m_pMenu; }
    // Tile-menu items by their names: "mnuNewDatabase", "mnuCopyDatabase",
    // "mnuChangeTitle", "mnuChangeFilename", "mnuDeleteDatabase" and the
    // separators "mnuRenameSep", "mnuChangeFilenameSep", "mnuDeleteSep".
    QAction* MenuItem(const QString& strName) const;

    void RefreshDatabaseList();

    // The commands (the New button, the tile menu). NewDatabase returns the
    // new name, or "" when nothing was created or chosen.
    QString NewDatabase(bool bAskTitle);
    void CopyDatabase();
    void ChangeTitle();
    void ChangeFilename();
    void DeleteDatabase();
    void Ok();
    void Cancel();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    frmChooseDatabase();
    DbTile* MakeTile(int lIndex);
    void TileClicked(int lIndex);
    void TileReleased(int lIndex, Qt::MouseButton button, QPoint ptGlobal);
    void FitWindow(int lAreaWidth, int lAreaHeight);
    void CentreStatus();
    bool HandleArrow(int lKey);
    void SetBusy(bool bBusy);
    // The selected tile's name (its name panel) and title (its caption).
    QString SelectedTileName() const;
    QString SelectedTileTitle() const;
    bool AskText(const QString& strPrompt, const QString& strTitle, const QString& strDefault, QString* pstrAnswer);
    DbCallProtocol Protocol() const;

    iDBCallback* m_pCaller = nullptr;
    std::unique_ptr<cDBLibraryCallback> m_pLibrary;
    int m_lDatabaseCount = 0;
    enDatabaseType m_lDBType = enDatabaseType(0);
    QString m_strDBLocation;
    QString m_strDBConnect;
    bool m_bAllowEdits = false;
    QString m_strSelectedName;
    int m_lSelectedIndex = 0;
    bool m_bRefreshing = false;
    bool m_bCopying = false;

    DbTileRenderer m_renderer;
    DbTileGroup m_group;
    std::vector<DbTile*> m_tiles;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pTileArea = nullptr;
    QWidget* m_pStatus = nullptr;
    QLabel* m_pFirstLine = nullptr;
    QLabel* m_pSecondLine = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QToolButton* m_pNew = nullptr;
    QWidget* m_pRule = nullptr;
    QMenu* m_pMenu = nullptr;
};

#pragma once
// The network master's main window: one row per connected split (the
// priority split's first), the requested break range with the network's
// current break, the communication log, the master status and connection
// counts, the five command buttons, the menus and the split rows' pop-up.
// The program (IMainWindowProgram) builds the objects the window shows and
// calls the window's start-up steps in order; closing the window runs the
// program's shut-down.
// User-interface thread only.

#include "netmaster/contracts/ISplitsView.h"
#include "netmaster/windows/DisplayRefresh.h"
#include "netmaster/windows/IMainWindowProgram.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

class IDesktopActions;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class Renderer;
class frmSplash;
class uSplit;

// The windows and desktop services the main window's menus open. Empty
// entries of windows that are not part of the program leave their menu
// items disabled.
struct MainWindowServices
{
    std::shared_ptr<IDesktopActions> Desktop;
    std::function<void(QWidget* pOwner)> ShowDiagnostics;
    std::function<void(QWidget* pOwner)> ShowHardwareSettings;
    std::function<void(QWidget* pOwner)> ShowAbout;
    // Shows a file (the update information) in the preview, not modal, floating.
    std::function<void(const QString& strFile, const QString& strCaption, QWidget* pOwner)> ShowFilePreview;
    // Shows a text in the preview, modal.
    std::function<void(const QString& strText, const QString& strCaption, QWidget* pOwner)> ShowTextPreview;
    // The settings dialog is part of the program (cSettings::DisplaySettings has one).
    bool SettingsDialogAvailable = false;
    // Show the splash window during start-up.
    bool ShowSplash = true;
};

class frmMain : public QMainWindow, public ISplitsView, public DisplayRefreshClient
{
    Q_OBJECT
public:
    static constexpr const char* Title = "Quendra Velmar Network Master v3.6";
    // The help file, below the program's folder (or the shared data folder).
    static constexpr const char* HelpFile = "help/index.html";
    static constexpr const char* HelpSearchFile = "help/search.html";
    static constexpr const char* UpdateInfoFile = "UPDATES.RTF";
    static constexpr const char* SupportPage = "https://quendra.example/support";
    static constexpr const char* HomePage = "https://quendra.example/";

    explicit frmMain(MainWindowServices Services, QWidget* pParent = nullptr);
    ~frmMain() override;

    // The program whose objects the window shows; it must outlive the
    // window's unload.
    void SetProgram(IMainWindowProgram* pProgram) { m_pProgram = pProgram; }

    // Start-up steps, called by the program in start-up order.
    void ShowSplash();
    void SetSplashStatus(const QString& strText);
    void CloseSplash();
    // The renderer gives the window its colours; it must outlive the window.
    void UseRenderer(Renderer* pRenderer);
    void UseColourScheme(bool bEnterprise);
    // "/NOSETTINGS" hides the Settings menu.
    void ApplyStartupOptions(const QString& strOptions);
    // The saved placement, or maximised on the first run.
    void RestorePlacement();
    // Shows the window at least at its minimum size.
    void ShowAtStartup();
    // The window's part of applying the settings: the priority bar, the
    // caption, the layout.
    void ShowSettings();
    // The last steps: rows, clock, splash closed; "/diag" opens the
    // diagnostics window; new update information is shown.
    void FinishStartup(const QString& strOptions);
    // Shut-down: the rows let go of their splits before the collection goes.
    void ReleaseRows();

    // Applies the profile's settings to the running program. Always True.
    bool LoadSettings();

    // How an unload was asked for.
    enum class UnloadMode
    {
        CloseBox, // the close box or the system menu: questioned
        FromCode, // File > Exit after its question, a termination signal, a failed start-up
    };
    // The quit question; True cancels the unload.
    bool QueryUnload(UnloadMode Mode);
    // File > Exit: the quit question, then the unload.
    void FileExit();
    // Unloads without a question (termination signal).
    void CloseFromCode();
    // The shut-down sequence; runs once.
    void Unload();
    bool IsUnloaded() const { return m_bUnloaded; }

    // The master status and connection counts, the requested break range and
    // the split rows: each call notes the change at once (rows follow their
    // splits from then on), the widgets follow with the next refresh
    // (DisplayRefresh), so events from the network never wait for them.
    void UpdateNetMasterCaption();
    void UpdateLogRangeDisplay() override;
    void UpdateSplitDisplay() override;
    // Sets the widgets of everything noted since the last refresh.
    void RefreshDisplay() override;
    // Runs the refresh of the window and its rows now (tests, the screenshot).
    void RefreshNow();

    Renderer* GraphicsRenderer() const { return m_pRenderer; }
    // The communication log on screen; the network master window appends to it.
    QPlainTextEdit* txtLog() const { return m_pLog; }
    // The program's objects (IMainWindowProgram); null outside start-up and shut-down.
    cSettings* Settings() const { return m_pProgram ? m_pProgram->Settings() : nullptr; }
    cSplits* Splits() const { return m_pProgram ? m_pProgram->Splits() : nullptr; }
    INetworkWindow* NetworkWindow() const { return m_pProgram ? m_pProgram->NetworkWindow() : nullptr; }
    IHardwareManager* HardwareManager() const { return m_pProgram ? m_pProgram->HardwareManager() : nullptr; }

    // Split rows: a mouse-up on row Index (1-based). Left: the monitor
    // program; right: the pop-up menu.
    void SplitRowMouseUp(int Index, int Button, int Shift, float X, float Y);
    void ConnectUsingMonitor();
    void ShowHistory();
    int PopupTag() const { return m_lPopupTag; }

    // What tests and the screenshot look at.
    uSplit* SplitRow(int Index) const;
    int LoadedRowCount() const { return int(m_Rows.size()); }
    QToolButton* CommandButton(const QString& strName) const;
    QString RangeText() const;
    QString MasterStatusText() const;
    QColor MasterStatusColour() const;
    QString SlavesText() const;
    QMenu* SettingsMenu() const { return m_pSettingsMenu; }
    QMenu* SplitPopupMenu() const { return m_pPopup; }
    QFrame* PrioritySeparator() const { return m_pPrioritySep; }
    QWidget* RowsPanel() const { return m_pNetworksInner; }

signals:
    // The window has unloaded; the program ends.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void BuildWindow();
    void BuildMenus();
    void LayoutWindow();
    void LayoutInfo();
    void LayoutRows();
    void LayoutClockSweep();
    void LayoutClockStrip();
    void ApplyColours();
    void ShowNetMasterCaption();
    void ShowLogRange();
    void ShowSplitRows();
    void ShowUpdateInformation();
    void OpenHelp(bool bSearch);
    void VelmarFileLocations();
    void VelmarSettings();
    QToolButton* MakeButton(const QString& strName, const QString& strTip, const QIcon& icon);

    MainWindowServices m_Services;
    IMainWindowProgram* m_pProgram = nullptr;
    std::unique_ptr<frmSplash> m_pSplash;
    Renderer* m_pRenderer = nullptr;
    bool m_bUnloaded = false;
    bool m_bLoaded = false;

    // Controls.
    QWidget* m_pInfo = nullptr; // upper area
    QLabel* m_pRequestedRange = nullptr;
    QWidget* m_pNetworksInner = nullptr; // the split rows
    QFrame* m_pPrioritySep = nullptr;
    QLabel* m_pLogDesc = nullptr;
    QPlainTextEdit* m_pLog = nullptr;
    QWidget* m_pClockSweep = nullptr;  // lower strip
    QWidget* m_pLogControls = nullptr; // the four break buttons
    QLabel* m_pClock = nullptr;
    QFrame* m_pSepDark = nullptr;
    QFrame* m_pSepLight = nullptr;
    QWidget* m_pStatusMain = nullptr;
    QLabel* m_pMasterStatus = nullptr;
    QLabel* m_pSlaves = nullptr;
    QLabel* m_pLogging = nullptr;
    QTimer* m_pClockTimer = nullptr;
    std::vector<QToolButton*> m_Buttons;
    std::vector<uSplit*> m_Rows; // row n is m_Rows[n - 1]
    int m_lRowsInUse = 0;        // rows 1 to this show a split
    DisplayRefresh* m_pRefresh = &DisplayRefresh::Shared();
    // Noted, not yet shown.
    bool m_bCaptionStale = false;
    bool m_bRangeStale = false;
    bool m_bRowsStale = false;
    QMenu* m_pSettingsMenu = nullptr;
    QMenu* m_pPopup = nullptr;
    QAction* m_pDisplayCartGroups = nullptr;
    int m_lPopupTag = 0;
    // Master panel as shown, so it is written only when it changes.
    bool m_bMasterSystemColour = false;
    QColor m_MasterColour;
};

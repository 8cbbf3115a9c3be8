#pragma once
// The network master's main window: one row per connected split (the
// priority split's first), the requested break range with the network's
// current break, the communication log, the master status and connection
// counts, the five command buttons, the menus and the split rows' pop-up.
// Load() runs the program's start-up; closing the window runs its shut-down.
// It is the hardware lines' callback while the program runs.
// User-interface thread only.

#include "netmaster/hardware/IHardware3Callback.h"
#include "netmaster/contracts/ISplitsView.h"
#include "netmaster/windows/DisplayRefresh.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

class DeferredNetworkSender;
class IDesktopActions;
class HardwareLineActions;
class IHardwareActionTargets;
class IHardwareManager;
class INetworkWindow;
class KeepAwake;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class RenderServices;
class Renderer;
class cSettings;
class cSplits;
class cSplitsHardwareAdapter;
class cSplitsSettingsAdapter;
class frmMain;
class frmSplash;
class uSplit;

// What the main window reaches outside itself. Empty entries of windows that
// are not part of the program yet leave their menu items disabled.
struct MainWindowServices
{
    // The network master window, loaded hidden at start-up.
    std::function<std::unique_ptr<INetworkWindow>(frmMain&)> MakeNetworkWindow;
    std::function<std::unique_ptr<IHardwareManager>()> MakeHardwareManager;
    std::function<std::unique_ptr<KeepAwake>()> MakeKeepAwake;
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

class frmMain : public QMainWindow, public ISplitsView, public IHardware3Callback, public DisplayRefreshClient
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

    // Start-up. False when start-up stopped; the window is then unloaded
    // and the program ends.
    bool Load();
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
    RenderServices* GraphicsRenderServices() const { return m_pRenderServices.get(); }
    // The communication log on screen; the network master window appends to it.
    QPlainTextEdit* txtLog() const { return m_pLog; }
    // The profile settings of the split collection; null outside start-up and shut-down.
    cSettings* Settings() const { return m_pSettings.get(); }
    // The one split collection; null before start-up creates it and after
    // shut-down releases it.
    cSplits* Splits() const { return m_pSplits.get(); }
    INetworkWindow* NetworkWindow() const { return m_pNetworkWindow.get(); }
    // The running hardware manager; null outside start-up and shut-down.
    IHardwareManager* HardwareManager() const { return m_pHardwareManager.get(); }

    // Hardware lines: runs an input line's action (HardwareLineActions).
    void ProcessHardware(int16_t CardNumber, int16_t LineNumber) override;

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
    void SetSplashStatus(const QString& strText);
    void CloseSplash();
    void ShowUpdateInformation();
    void OpenHelp(bool bSearch);
    void VelmarFileLocations();
    void VelmarSettings();
    bool StopStartup();
    QToolButton* MakeButton(const QString& strName, const QString& strTip, const QIcon& icon);

    MainWindowServices m_Services;
    std::unique_ptr<frmSplash> m_pSplash;
    std::unique_ptr<RenderServices> m_pRenderServices;
    Renderer* m_pRenderer = nullptr;
    std::unique_ptr<DeferredNetworkSender> m_pSender;
    std::unique_ptr<cSettings> m_pSettings;
    std::unique_ptr<cSplitsSettingsAdapter> m_pSettingsAdapter;
    std::unique_ptr<cSplitsHardwareAdapter> m_pHardwareAdapter;
    std::unique_ptr<cSplits> m_pSplits;
    std::unique_ptr<IHardwareManager> m_pHardwareManager;
    std::unique_ptr<INetworkWindow> m_pNetworkWindow;
    std::unique_ptr<KeepAwake> m_pKeepAwake;
    std::unique_ptr<IHardwareActionTargets> m_pHardwareTargets;
    std::unique_ptr<HardwareLineActions> m_pHardwareActions;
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

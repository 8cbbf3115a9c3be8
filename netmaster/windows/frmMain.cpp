/*
 * The main window of the network master: it builds an upper info panel (break-range banner, a
 * frame of one row per split, and a network log) above a fixed-height bottom strip holding the
 * eject and break buttons, a clock and three status panels, and it builds the menus and the split
 * rows' pop-up. Splits(), Settings() and NetworkWindow() supply the state it shows, and any of
 * them may be null, in which case most methods do nothing. Update methods only set a stale flag
 * and ask the shared m_pRefresh object for a refresh. RefreshDisplay then redraws just the flagged
 * parts, while resize events caught by the event filter drive the Layout methods. Start-up runs
 * from ShowSplash through FinishStartup, which sets m_bLoaded. Unload runs its shut-down steps
 * only once, guarded by m_bUnloaded, whether reached from the destructor, closeEvent or
 * CloseFromCode.
 */
#include "netmaster/windows/frmMain.h"

#include "common/CommonModule.h"
#include "netmaster/windows/IDesktopActions.h"
#include "netmaster/windows/INetworkWindow.h"
#include "netmaster/windows/MasterStatus.h"
#include "netmaster/windows/MonitorLaunch.h"
#include "netmaster/windows/Renderer.h"
#include "netmaster/windows/SplitRowLayout.h"
#include "netmaster/windows/StartupRules.h"
#include "netmaster/windows/VelmarStartup.h"
#include "netmaster/contracts/INetworkSender.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/splits/cSplits.h"
#include "common/widgets/frmSplash.h"
#include "netmaster/windows/uSplit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

namespace {
// Pixel sizes: twips divided by 15, i.e. 96 dots per inch.
constexpr int ClockSweepHeight = 78; // 1170 twips
// The pitch is three pixels more than the button size, which leaves a 3-pixel gap between
// neighbouring break buttons.
constexpr int ButtonSize = 41;       // 615 twips
constexpr int ButtonPitch = 44;      // 660 twips
// The log keeps this fixed height, so it never stretches when the window is resized; only the
// split frame above it grows.
constexpr int LogHeight = 150;
constexpr int StatusHeight = 22;
// This is the width kept free at the right end of the bottom strip for the clock; the clock label
// itself gets 190 - 12 = 178 pixels of it.
constexpr int ClockReservedWidth = 190;

// Builds a font at a fractional point size; the window uses values such as 9.75 and 8.25 as well
// as whole sizes.
QFont Arial(double dPoints, bool bBold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(dPoints);
    font.setBold(bBold);
    return font;
}

// Button pictures, drawn so the program ships no image files.
QIcon ButtonIcon(const QString& strKind)
{
    // The pixmap is 56 by 56 device pixels but is drawn in 28 by 28 logical coordinates. Every
    // path below therefore uses coordinates from 0 to 28, and the icon stays sharp on screens with
    // twice the pixel density.
    const qreal dpr = 2.0;
    const int lSize = 28;
    QPixmap pixmap(int(lSize * dpr), int(lSize * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Only four kind strings are matched here. Any other string, including "eject" used for the
    // group dump button, falls through to the last branch, which draws a triangle over a bar.
    if (strKind == QLatin1String("play")) {
        p.setBrush(QColor(28, 150, 64));
        QPainterPath path;
        path.moveTo(8, 5);
        path.lineTo(23, 14);
        path.lineTo(8, 23);
        path.closeSubpath();
        p.drawPath(path);
    } else if (strKind == QLatin1String("cue")) {
        p.setPen(QPen(QColor(214, 150, 0), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Arc angles are given in sixteenths of a degree: the arc starts at 60 degrees and sweeps
        // 290, which leaves a 70-degree gap at the top right where the arrow head is drawn.
        p.drawArc(QRectF(6, 6, 16, 16), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(214, 150, 0));
        QPainterPath head;
        head.moveTo(16.5, 2.5);
        head.lineTo(22.5, 7.5);
        head.lineTo(15.0, 10.0);
        head.closeSubpath();
        p.drawPath(head);
    } else if (strKind == QLatin1String("dump")) {
        p.setBrush(QColor(196, 44, 44));
        p.drawRoundedRect(QRectF(6, 6, 16, 16), 2.5, 2.5);
    } else if (strKind == QLatin1String("previous")) {
        p.setBrush(QColor(40, 96, 190));
        p.drawRect(QRectF(6, 6, 3, 16));
        QPainterPath path;
        path.moveTo(23, 6);
        path.lineTo(10, 14);
        path.lineTo(23, 22);
        path.closeSubpath();
        p.drawPath(path);
    } else {
        p.setBrush(QColor(120, 60, 170));
        QPainterPath path;
        path.moveTo(14, 5);
        path.lineTo(24, 16);
        path.lineTo(4, 16);
        path.closeSubpath();
        p.drawPath(path);
        p.drawRect(QRectF(4, 19, 20, 4));
    }
    return QIcon(pixmap);
}
} // namespace

// The widgets are built before the menus. Neither step lays anything out; placement waits for
// resize events, state changes and FinishStartup.
frmMain::frmMain(MainWindowServices Services, QWidget* pParent) : QMainWindow(pParent), m_Services(std::move(Services))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(Title));
    BuildWindow();
    BuildMenus();
}

frmMain::~frmMain()
{
    // Unload returns at once when the window was already unloaded by a close, so destroying a
    // closed window does not shut the program down twice.
    Unload();
}

// ---------------------------------------------------------------------------
// Window and menus

QToolButton* frmMain::MakeButton(const QString& strName, const QString& strTip, const QIcon& icon)
{
    // The button is created without a parent, and the caller moves it into its container.
    // Recording it in m_Buttons lets CommandButton find it by object name, and lets ApplyColours
    // and UseColourScheme reach every button.
    auto* pButton = new QToolButton;
    pButton->setObjectName(strName);
    pButton->setToolTip(strTip);
    pButton->setIcon(icon);
    pButton->setIconSize(QSize(28, 28));
    pButton->setFixedSize(ButtonSize, ButtonSize);
    pButton->setAutoFillBackground(true);
    m_Buttons.push_back(pButton);
    return pButton;
}

void frmMain::BuildWindow()
{
    auto* pCentral = new QWidget(this);
    pCentral->setObjectName(QStringLiteral("central"));
    setCentralWidget(pCentral);
    // The filter on the central widget turns its resizes into LayoutWindow calls; the other
    // filtered widgets below get their own layout methods in eventFilter.
    pCentral->installEventFilter(this);

    m_pInfo = new QWidget(pCentral);
    m_pInfo->setObjectName(QStringLiteral("picInfo"));
    m_pInfo->installEventFilter(this);

    m_pRequestedRange = new QLabel(m_pInfo);
    m_pRequestedRange->setObjectName(QStringLiteral("pnlRequestedRange"));
    m_pRequestedRange->setFont(Arial(12, true));
    m_pRequestedRange->setFrameShape(QFrame::StyledPanel);
    m_pRequestedRange->setAlignment(Qt::AlignCenter);
    m_pRequestedRange->setFixedHeight(28);
    m_pRequestedRange->setAutoFillBackground(true);

    // The cast reaches QFrame::setFrameShape through the member; the widget was created as a
    // QFrame on the line above.
    m_pNetworksInner = new QFrame(m_pInfo);
    m_pNetworksInner->setObjectName(QStringLiteral("pnlNetworksInner"));
    static_cast<QFrame*>(m_pNetworksInner)->setFrameShape(QFrame::StyledPanel);
    m_pNetworksInner->setAutoFillBackground(true);
    m_pNetworksInner->installEventFilter(this);

    // The priority separator is a child of the split frame and stays hidden until ShowSettings
    // finds a priority split address in the settings.
    m_pPrioritySep = new QFrame(m_pNetworksInner);
    m_pPrioritySep->setObjectName(QStringLiteral("pnlPrioritySep"));
    m_pPrioritySep->setAutoFillBackground(true);
    m_pPrioritySep->hide();

    m_pLogDesc = new QLabel(QStringLiteral("Network Log:"), m_pInfo);
    m_pLogDesc->setObjectName(QStringLiteral("lblNetworkLogDesc"));
    m_pLogDesc->setFont(Arial(9.75, true));
    m_pLogDesc->adjustSize();

    m_pLog = new QPlainTextEdit(m_pInfo);
    m_pLog->setObjectName(QStringLiteral("txtLog"));
    QFont logFont(QStringLiteral("Courier New"));
    logFont.setStyleHint(QFont::Monospace);
    logFont.setPointSizeF(8.25);
    m_pLog->setFont(logFont);
    // With no wrapping, both scroll bars are kept on at all times. The event filter installed
    // below gives the log a Ctrl+A that selects all of its text.
    m_pLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pLog->setFixedHeight(LogHeight);
    m_pLog->installEventFilter(this);

    m_pClockSweep = new QWidget(pCentral);
    m_pClockSweep->setObjectName(QStringLiteral("picClockSweep"));
    m_pClockSweep->setAutoFillBackground(true);
    m_pClockSweep->installEventFilter(this);

    // This button is named cmdDumpGroups, which LayoutClockStrip looks up. Its kind "eject" has no
    // branch of its own in ButtonIcon and gets the default picture.
    QToolButton* pEject = MakeButton(QStringLiteral("cmdDumpGroups"), QStringLiteral("Eject all Playing Groups"),
                                     ButtonIcon(QStringLiteral("eject")));
    pEject->setParent(m_pClockSweep);
    // The dark and light 1-pixel vertical lines are placed side by side by LayoutClockStrip, so
    // together they read as a single grooved divider between the eject button and the break
    // buttons.
    m_pSepDark = new QFrame(m_pClockSweep);
    m_pSepDark->setFrameShape(QFrame::VLine);
    m_pSepDark->setStyleSheet(QStringLiteral("color: rgb(128,128,255)"));
    m_pSepLight = new QFrame(m_pClockSweep);
    m_pSepLight->setFrameShape(QFrame::VLine);
    m_pSepLight->setStyleSheet(QStringLiteral("color: white"));

    m_pLogControls = new QWidget(m_pClockSweep);
    m_pLogControls->setObjectName(QStringLiteral("picLogControls"));
    m_pLogControls->setAutoFillBackground(true);
    const struct
    {
        const char* Name;
        const char* Tip;
        const char* Icon;
    } breakButtons[] = {
        {"cmdPlayBreak", "Play Break", "play"},
        {"cmdCueBreak", "Re-Cue Break", "cue"},
        {"cmdDumpBreak", "Dump Current Break", "dump"},
        {"cmdPreviousBreak", "Previous Break", "previous"},
    };
    // Worked example: x takes the values 0, 44, 88 and 132 as the four buttons are placed and ends
    // at 176. The container width becomes 176 - 44 + 41 = 173, which is exactly the right edge of
    // the last button.
    int x = 0;
    for (const auto& b : breakButtons) {
        QToolButton* pButton = MakeButton(QString::fromLatin1(b.Name), QString::fromLatin1(b.Tip),
                                          ButtonIcon(QString::fromLatin1(b.Icon)));
        pButton->setParent(m_pLogControls);
        pButton->move(x, 0);
        x += ButtonPitch;
    }
    m_pLogControls->resize(x - ButtonPitch + ButtonSize, ButtonSize);

    m_pClock = new QLabel(m_pClockSweep);
    m_pClock->setObjectName(QStringLiteral("ctlClock"));
    m_pClock->setFont(Arial(20, true));
    m_pClock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The timer only starts in FinishStartup, ticking once a second. The text is set once below so
    // the clock is not blank before the first tick.
    m_pClockTimer = new QTimer(this);
    connect(m_pClockTimer, &QTimer::timeout, this,
            [this]() { m_pClock->setText(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))); });
    m_pClock->setText(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));

    m_pStatusMain = new QWidget(m_pClockSweep);
    m_pStatusMain->setObjectName(QStringLiteral("statusMain"));
    m_pMasterStatus = new QLabel(m_pStatusMain);
    m_pMasterStatus->setObjectName(QStringLiteral("pnlMasterStatus"));
    m_pMasterStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pMasterStatus->setAutoFillBackground(true);
    m_pMasterStatus->setFont(Arial(8.25, true));
    m_pSlaves = new QLabel(m_pStatusMain);
    m_pSlaves->setObjectName(QStringLiteral("netslaves"));
    m_pSlaves->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The logging panel keeps this fixed text; no method in this window changes it.
    m_pLogging = new QLabel(QStringLiteral("Logging OFF!"), m_pStatusMain);
    m_pLogging->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // Each button handler does nothing while Splits() returns null, so a click before the split
    // collection exists, or after it is gone, is ignored.
    connect(pEject, &QToolButton::clicked, this, [this]() {
        if (Splits())
            Splits()->CartGroupDumpAll(true, crAll);
    });
    // CommandButton finds the buttons by the names in the breakButtons table above, so these
    // strings must match that table exactly.
    connect(CommandButton(QStringLiteral("cmdPlayBreak")), &QToolButton::clicked, this, [this]() {
        if (Splits())
            Splits()->BreakPlay(true, crAll);
    });
    connect(CommandButton(QStringLiteral("cmdCueBreak")), &QToolButton::clicked, this, [this]() {
        if (Splits())
            Splits()->BreakReCueCurrent(true, crAll);
    });
    connect(CommandButton(QStringLiteral("cmdDumpBreak")), &QToolButton::clicked, this, [this]() {
        if (Splits())
            Splits()->BreakDump(true, true, crAll);
    });
    connect(CommandButton(QStringLiteral("cmdPreviousBreak")), &QToolButton::clicked, this, [this]() {
        if (Splits())
            Splits()->BreakCuePrevious(true, crAll);
    });
    // This is only a starting size; RestorePlacement and ShowAtStartup may later replace it with a
    // saved or maximised placement.
    resize(1200, 800);
}

namespace {
// One menu item: its text, the name tests and placements find it by, what it
// does, and whether it is enabled.
QAction* AddMenuItem(QMenu* pMenu, const QString& strText, const char* pName, QObject* pContext,
                     std::function<void()> fnTriggered, bool bEnabled = true)
{
    // The object name lets code and tests find the action. Connecting with pContext ties the
    // slot's lifetime to that object, so the lambda is dropped when the context is destroyed.
    QAction* pAction = pMenu->addAction(strText);
    pAction->setObjectName(QString::fromLatin1(pName));
    pAction->setEnabled(bEnabled);
    QObject::connect(pAction, &QAction::triggered, pContext, std::move(fnTriggered));
    return pAction;
}
} // namespace

void frmMain::BuildMenus()
{
    // An item that opens a window of the program, over this one; disabled
    // when the program has none.
    auto addWindowItem = [this](QMenu* pMenu, const QString& strText, const char* pName,
                                const std::function<void(QWidget*)>& fnShow) {
        // The item is enabled only when the service function is set at menu-build time. The lambda
        // checks the copied function again before calling it, and passes this window as the
        // parent.
        AddMenuItem(
            pMenu, strText, pName, this,
            [this, fnShow]() {
                if (fnShow)
                    fnShow(this);
            },
            bool(fnShow));
    };
    auto addWebItem = [this](QMenu* pMenu, const QString& strText, const char* pName, const char* pPage) {
        // Only the pointer pPage is captured, so the page text must stay valid for as long as the
        // window lives. Without a desktop service the item stays enabled but does nothing.
        AddMenuItem(pMenu, strText, pName, this, [this, pPage]() {
            if (m_Services.Desktop)
                m_Services.Desktop->OpenUrl(QUrl(QString::fromLatin1(pPage)));
        });
    };

    QMenu* pFile = menuBar()->addMenu(QStringLiteral("&File"));
    AddMenuItem(pFile, QStringLiteral("E&xit"), "mnuFileExit", this, [this]() { FileExit(); });

    QMenu* pView = menuBar()->addMenu(QStringLiteral("&View"));
    // The item is checkable but is hidden, along with the separator after it. If triggered, it
    // re-places the bottom strip's buttons and then the whole window.
    m_pDisplayCartGroups =
        AddMenuItem(pView, QStringLiteral("Display Cart &Groups"), "mnuDisplayCartGroups", this, [this]() {
            LayoutClockStrip();
            LayoutWindow();
        });
    m_pDisplayCartGroups->setCheckable(true);
    m_pDisplayCartGroups->setVisible(false);
    pView->addSeparator()->setVisible(false);
    // The item stays enabled even when there is no network window; in that case choosing it does
    // nothing.
    AddMenuItem(pView, QStringLiteral("View Network &Master Status"), "mnuViewNetMaster", this, [this]() {
        if (NetworkWindow())
            NetworkWindow()->ShowWindow(this);
    });
    addWindowItem(pView, QStringLiteral("View &Diagnostics"), "mnuDiagnostics", m_Services.ShowDiagnostics);

    m_pSettingsMenu = menuBar()->addMenu(QStringLiteral("Settin&gs"));
    m_pSettingsMenu->setObjectName(QStringLiteral("mnuSettings"));
    AddMenuItem(m_pSettingsMenu, QStringLiteral("Velmar &File Locations"), "mnuVelmarFileLocations", this,
                [this]() { VelmarFileLocations(); });
    // The enabled state is fixed from SettingsDialogAvailable when the menus are built; a later
    // change in the services does not update it.
    AddMenuItem(
        m_pSettingsMenu, QStringLiteral("&Velmar (Network) Settings"), "mnuVelmarSettings", this,
        [this]() { VelmarSettings(); }, m_Services.SettingsDialogAvailable);
    m_pSettingsMenu->addSeparator();
    addWindowItem(m_pSettingsMenu, QStringLiteral("&Hardware Card Settings"), "mnuHardwareSettings",
                  m_Services.ShowHardwareSettings);

    QMenu* pHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    AddMenuItem(pHelp, QStringLiteral("&Contents"), "mnuHelpContents", this, [this]() { OpenHelp(false); });
    AddMenuItem(pHelp, QStringLiteral("&Search For Help On..."), "mnuHelpSearch", this, [this]() { OpenHelp(true); });
    pHelp->addSeparator();
    // This item is enabled only when a file preview service exists, the same service that
    // ShowUpdateInformation needs.
    AddMenuItem(
        pHelp, QStringLiteral("&Update Information"), "mnuUpdateInfo", this, [this]() { ShowUpdateInformation(); },
        bool(m_Services.ShowFilePreview));
    pHelp->addSeparator();
    QMenu* pWeb = pHelp->addMenu(QStringLiteral("Quendra On the Web"));
    addWebItem(pWeb, QStringLiteral("Online Technical &Support "), "mnuQuendraSupportWebsite", SupportPage);
    pWeb->addSeparator();
    addWebItem(pWeb, QStringLiteral("Quendra &Home Page"), "mnuQuendraWebsite", HomePage);
    pHelp->addSeparator();
    addWindowItem(pHelp, QStringLiteral("&About Velmar Network..."), "mnuHelpAbout", m_Services.ShowAbout);

    // The split rows' pop-up; never in the menu bar.
    m_pPopup = new QMenu(this);
    // The pop-up is shown by SplitRowMouseUp, and both of its items act on the split whose row
    // index is stored in m_lPopupTag.
    m_pPopup->setObjectName(QStringLiteral("mnuPopupSplit"));
    AddMenuItem(m_pPopup, QStringLiteral("Connect using Velmar Monitor"), "mnuVelmarMonitor", this,
                [this]() { ConnectUsingMonitor(); });
    // Show History is enabled only when a text preview service exists; ShowHistory checks it again
    // before use.
    AddMenuItem(
        m_pPopup, QStringLiteral("Show History"), "mnuShowHistory", this, [this]() { ShowHistory(); },
        bool(m_Services.ShowTextPreview));
}

// A linear search through the buttons in creation order returns the first one whose object name
// matches, or nullptr. LayoutClockStrip depends on BuildWindow always creating cmdDumpGroups.
QToolButton* frmMain::CommandButton(const QString& strName) const
{
    for (QToolButton* pButton : m_Buttons) {
        if (pButton->objectName() == strName)
            return pButton;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Start-up

void frmMain::SetSplashStatus(const QString& strText)
{
    // Status text sent while no splash is open is simply dropped.
    if (m_pSplash)
        m_pSplash->SetCurrentAction(strText);
}

void frmMain::CloseSplash()
{
    // Closing and then resetting destroys the splash, and a second call finds it null and does
    // nothing.
    if (m_pSplash) {
        m_pSplash->close();
        m_pSplash.reset();
    }
}

void frmMain::ShowSplash()
{
    // No splash is made when the services turn it off, and a second call never opens another one
    // while the first is still shown.
    if (!m_Services.ShowSplash || m_pSplash)
        return;
    m_pSplash = std::make_unique<frmSplash>();
    m_pSplash->show();
}

void frmMain::UseRenderer(Renderer* pRenderer)
{
    // Every connection from the old renderer to this window is removed before switching. Passing
    // nullptr, as Unload does, therefore just detaches. The new renderer's FactorsChanged then
    // repaints through ApplyColours, but no repaint happens here straight away.
    if (m_pRenderer)
        disconnect(m_pRenderer, nullptr, this, nullptr);
    m_pRenderer = pRenderer;
    if (m_pRenderer)
        connect(m_pRenderer, &Renderer::FactorsChanged, this, &frmMain::ApplyColours);
}

void frmMain::UseColourScheme(bool bEnterprise)
{
    // The enterprise look makes every button auto-raise and tags it with a dynamic property that
    // style sheets can select on, then hands the scheme to the renderer. The other branch paints
    // at once from the renderer's current colours.
    if (bEnterprise) {
        for (QToolButton* pButton : m_Buttons) {
            pButton->setAutoRaise(true);
            pButton->setProperty("enterpriseLook", true);
        }
        if (m_pRenderer)
            m_pRenderer->SetColourScheme(Renderer::EnterpriseScheme);
    } else {
        ApplyColours();
    }
}

void frmMain::ApplyStartupOptions(const QString& strOptions)
{
    // The switch hides the whole Settings menu through its menu-bar action, not its single items.
    if (StartupRules::HasStartupSwitch(strOptions, QStringLiteral("/NOSETTINGS")))
        m_pSettingsMenu->menuAction()->setVisible(false);
}

// RestoreFormPlacement reports whether a saved placement existed. Only when none did is the
// maximised flag added, keeping any other state bits.
void frmMain::RestorePlacement()
{
    // Without a saved placement (the first run) the window opens maximised.
    if (!qdControlFunctions.RestoreFormPlacement(StartupRules::ProductKey, this))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void frmMain::ShowAtStartup()
{
    setMinimumSize(StartupRules::MinimumWindowWidth, StartupRules::MinimumWindowHeight);
    // The size is only raised to the minimum while the window is in its normal state. For example,
    // a saved normal size smaller than the minimum grows to at least MinimumWindowWidth by
    // MinimumWindowHeight, while a maximised or minimised window keeps the size the window system
    // gives it.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        resize(qMax(width(), StartupRules::MinimumWindowWidth), qMax(height(), StartupRules::MinimumWindowHeight));
    show();
}

void frmMain::FinishStartup(const QString& strOptions)
{
    // The order matters here: the strip is placed first, then UpdateSplitDisplay creates and
    // assigns the rows and requests a refresh. RefreshNow then flushes that refresh so the window
    // is complete before the splash closes. m_bLoaded must be set before Unload can save the
    // placement.
    LayoutClockStrip();
    UpdateSplitDisplay();
    // Start-up shows its state at once; from here on the window follows events with its refresh.
    RefreshNow();
    WriteDebug(QStringLiteral("Pre-Display main window"));
    CloseSplash();
    m_pClockTimer->start(1000);
    m_bLoaded = true;

    // The /diag switch opens the diagnostics window straight away when this build supplies one,
    // and otherwise only writes a note to the debug log.
    if (StartupRules::HasStartupSwitch(strOptions, QStringLiteral("/diag"))) {
        if (m_Services.ShowDiagnostics)
            m_Services.ShowDiagnostics(this);
        else
            WriteDebug(QStringLiteral("/diag: the diagnostics window is not part of this build"));
    }

    const QString strUpdateFile =
        QuendraPaths::ProgramFolder() + QLatin1Char('/') + QString::fromLatin1(UpdateInfoFile);
    // Update information is shown at start-up only when the file counts as new for this product
    // key; ShowUpdateInformation marks it as read after showing it.
    if (IsUpdateInfoNew(strUpdateFile, StartupRules::ProductKey))
        ShowUpdateInformation();
}

bool frmMain::LoadSettings()
{
    // This always returns true, whether or not a program object is present to apply the settings.
    if (m_pProgram)
        m_pProgram->ApplySettings();
    return true;
}

void frmMain::ShowSettings()
{
    // The priority separator is shown only when a priority split address is set. The caption
    // refresh and the layout follow, so the rows make room for it.
    if (const cSettings* pSettings = Settings())
        m_pPrioritySep->setVisible(!pSettings->PrioritySplitIPAddress().isEmpty());
    UpdateNetMasterCaption();
    LayoutWindow();
}

void frmMain::ReleaseRows()
{
    // Each row is detached from its split but kept as a widget, so a later UpdateSplitDisplay can
    // reuse it.
    for (uSplit* pRow : m_Rows)
        pRow->SetSplit(nullptr);
}

// ---------------------------------------------------------------------------
// Shut-down

bool frmMain::QueryUnload(UnloadMode Mode)
{
    // A true result cancels the close. Only the close-box mode asks the user; every other mode
    // returns false and never cancels. The question defaults to No, and only a No answer cancels.
    if (Mode != UnloadMode::CloseBox)
        return false;
    const Prompter::Answer answer = Prompter::Current().MessageBox(
        QStringLiteral("Are you sure you want to quit from ") + QString::fromLatin1(Title) + QStringLiteral("?"),
        QString::fromLatin1(Title), Prompter::Icon::Question, Prompter::Buttons::YesNoDefaultNo, true, this);
    return answer == Prompter::Answer::No;
}

void frmMain::FileExit()
{
    // This asks the same question as QueryUnload, but here any answer other than No goes ahead and
    // closes.
    const Prompter::Answer answer = Prompter::Current().MessageBox(
        QStringLiteral("Are you sure you want to quit from ") + QString::fromLatin1(Title) + QStringLiteral("?"),
        QString::fromLatin1(Title), Prompter::Icon::Question, Prompter::Buttons::YesNoDefaultNo, true, this);
    if (answer != Prompter::Answer::No)
        CloseFromCode();
}

void frmMain::CloseFromCode()
{
    // The window is unloaded first and then only hidden. hide() sends no close event, so the user
    // is not asked a second time.
    Unload();
    hide();
}

void frmMain::closeEvent(QCloseEvent* pEvent)
{
    // Only a spontaneous close event, one coming from the window system such as the close box, is
    // confirmed with the user. A close() from code, or any close after unloading, goes straight
    // through.
    if (!m_bUnloaded && pEvent->spontaneous() && QueryUnload(UnloadMode::CloseBox)) {
        pEvent->ignore();
        return;
    }
    Unload();
    pEvent->accept();
}

void frmMain::Unload()
{
    // The flag is set before any shut-down step, so a call made during the steps below, for
    // example from a slot on Unloaded, returns at once.
    if (m_bUnloaded)
        return;
    m_bUnloaded = true;
    WriteDebug(QStringLiteral("Unloading main window"), dbmStandard, qdIndent);
    m_pClockTimer->stop();
    CloseSplash();

    // The placement is saved only after a full start-up, marked by m_bLoaded, and only while
    // splits and settings exist, so a failed start does not overwrite a good saved placement.
    if (Splits() && Settings() && m_bLoaded)
        qdControlFunctions.SaveFormPlacement(StartupRules::ProductKey, this);

    // The program is shut down before the rows are released, so the rows still show their splits
    // while it shuts down. The renderer is detached last, just before Unloaded is emitted.
    if (m_pProgram)
        m_pProgram->ShutDown();
    ReleaseRows();

    UseRenderer(nullptr);
    WriteDebug(QStringLiteral("Main window unloaded"), dbmStandard, qdOutdent);
    emit Unloaded();
}

// ---------------------------------------------------------------------------
// Display

void frmMain::ShowNetMasterCaption()
{
    // Without splits or settings the panels keep whatever they showed last.
    if (!Splits() || !Settings())
        return;
    const cNetworkControl* pControl = Settings()->NetworkControl.get();
    const MasterLinkState links = NetworkWindow() ? NetworkWindow()->LinkState() : MasterLinkState();
    const MasterStatus status =
        MasterStatusFor(pControl ? pControl->MasterMode : 0, links, pControl ? pControl->MasterAddress : QString());
    // The palette is rebuilt only when the choice of colour changes. Text is black on a system
    // colour or on a background lighter than 100, and white otherwise: for example, pure blue
    // (lightness 127) gets black text, while dark green 0,100,0 (lightness 50) gets white text.
    if (status.SystemColour != m_bMasterSystemColour || (!status.SystemColour && status.BackColour != m_MasterColour) ||
        !m_pMasterStatus->autoFillBackground()) {
        QPalette pal = m_pMasterStatus->palette();
        pal.setColor(QPalette::Window, status.SystemColour ? palette().color(QPalette::Button) : status.BackColour);
        pal.setColor(QPalette::WindowText,
                     status.SystemColour || status.BackColour.lightness() > 100 ? Qt::black : Qt::white);
        m_pMasterStatus->setPalette(pal);
        m_pMasterStatus->setAutoFillBackground(true);
        m_bMasterSystemColour = status.SystemColour;
        m_MasterColour = status.BackColour;
    }
    if (m_pMasterStatus->text() != status.Caption)
        m_pMasterStatus->setText(status.Caption);
    // The slaves panel counts connected slaves and connected splits, and shows zeros for both when
    // there is no network window.
    const QString strSlaves = SlavesPanelText(NetworkWindow() ? NetworkWindow()->NumberSlavesConnected() : 0,
                                              NetworkWindow() ? NetworkWindow()->NumberSplitsConnected(false) : 0);
    if (m_pSlaves->text() != strSlaves)
        m_pSlaves->setText(strSlaves);
}

void frmMain::ShowLogRange()
{
    if (!Splits())
        return;
    // All three dates go through SerialDateToText with the same format argument. The label is only
    // reset when the text changes, which avoids needless repaints.
    const QString strText = QStringLiteral("Requested Break Range: ") +
        qdDateFunctions.SerialDateToText(Splits()->BreaksRangeStartDate(), 4) + QStringLiteral("->") +
        qdDateFunctions.SerialDateToText(Splits()->BreaksRangeEndDate(), 4) + QStringLiteral(" Current Break: ") +
        qdDateFunctions.SerialDateToText(Splits()->GetCurrentBreakDate(), 4);
    if (m_pRequestedRange->text() != strText)
        m_pRequestedRange->setText(strText);
}

void frmMain::UpdateNetMasterCaption()
{
    // Several update calls made before the refresh runs collapse into one redraw, because they
    // only set the flag and repeat the same request.
    m_bCaptionStale = true;
    m_pRefresh->Request(this);
}

void frmMain::UpdateLogRangeDisplay()
{
    m_bRangeStale = true;
    m_pRefresh->Request(this);
}

void frmMain::UpdateSplitDisplay()
{
    // Each row follows its split from now on; showing, hiding and placing the
    // rows waits for the refresh.
    const int lSplits = Splits() ? Splits()->NumberSplits() : 0;
    // Rows are created when first needed and are never destroyed. Each row's 1-based index is
    // captured for its mouse signal. For example, with five rows and three splits, rows 1 to 3 get
    // splits, rows 4 and 5 are set to null, and because m_lRowsInUse becomes 3, ShowSplitRows
    // later hides those two.
    for (int i = 1; i <= lSplits; ++i) {
        if (int(m_Rows.size()) < i) {
            auto* pRow = new uSplit(m_pRenderer, m_pNetworksInner, m_pRefresh);
            pRow->setObjectName(QStringLiteral("pnlSplitInfo%1").arg(i));
            pRow->hide();
            connect(pRow, &uSplit::MouseUp, this,
                    [this, i](int Button, int Shift, float X, float Y) { SplitRowMouseUp(i, Button, Shift, X, Y); });
            m_Rows.push_back(pRow);
        }
        m_Rows[size_t(i - 1)]->SetSplit(Splits()->SplitShared(int16_t(i)));
    }
    for (size_t i = size_t(lSplits); i < m_Rows.size(); ++i)
        m_Rows[i]->SetSplit(nullptr);
    m_lRowsInUse = lSplits;
    m_bRowsStale = true;
    m_pRefresh->Request(this);
}

void frmMain::ShowSplitRows()
{
    // Rows with an index below m_lRowsInUse are shown and the rest are hidden. The layout is then
    // redone for the rows now visible.
    for (size_t i = 0; i < m_Rows.size(); ++i)
        m_Rows[i]->setVisible(int(i) < m_lRowsInUse);
    LayoutInfo();
}

void frmMain::RefreshDisplay()
{
    // Any pending request is withdrawn first, so that a refresh run directly does not run again.
    // Each flag is cleared before its redraw, so a request made during that redraw sets the flag
    // again.
    if (RefreshPending())
        m_pRefresh->Withdraw(this);
    if (m_bRowsStale) {
        m_bRowsStale = false;
        ShowSplitRows();
    }
    if (m_bRangeStale) {
        m_bRangeStale = false;
        ShowLogRange();
    }
    if (m_bCaptionStale) {
        m_bCaptionStale = false;
        ShowNetMasterCaption();
    }
}

void frmMain::RefreshNow()
{
    // This asks the refresh object to flush at once instead of waiting.
    m_pRefresh->Flush();
}

QString frmMain::RangeText() const
{
    // These accessors read back what the panels currently show, not the live network state.
    return m_pRequestedRange->text();
}
QString frmMain::MasterStatusText() const
{
    return m_pMasterStatus->text();
}
QColor frmMain::MasterStatusColour() const
{
    return m_pMasterStatus->palette().color(QPalette::Window);
}
QString frmMain::SlavesText() const
{
    return m_pSlaves->text();
}

uSplit* frmMain::SplitRow(int Index) const
{
    // The index is 1-based; 0 or anything beyond the created rows gives nullptr. A row past
    // m_lRowsInUse is still returned even though it is hidden.
    return Index >= 1 && Index <= int(m_Rows.size()) ? m_Rows[size_t(Index - 1)] : nullptr;
}

void frmMain::ApplyColours()
{
    // Painting needs a renderer; without one every widget keeps its current palette.
    if (!m_pRenderer)
        return;
    const QColor back = m_pRenderer->BackColour();
    const QColor text = m_pRenderer->TextColour();
    const QColor panel = m_pRenderer->PanelColour();
    // Both the Window and Button roles are set, so labels, frames and tool buttons all take the
    // colour. Turning on auto-fill makes the background actually paint. The two info containers
    // use the renderer's panel colour and everything else uses its back colour. The master status
    // panel is left alone, because ShowNetMasterCaption owns its palette.
    auto paint = [](QWidget* pWidget, const QColor& window, const QColor& windowText) {
        QPalette pal = pWidget->palette();
        pal.setColor(QPalette::Window, window);
        pal.setColor(QPalette::Button, window);
        pal.setColor(QPalette::WindowText, windowText);
        pal.setColor(QPalette::ButtonText, windowText);
        pWidget->setPalette(pal);
        pWidget->setAutoFillBackground(true);
    };
    paint(m_pLogControls, back, text);
    paint(m_pClockSweep, back, text);
    for (QToolButton* pButton : m_Buttons)
        paint(pButton, back, text);
    paint(m_pLogDesc, back, text);
    paint(m_pClock, back, text);
    paint(m_pInfo, panel, text);
    paint(m_pNetworksInner, panel, text);
    paint(m_pRequestedRange, back, text);
    // The bar under the priority split's row stands out in either scheme.
    paint(m_pPrioritySep, QColor(60, 120, 200), text);
    paint(m_pSlaves, back, text);
    paint(m_pLogging, back, text);
}

// ---------------------------------------------------------------------------
// Layout in pixels: twips divided by 15, i.e. 96 dots per inch.

bool frmMain::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Ctrl+A in the log selects all of its text. The keypad modifier is masked out, but any other
    // modifier, such as Shift, stops the match. Other keys return false so the log handles them
    // itself.
    if (pWatched == m_pLog && pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_A && (pKey->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            m_pLog->selectAll();
            return true;
        }
        return false;
    }
    // Resize events are only used to trigger layout, never consumed, so every watched widget still
    // gets its resize from the base class.
    if (pEvent->type() == QEvent::Resize) {
        if (pWatched == centralWidget())
            LayoutWindow();
        else if (pWatched == m_pInfo)
            LayoutInfo();
        else if (pWatched == m_pClockSweep)
            LayoutClockSweep();
        else if (pWatched == m_pNetworksInner)
            LayoutRows();
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void frmMain::changeEvent(QEvent* pEvent)
{
    QMainWindow::changeEvent(pEvent);
    // Maximising or restoring the window changes the central widget's size, and the layout is
    // redone after the base class has handled the change.
    if (pEvent->type() == QEvent::WindowStateChange)
        LayoutWindow();
}

void frmMain::LayoutWindow()
{
    // Nothing is placed while the window is minimised or before settings exist.
    if (isMinimized() || !Settings())
        return;
    const QWidget* pCentral = centralWidget();
    // The bottom strip is pinned to the bottom edge and the info panel takes the rest. For
    // example, a central height of 800 puts the strip at y 722 and gives the info panel a height
    // of 722. A central widget shorter than 78 gives a negative top, and the info height is
    // clamped to 0.
    const int lTop = pCentral->height() - ClockSweepHeight;
    m_pClockSweep->setGeometry(0, lTop, pCentral->width(), ClockSweepHeight);
    m_pInfo->setGeometry(0, 0, pCentral->width(), qMax(0, lTop));
    LayoutInfo();
    LayoutClockSweep();
}

void frmMain::LayoutInfo()
{
    const int W = m_pInfo->width();
    const int H = m_pInfo->height();
    // The log sits 6 pixels above the bottom, with its label 4 pixels above the log, and the
    // banner sits at the top. For example, with H 722 and the log's 150, the log starts at 566.
    // The split frame starts at B = 28 + 8 = 36 and fills down to 4 pixels above the label, or to
    // 0 height if there is no room.
    m_pLog->setGeometry(4, H - 6 - m_pLog->height(), W - 8, m_pLog->height());
    m_pLogDesc->move(4, m_pLog->y() - 4 - m_pLogDesc->height());
    m_pRequestedRange->setGeometry(4, 4, W - 10, m_pRequestedRange->height());
    const int B = m_pRequestedRange->height() + 8;
    m_pNetworksInner->setGeometry(4, B, W - 10, qMax(0, m_pLogDesc->y() - 4 - B));
    LayoutRows();
}

void frmMain::LayoutRows()
{
    if (!Splits() || !Settings())
        return;
    // One input is made per split, recording its address and whether a row widget exists yet. A
    // missing split counts as an empty address.
    std::vector<SplitRowInput> inputs;
    for (int i = 1; i <= Splits()->NumberSplits(); ++i) {
        const cSplit* pSplit = Splits()->Split(int16_t(i));
        inputs.push_back({pSplit ? pSplit->SplitAddress() : QString(), i <= int(m_Rows.size())});
    }
    // The layout works in twips, so the pixel width is multiplied by 15: a 780-pixel frame becomes
    // 11700 twips. The rectangles it returns are converted back with TwipsToPixels, and a row with
    // no rectangle stays where it was.
    const SplitRowsLayout layout = LayoutSplitRows(m_pNetworksInner->width() * 15, Settings()->PrioritySplitIPAddress(),
                                                   Splits()->PriorityIsConnected(), inputs);
    if (layout.PrioritySeparator)
        m_pPrioritySep->setGeometry(TwipsToPixels(*layout.PrioritySeparator));
    for (size_t i = 0; i < layout.Rows.size(); ++i) {
        if (layout.Rows[i])
            m_Rows[i]->setGeometry(TwipsToPixels(*layout.Rows[i]));
    }
}

void frmMain::LayoutClockSweep()
{
    if (isMinimized())
        return;
    const int W = m_pClockSweep->width();
    const int H = m_pClockSweep->height();
    // The clock gets the rightmost 190 pixels, less 12. The logging panel gets what remains after
    // the master and slaves panels. For example, with W 1200 the status width is 1200 - 190 - 56 =
    // 954, so the logging panel is 954 - 320 - 200 = 434 wide, clamped to 0 on narrow strips.
    m_pClock->setGeometry(W - ClockReservedWidth, 4, ClockReservedWidth - 12, ButtonSize);
    const int lStatusWidth = W - ClockReservedWidth - 56;
    m_pStatusMain->setGeometry(4, H - 4 - StatusHeight, qMax(0, W - 8), StatusHeight);
    const int lMasterWidth = 320;
    const int lSlavesWidth = 200;
    m_pMasterStatus->setGeometry(0, 2, lMasterWidth, StatusHeight - 2);
    m_pSlaves->setGeometry(lMasterWidth + 2, 2, lSlavesWidth, StatusHeight - 2);
    m_pLogging->setGeometry(lMasterWidth + lSlavesWidth + 4, 2, qMax(0, lStatusWidth - lMasterWidth - lSlavesWidth),
                            StatusHeight - 2);
    LayoutClockStrip();
}

void frmMain::LayoutClockStrip()
{
    // With the eject button at x 4 and 41 wide, the dark line lands at 49, the light line at 50,
    // and the break buttons at 55.
    QToolButton* pEject = CommandButton(QStringLiteral("cmdDumpGroups"));
    pEject->move(4, 4);
    const int lDark = pEject->x() + pEject->width() + 4;
    m_pSepDark->setGeometry(lDark, 4, 1, ButtonSize);
    m_pSepLight->setGeometry(lDark + 1, 4, 1, ButtonSize);
    m_pLogControls->move(lDark + 1 + 4, 4);
}

// ---------------------------------------------------------------------------
// Split rows and their pop-up

void frmMain::SplitRowMouseUp(int Index, int Button, int, float, float)
{
    // The row index is stored first so the pop-up's items know which split to act on. Button 1
    // starts the monitor straight away, button 2 opens the pop-up at the cursor, and any other
    // button only stores the index. The shift state and coordinates are not used.
    m_lPopupTag = Index;
    if (Button == 1)
        ConnectUsingMonitor();
    else if (Button == 2)
        m_pPopup->popup(QCursor::pos());
}

void frmMain::ConnectUsingMonitor()
{
    // Nothing happens without splits, a desktop service, or a split at the stored index.
    if (!Splits() || !m_Services.Desktop)
        return;
    const cSplit* pSplit = Splits()->Split(int16_t(m_lPopupTag));
    if (!pSplit)
        return;
    const QStringList lstCandidates =
        MonitorProgramCandidates(qdFileFunctions.GetSpecialFolder(sfProgramFiles), QuendraPaths::ProgramFolder());
    QString strProgram;
    // The first candidate program path that exists is used. If none exists, the method returns
    // without writing anything to the log.
    for (const QString& strCandidate : lstCandidates) {
        if (qdFileFunctions.FileExists(strCandidate)) {
            strProgram = strCandidate;
            break;
        }
    }
    if (strProgram.isEmpty())
        return;
    // The address is passed to the monitor only when it is a plain host address; otherwise the
    // refusal is written to the debug log.
    if (!IsPlainHostAddress(pSplit->SplitAddress())) {
        WriteDebug(QStringLiteral("Monitor not started: the split's address '") + pSplit->SplitAddress() +
                   QStringLiteral("' is not a host address"));
        return;
    }
    if (!m_Services.Desktop->StartDetached(strProgram, MonitorArguments(pSplit->SplitAddress())))
        WriteDebug(QStringLiteral("Monitor program could not be started: ") + strProgram);
}

void frmMain::ShowHistory()
{
    // The history is looked up through the split's CommReference, so it needs both the network
    // window and the text preview service.
    if (!Splits() || !NetworkWindow() || !m_Services.ShowTextPreview)
        return;
    const cSplit* pSplit = Splits()->Split(int16_t(m_lPopupTag));
    if (!pSplit)
        return;
    m_Services.ShowTextPreview(NetworkWindow()->ConnectionHistory(pSplit->CommReference),
                               QStringLiteral("Display Connection History"), this);
}

// ---------------------------------------------------------------------------
// Menus

void frmMain::OpenHelp(bool bSearch)
{
    if (!m_Services.Desktop)
        return;
    // Help and search use two different files looked up beside the program. A missing file or a
    // failed open is only written to the debug log.
    const QString strFile = QuendraPaths::FindBesideProgram(QString::fromLatin1(bSearch ? HelpSearchFile : HelpFile));
    if (strFile.isEmpty()) {
        WriteDebug(QStringLiteral("Help file not found beside the program"));
        return;
    }
    QUrl url = QUrl::fromLocalFile(strFile);
    // Search adds an empty q item and run=1, giving a URL that ends in ?q=&run=1.
    if (bSearch) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("q"), QString());
        query.addQueryItem(QStringLiteral("run"), QStringLiteral("1"));
        url.setQuery(query);
    }
    if (!m_Services.Desktop->OpenUrl(url))
        WriteDebug(QStringLiteral("Help could not be opened: ") + url.toString());
}

void frmMain::ShowUpdateInformation()
{
    const QString strFile = QuendraPaths::ProgramFolder() + QLatin1Char('/') + QString::fromLatin1(UpdateInfoFile);
    // A missing or empty file shows nothing and is left unmarked.
    if (!qdFileFunctions.FileExists(strFile) || qdFileFunctions.FileLength(strFile) <= 0)
        return;
    if (!m_Services.ShowFilePreview) {
        WriteDebug(QStringLiteral("Update information is new; the preview window is not part of this build"));
        return;
    }
    // The file is marked read only after the preview has been shown. A build without a preview
    // therefore never marks it, and the check in FinishStartup keeps finding it new.
    m_Services.ShowFilePreview(strFile, QStringLiteral("Velmar Update Information"), this);
    MarkUpdateInfoRead(strFile, StartupRules::ProductKey);
}

void frmMain::VelmarFileLocations()
{
    // This needs both the playout global and a renderer, whose back colour is passed to the
    // dialog. The profile is reopened only when the dialog returns true and the locations then
    // apply.
    if (!gPlayoutGeneral || !m_pRenderer)
        return;
    if (gPlayoutGeneral->ShowFileLocations(true, -1, m_pRenderer->BackColour(), this) &&
        gPlayoutGeneral->ApplyFileLocations(gProfileName, true))
        gPlayoutGeneral->OpenProfile(gProfileName, true, false);
}

void frmMain::VelmarSettings()
{
    if (!Settings())
        return;
    // Settings are reloaded and the rows rebuilt only when the dialog returns true; otherwise the
    // display keeps its current state.
    if (Settings()->DisplaySettings()) {
        LoadSettings();
        UpdateSplitDisplay();
    }
}

/*
 * Shows every card and line from HardwareListRows in a tree. The tree is rebuilt when the manager
 * emits SettingsLoaded, and its check boxes and status texts are refreshed from gHWCards on
 * LinesUpdated. Ticking a line's reference box calls SetHardware. m_bFilling keeps the program's
 * own changes to items from being taken as user clicks. m_bViewEnabled holds the tray back until
 * Load has finished, and m_bUnloading lets a real close through.
 */
#include "netmaster/hardware/frmHardwareManager3.h"
#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/hardware/HardwareListRows.h"
#include "netmaster/hardware/HardwareManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Twips to pixels at the usual 15 twips a pixel.
constexpr int Px(int twips)
{
    // Integer division truncates, so 6870 twips give 458 pixels.
    return twips / 15;
}
// The order matches the header labels set in the constructor.
enum Column
{
    colReference,
    colStatus,
    colDescription,
    colAssigned
};
const QColor kInputColour(255, 0, 0);  // red
const QColor kOutputColour(0, 160, 0); // green, dark enough to read on white
} // namespace

frmHardwareManager3::frmHardwareManager3(HardwareManager& Manager, QWidget* pParent)
    : QWidget(pParent), m_rManager(Manager)
{
    setObjectName(QStringLiteral("frmHardwareManager3"));
    setWindowTitle(QStringLiteral("Quendra Hardware Manager v3"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    resize(Px(6870), Px(6480));
    setMinimumSize(Px(6390), Px(5025));

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("lvwHardware"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setHeaderLabels(
        {QStringLiteral("Ref"), QStringLiteral("Status"), QStringLiteral("Description"), QStringLiteral("Assigned")});
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setSectionResizeMode(colDescription, QHeaderView::Stretch);
    m_pList->setColumnWidth(colReference, Px(720) + 16);
    m_pList->setColumnWidth(colStatus, Px(795) + 20);
    m_pList->setColumnWidth(colAssigned, Px(900));
    // itemChanged also fires for the program's own setText and setCheckState calls, which is why
    // every fill sets m_bFilling.
    connect(m_pList, &QTreeWidget::itemChanged, this, &frmHardwareManager3::OnItemChanged);

    m_pInput = new QLabel(QStringLiteral("Red=Input"), this);
    m_pInput->setObjectName(QStringLiteral("lblInput"));
    m_pInput->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_pOutput = new QLabel(QStringLiteral("Green=Output"), this);
    m_pOutput->setObjectName(QStringLiteral("lblOutput"));
    m_pOutput->setStyleSheet(QStringLiteral("color: #008000;"));

    auto* pLegend = new QHBoxLayout;
    pLegend->addWidget(m_pInput);
    pLegend->addSpacing(16);
    pLegend->addWidget(m_pOutput);
    pLegend->addStretch(1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(8, 8, 8, 4);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pLegend);

    m_pTrayMenu = new QMenu(QStringLiteral("&SysTray"), this);
    m_pTrayMenu->addAction(QStringLiteral("&Restore"), this, &frmHardwareManager3::Restore);
    m_pTray = new QSystemTrayIcon(windowIcon(), this);
    m_pTray->setToolTip(QStringLiteral("Quendra Hardware Manager"));
    m_pTray->setContextMenu(m_pTrayMenu);
    // Clicks are ignored until Load enables the view. A single click or a double click restores
    // the window, and the context menu works separately.
    connect(m_pTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (!m_bViewEnabled)
            return;
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Restore();
    });
    m_pTrayMenu->setEnabled(false);

    connect(&m_rManager, &HardwareManager::SettingsLoaded, this, &frmHardwareManager3::RebuildList);
    connect(&m_rManager, &HardwareManager::LinesUpdated, this, &frmHardwareManager3::UpdateDisplay);
}

frmHardwareManager3::~frmHardwareManager3() = default;

void frmHardwareManager3::Load()
{
    // The flag is set before show(), because changing window flags on a visible widget hides it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    m_pTray->show();
    // The window is put out of sight before the settings load. The view and the tray menu are
    // enabled only after the load, so the window cannot be restored halfway through.
    MinimiseOutOfSight();
    m_rManager.LoadSettings(true);
    m_bViewEnabled = true;
    m_pTrayMenu->setEnabled(true);
}

void frmHardwareManager3::Unload()
{
    // This is set before close() so that closeEvent accepts the close instead of hiding the
    // window.
    m_bUnloading = true;
    m_bViewEnabled = false;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    m_pTray->hide();
    close();
}

void frmHardwareManager3::MinimiseOutOfSight()
{
    // Without a notification area, a hidden window could not be reached, so it is only minimised.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void frmHardwareManager3::Restore()
{
    if (!m_bViewEnabled)
        return;
    showNormal();
    raise();
    activateWindow();
    // Updates are skipped while the window is hidden, so the display is refreshed once it is
    // shown.
    UpdateDisplay();
}

void frmHardwareManager3::closeEvent(QCloseEvent* pEvent)
{
    // The close box only puts the window out of sight; shut-down closes it.
    if (m_bUnloading) {
        pEvent->accept();
        return;
    }
    // Ignoring the event keeps the widget alive; it only goes out of sight.
    pEvent->ignore();
    MinimiseOutOfSight();
}

void frmHardwareManager3::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape) {
        MinimiseOutOfSight();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void frmHardwareManager3::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    if (pEvent->type() != QEvent::WindowStateChange)
        return;
    // The hide is deferred to the event loop and checked again there, so a window restored before
    // it runs stays shown.
    if (isMinimized()) {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QTimer::singleShot(0, this, [this] {
                if (isMinimized())
                    hide();
            });
    } else if (static_cast<QWindowStateChangeEvent*>(pEvent)->oldState() & Qt::WindowMinimized) {
        UpdateDisplay();
    }
}

void frmHardwareManager3::RebuildList()
{
    // This keeps the setCheckState calls during the fill from reaching OnItemChanged and calling
    // SetHardware.
    m_bFilling = true;
    m_pList->clear();
    // Card rows use the palette's disabled text colour, input lines red and outputs green.
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (const HardwareListRow& row : HardwareListRows()) {
        auto* pItem = new QTreeWidgetItem(m_pList);
        // The row key is stored here. HardwareRowLineNumber turns it back into a line number,
        // which is 0 for a card row.
        pItem->setData(colReference, Qt::UserRole, row.Key);
        pItem->setText(colReference, row.Text);
        pItem->setText(colStatus, row.Status);
        pItem->setText(colDescription, row.Description);
        pItem->setText(colAssigned, row.Assigned);
        // Every row gets a check box, card rows included, and OnItemChanged unticks a card row at
        // once.
        pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
        pItem->setCheckState(colReference, row.Checked ? Qt::Checked : Qt::Unchecked);
        const QColor colour = row.RowKind == HardwareListRow::Kind::Card ? grey
            : row.RowKind == HardwareListRow::Kind::Input                ? kInputColour
                                                                         : kOutputColour;
        for (int c = colReference; c <= colAssigned; ++c)
            pItem->setForeground(c, colour);
    }
    m_bFilling = false;
}

void frmHardwareManager3::UpdateDisplay()
{
    // Returning before m_bFilling is set means the flag is never left on.
    if (isMinimized() || !isVisible())
        return;
    m_bFilling = true;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = m_pList->topLevelItem(i);
        const int32_t number = HardwareRowLineNumber(pItem->data(colReference, Qt::UserRole).toString());
        // Card rows have no line record to show.
        if (number == 0)
            continue;
        const HWLine& line = gHWCards[HardwareCardOf(number)].Lines[HardwareLineOf(number)];
        const Qt::CheckState check = line.State != 0 ? Qt::Checked : Qt::Unchecked;
        // Only differing values are written, which saves itemChanged signals and repaints on each
        // refresh.
        if (pItem->checkState(colReference) != check)
            pItem->setCheckState(colReference, check);
        const QString status = HardwareLineStatus(line);
        if (pItem->text(colStatus) != status)
            pItem->setText(colStatus, status);
    }
    m_bFilling = false;
}

void frmHardwareManager3::OnItemChanged(QTreeWidgetItem* pItem, int Column)
{
    // Only the check box in the reference column is a user action here.
    if (m_bFilling || Column != colReference)
        return;
    const int32_t number = HardwareRowLineNumber(pItem->data(colReference, Qt::UserRole).toString());
    const bool checked = pItem->checkState(colReference) == Qt::Checked;
    // Unticking a card row under m_bFilling keeps this handler from running again for its own
    // change.
    if (number == 0) {
        // A card row has nothing to switch.
        if (checked) {
            m_bFilling = true;
            pItem->setCheckState(colReference, Qt::Unchecked);
            m_bFilling = false;
        }
        return;
    }
    // SetHardware may refuse, by a callback cancelling or a disabled card. The refresh that
    // follows puts the box back to the line's real State.
    SetHardware(number, checked ? hlvOn : hlvOff);
    UpdateDisplay();
}

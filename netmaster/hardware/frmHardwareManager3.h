#pragma once
// The hardware manager's window: every card and line in a list, the
// notification-area icon "Quendra Hardware Manager" and the switching of a
// line by hand. It lives mostly out of sight: minimising, the close box and
// Esc hide it to the notification area (where the desktop has none, it is
// only minimised, so it can always be reached from the task bar). Clicking
// the icon, or its menu's "Restore", brings it back.
//
// The poll and the devices are the HardwareManager's; this window only
// shows the line records and sets lines through SetHardware.

#include <QWidget>

class HardwareManager;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTreeWidget;
class QTreeWidgetItem;

class frmHardwareManager3 : public QWidget
{
    Q_OBJECT
public:
    explicit frmHardwareManager3(HardwareManager& Manager, QWidget* pParent = nullptr);
    ~frmHardwareManager3() override;

    // Shows the window on top, adds the notification icon, minimises it,
    // loads the manager's settings (opening the cards) and lets the icon
    // be used.
    void Load();
    // Removes the icon and closes the window for good (shut-down).
    void Unload();

    // Refreshes the status texts and check boxes from the line records
    // (nothing while minimised or hidden).
    void UpdateDisplay();
    // Brings the window back from the notification area.
    void Restore();

    bool ViewEnabled() const { return m_bViewEnabled; }
    void SetViewEnabled(bool bNewValue) { m_bViewEnabled = bNewValue; }
    QTreeWidget* lvwHardware() const { return m_pList; }
    QSystemTrayIcon* TrayIcon() const { return m_pTray; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void RebuildList();
    void OnItemChanged(QTreeWidgetItem* pItem, int Column);
    void MinimiseOutOfSight();

    HardwareManager& m_rManager;
    QTreeWidget* m_pList = nullptr;
    QLabel* m_pInput = nullptr;
    QLabel* m_pOutput = nullptr;
    QSystemTrayIcon* m_pTray = nullptr;
    QMenu* m_pTrayMenu = nullptr;
    bool m_bViewEnabled = false;
    bool m_bUnloading = false;
    bool m_bFilling = false;
};

#pragma once
// One split as a row of the main window: its health icon, address and name,
// the span and number of its breaks, the number of its cart groups, and the
// lamps of its break and of its two cart-group players.
//
// The row takes its split's events at once into what it shows (the
// accessors below give that), but sets its widgets only when the window's
// refresh comes (DisplayRefresh, at most every 100 ms): a fan-out to every
// split never waits for rows to be laid out or painted. A refresh touches
// only what changed; a lamp's change repaints the lamp alone.
// User-interface thread only.

#include "netmaster/contracts/ISplitListener.h"
#include "netmaster/windows/DisplayRefresh.h"

#include <QColor>
#include <QFrame>
#include <memory>

class QLabel;
class Renderer;
class cSplit;

class uSplit : public QFrame, public ISplitListener, public DisplayRefreshClient
{
    Q_OBJECT
public:
    // pRenderer gives the colours; it must outlive the row. pRefresh is the
    // refresh the row waits for (null: the windows' shared one); it must
    // outlive the row.
    explicit uSplit(Renderer* pRenderer, QWidget* pParent = nullptr, DisplayRefresh* pRefresh = nullptr);
    ~uSplit() override;

    // The split shown (null: none). Setting follows the new split's events
    // from now on and shows the new split.
    std::shared_ptr<cSplit> Split() const { return m_pSplit; }
    void SetSplit(std::shared_ptr<cSplit> pSplit);

    // Shows the split anew: name, break range, cart groups; the health
    // icon shows "pending" until the split's next health update.
    void UpdateDisplay() override;
    void CartGroupUpdated(int16_t GroupNo) override;
    void CartGroupPlayStatusChange(int16_t Player, int16_t GroupNumber, enSplitPlayStatus NewStatus) override;
    void BreakPlayStatusChange(enSplitPlayStatus NewStatus) override;
    void SplitHealthStatusUpdate(enSplitHealth NewStatus) override;

    // Sets the widgets from what the row shows (the refresh calls it).
    void RefreshDisplay() override;
    // How many times the row set its widgets.
    int WidgetRefreshes() const { return m_lWidgetRefreshes; }

    // What the row shows (its widgets show it from the next refresh on).
    QString NameText() const;
    QString BreakRangeText() const;
    QString CartGroupsText() const;
    // The health whose icon is shown; -1 before the first.
    int HealthShown() const { return m_lHealth; }
    QColor BreakLampColour() const { return m_BreakLamp; }
    // Player 1 or 2.
    QColor GroupLampColour(int lPlayer) const;

signals:
    void Click();
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt;
    // the position in the row's pixels.
    void MouseUp(int Button, int Shift, float X, float Y);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // The three texts, made from the split when first needed after a change.
    struct Texts
    {
        QString Name;
        QString BreakRange;
        QString CartGroups;
    };
    const Texts& CurrentTexts() const;
    void Changed();
    void ApplyColours();
    void SetHealth(int lHealth);
    void SetLamp(QColor& rStored, enSplitPlayStatus NewStatus);
    void LayoutRow();
    void RaiseMouseUp(QWidget* pSource, QMouseEvent* pEvent);

    Renderer* m_pRenderer;
    DisplayRefresh* m_pRefresh;
    std::shared_ptr<cSplit> m_pSplit;
    QLabel* m_pStatus;
    QLabel* m_pName;
    QLabel* m_pBreakRange;
    QLabel* m_pCartGroups;
    QWidget* m_pBreakLamp;
    QWidget* m_pGroupLamps[2];

    // What the row shows.
    mutable Texts m_Texts;
    mutable bool m_bTextsStale = true;
    int m_lHealth = -1;
    QColor m_BreakLamp;
    QColor m_GroupLamps[2];
    // What the widgets show.
    int m_lHealthOnScreen = -1;
    QColor m_LampsOnScreen[3]; // break, group 1, group 2
    int m_lWidgetRefreshes = 0;
};

#pragma once
// One split as a row of the main window: its health icon, address and name,
// the span and number of its breaks, the number of its cart groups, and the
// lamps of its break and of its two cart-group players. The row follows its
// split's events and redraws the affected part at once.
// User-interface thread only.

#include "netmaster/contracts/ISplitListener.h"

#include <QColor>
#include <QFrame>
#include <memory>

class QLabel;
class Renderer;
class cSplit;

class uSplit : public QFrame, public ISplitListener
{
    Q_OBJECT
public:
    // pRenderer gives the colours; it must outlive the row.
    explicit uSplit(Renderer* pRenderer, QWidget* pParent = nullptr);
    ~uSplit() override;

    // The split shown (null: none). Setting follows the new split's events
    // from now on and redraws the row.
    std::shared_ptr<cSplit> Split() const { return m_pSplit; }
    void SetSplit(std::shared_ptr<cSplit> pSplit);

    // Redraws from the split: name, break range, cart groups; the health
    // icon shows "pending" until the split's next health update.
    void UpdateDisplay() override;
    void CartGroupUpdated(int16_t GroupNo) override;
    void CartGroupPlayStatusChange(int16_t Player, int16_t GroupNumber, enSplitPlayStatus NewStatus) override;
    void BreakPlayStatusChange(enSplitPlayStatus NewStatus) override;
    void SplitHealthStatusUpdate(enSplitHealth NewStatus) override;

    // What the row shows.
    QString NameText() const;
    QString BreakRangeText() const;
    QString CartGroupsText() const;
    // The health whose icon is shown; -1 before the first.
    int HealthShown() const { return m_lHealthShown; }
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
    void ApplyColours();
    void SetHealthIcon(int lHealth);
    void SetLamp(QWidget* pLamp, QColor& rStored, enSplitPlayStatus NewStatus);
    void LayoutRow();
    void RaiseMouseUp(QWidget* pSource, QMouseEvent* pEvent);

    Renderer* m_pRenderer;
    std::shared_ptr<cSplit> m_pSplit;
    QLabel* m_pStatus;
    QLabel* m_pName;
    QLabel* m_pBreakRange;
    QLabel* m_pCartGroups;
    QWidget* m_pBreakLamp;
    QWidget* m_pGroupLamps[2];
    int m_lHealthShown = -1;
    QColor m_BreakLamp;
    QColor m_GroupLamps[2];
};

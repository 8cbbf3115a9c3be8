// One tile of the chooser: a panel with a caption (the database's title), a
// tag (its name) and a state, 1 while selected. Setting the state to 1, by
// the user or by code, raises Clicked before it returns, and the tiles of one
// group show one selected tile at a time. Its companions (icon box, name
// panel, last-used panel) are children of the tile that let the mouse through
// to it, so a press, release or double click on them is one on the tile, and
// they show the tile's own look behind them.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class DbTile;

// The colours of the tiles and of the window around them.
struct DbTileRenderer
{
    QColor FormBackColour = QColor(236, 236, 236);
    QColor BackColour = QColor(250, 250, 250); // a tile, and the status panel's labels
    QColor TextColour = QColor(20, 20, 20);
    QColor SelectedColour = QColor(204, 224, 255);
    QColor BorderColour = QColor(160, 160, 160);
    QColor SelectedBorderColour = QColor(51, 102, 204);
};

// The tiles that show one selection between them.
class DbTileGroup
{
public:
    DbTile* Selected() const { return m_pSelected; }

private:
    friend class DbTile;
    QPointer<DbTile> m_pSelected;
};

class DbTile : public QWidget
{
    Q_OBJECT
public:
    DbTile(int lIndex, DbTileGroup* pGroup, const DbTileRenderer& renderer, QWidget* pParent);

    int Index() const { return m_lIndex; }
    QString Caption() const { return m_strCaption; }
    void SetCaption(const QString& strCaption);
    QString Tag() const { return m_strTag; }
    void SetTag(const QString& strTag) { m_strTag = strTag; }
    int State() const { return m_lState; }
    // 1 selects the tile (clearing the group's other one) and raises Clicked.
    void SetState(int lState);
    const DbTileRenderer& Renderer() const { return m_renderer; }

    QLabel* IconBox() const { return m_pIcon; }
    QLabel* NamePanel() const { return m_pName; }
    QLabel* LastUsedPanel() const { return m_pLastUsed; }

signals:
    void Clicked(int lIndex);
    void DoubleClicked(int lIndex);
    void MousePressed(int lIndex, Qt::MouseButton button);
    void MouseReleased(int lIndex, Qt::MouseButton button, QPoint ptGlobal);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    int m_lIndex;
    DbTileGroup* m_pGroup;
    DbTileRenderer m_renderer;
    QString m_strCaption;
    QString m_strTag;
    int m_lState = 0;
    QLabel* m_pIcon;
    QLabel* m_pName;
    QLabel* m_pLastUsed;
};

/*
 * Implements one selectable tile: a widget painted in the renderer's colours with a word-wrapped
 * caption, holding three label children that let the mouse through. SetState keeps the group's
 * m_pSelected on the one selected tile and emits Clicked on each selection. The mouse handlers
 * only forward events tagged with the tile's index, so whoever connects them decides what happens.
 */
#include "database/chooser/DbTile.h"

#include "database/chooser/ChooserLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The label is parented to the tile, which owns it, and ignores the mouse, so presses on the icon
// or panels reach the tile's own handlers.
QLabel* MakeCompanion(QWidget* pTile, const char* szName, Qt::Alignment align)
{
    auto* p = new QLabel(pTile);
    p->setObjectName(QLatin1String(szName));
    p->setAttribute(Qt::WA_TransparentForMouseEvents);
    p->setAlignment(align);
    return p;
}
} // namespace

DbTile::DbTile(int lIndex, DbTileGroup* pGroup, const DbTileRenderer& renderer, QWidget* pParent)
    : QWidget(pParent), m_lIndex(lIndex), m_pGroup(pGroup), m_renderer(renderer)
{
    setObjectName(QStringLiteral("pnlDatabase"));
    using namespace ChooserLayout;
    // The tile is 197 by 93 pixels, and its children are placed from the same twip constants; the
    // icon sits at 4,4 with a side of 29.
    resize(Px(kTileWidth), Px(kTileHeight));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    setFont(font);
    QFont smallFont(QStringLiteral("Arial"));
    smallFont.setPointSizeF(8.25);

    m_pIcon = MakeCompanion(this, "picDatabaseIcon", Qt::AlignCenter);
    m_pIcon->setGeometry(Px(kGap), Px(kGap), Px(kIconSize), Px(kIconSize));
    m_pName = MakeCompanion(this, "pnlDatabaseFileName", Qt::AlignRight | Qt::AlignVCenter);
    m_pName->setFont(smallFont);
    m_pLastUsed = MakeCompanion(this, "pnlLastUsed", Qt::AlignRight | Qt::AlignVCenter);
    m_pLastUsed->setFont(smallFont);
    for (QLabel* p : {m_pName, m_pLastUsed}) {
        QPalette pal = p->palette();
        // Only the two text panels get the text colour; the icon box shows a pixmap.
        pal.setColor(QPalette::WindowText, m_renderer.TextColour);
        p->setPalette(pal);
    }
}

void DbTile::SetCaption(const QString& strCaption)
{
    m_strCaption = strCaption;
    update();
}

void DbTile::SetState(int lState)
{
    // Any nonzero value counts as selected.
    const int lNew = lState ? 1 : 0;
    // The other tile is cleared first. Its SetState(0) emits nothing, so only this tile raises
    // Clicked.
    if (lNew == 1 && m_pGroup && m_pGroup->m_pSelected && m_pGroup->m_pSelected != this)
        m_pGroup->m_pSelected->SetState(0);
    m_lState = lNew;
    if (m_pGroup) {
        if (lNew == 1)
            m_pGroup->m_pSelected = this;
        else if (m_pGroup->m_pSelected == this)
            m_pGroup->m_pSelected = nullptr;
    }
    update();
    // Emitted every time the state is set to 1, also when the tile was already selected.
    if (lNew == 1)
        emit Clicked(m_lIndex);
}

void DbTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool bSelected = m_lState == 1;
    const QRect rc = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), bSelected ? m_renderer.SelectedColour : m_renderer.BackColour);
    // The 2-pixel pen of a selected tile is drawn one pixel further in, so the whole border stays
    // inside the widget.
    p.setPen(QPen(bSelected ? m_renderer.SelectedBorderColour : m_renderer.BorderColour, bSelected ? 2 : 1));
    p.drawRect(bSelected ? rc.adjusted(1, 1, 0, 0) : rc);
    p.setPen(m_renderer.TextColour);
    p.setFont(font());
    using namespace ChooserLayout;
    const int lLeft = Px(kGap + kIconSize + kGap);
    // On a 197 by 93 tile the title box starts 37 pixels from the left and 21 from the top, and is
    // 156 wide and 51 high.
    const QRect rcTitle(lLeft, Px(kGap + kSmallPanelHeight), width() - lLeft - Px(kGap),
                        height() - Px(2 * kGap + 2 * kSmallPanelHeight));
    p.drawText(rcTitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               fontMetrics().elidedText(m_strCaption, Qt::ElideRight, rcTitle.width() * 2));
}

void DbTile::mousePressEvent(QMouseEvent* pEvent)
{
    // The button is passed on, but the form selects the tile on a press of any button.
    emit MousePressed(m_lIndex, pEvent->button());
}

void DbTile::mouseReleaseEvent(QMouseEvent* pEvent)
{
    emit MouseReleased(m_lIndex, pEvent->button(), pEvent->globalPosition().toPoint());
}

void DbTile::mouseDoubleClickEvent(QMouseEvent*)
{
    emit DoubleClicked(m_lIndex);
}

/*
 * Paints in layers: a diagonal gradient over the whole size, then the links from the master to
 * each split, then the dots on top so the lines end beneath them.
 */
#include "common/widgets/NetworkEmblem.h"

#include <QLinearGradient>
#include <QPainter>

void PaintNetworkEmblem(QPainter& rPainter, const QSize& Size, const NetworkEmblemLayout& Layout)
{
    rPainter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, Size.width(), Size.height());
    gradient.setColorAt(0.0, QColor(18, 32, 54));
    gradient.setColorAt(1.0, QColor(6, 10, 18));
    rPainter.fillRect(QRect(QPoint(0, 0), Size), gradient);
    // The splits sit SplitStep apart from FirstSplitY; the splash's layout of 70 and 30 puts the
    // last one at 70 + 4 × 30 = 190.
    constexpr int Splits = 5;
    rPainter.setPen(QPen(QColor(70, 140, 220, Layout.LinkAlpha), 2));
    for (int i = 0; i < Splits; ++i)
        rPainter.drawLine(Layout.Master, QPointF(Layout.SplitsX, Layout.FirstSplitY + i * Layout.SplitStep));
    // The pen is turned off so the dots have no outline; split dots always have radius 6, whatever
    // the layout.
    rPainter.setPen(Qt::NoPen);
    rPainter.setBrush(QColor(90, 170, 250));
    rPainter.drawEllipse(Layout.Master, Layout.MasterRadius, Layout.MasterRadius);
    rPainter.setBrush(QColor(120, 200, 140));
    for (int i = 0; i < Splits; ++i)
        rPainter.drawEllipse(QPointF(Layout.SplitsX, Layout.FirstSplitY + i * Layout.SplitStep), 6, 6);
}

#pragma once
// The programs' emblem, drawn so they ship no image files: a master linked to
// a fan of five splits on a dark blue gradient. The splash window and the
// about box draw it at their own sizes.

#include <QPointF>
#include <QSize>

class QPainter;

struct NetworkEmblemLayout
{
    QPointF Master;     // centre of the master's dot
    qreal MasterRadius; // its radius
    qreal SplitsX;      // the splits' column
    qreal FirstSplitY;  // the top split's centre
    qreal SplitStep;    // from one split to the next
    int LinkAlpha;      // opacity of the links, 0-255
};

// Fills the whole of Size with the gradient and draws the fan on it.
void PaintNetworkEmblem(QPainter& rPainter, const QSize& Size, const NetworkEmblemLayout& Layout);

/*
 * Draws the chooser's 16 by 16 pictures at run time, so no image files are read. DbTypeIcon finds
 * the key's position in DbTypeIconKeys and takes the colour at the same index. The key list and
 * the colour array must therefore keep the same length and order.
 */
#include "database/chooser/DbTypeIcons.h"

#include <QFont>
#include <QPainter>

QStringList DbTypeIconKeys()
{
    return {QStringLiteral("velmar3"),  QStringLiteral("marnex2"), QStringLiteral("zelvo2"),
            QStringLiteral("trevant2"), QStringLiteral("quendra"), QStringLiteral("oskeld3"),
            QStringLiteral("marnex3"),  QStringLiteral("trevant3")};
}

QPixmap DbTypeIcon(const QString& strKey)
{
    // The key list is built once, on the first call; an empty or unknown key gives a null pixmap.
    static const QStringList keys = DbTypeIconKeys();
    const int lIndex = keys.indexOf(strKey);
    if (lIndex < 0)
        return QPixmap();
    static const QColor colours[] = {QColor(0, 102, 204),  QColor(204, 51, 0),  QColor(0, 153, 102),
                                     QColor(153, 51, 153), QColor(90, 90, 90),  QColor(204, 136, 0),
                                     QColor(230, 80, 30),  QColor(180, 80, 180)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colours[lIndex]);
    p.setPen(colours[lIndex].darker(140));
    // The half-pixel offset lines the antialiased 1-pixel border up with whole pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The first letter upper-cased plus the last character: "velmar3" gives "V3", and "quendra"
    // gives "Qa".
    const QString strText = strKey.left(1).toUpper() + strKey.right(1);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, strText);
    return pm;
}

QPixmap NewDatabaseIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A green plus, 3 pixels thick and centred on 8,8.
    p.setPen(QPen(QColor(0, 128, 0), 3));
    p.drawLine(QPointF(8, 2), QPointF(8, 14));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    return pm;
}

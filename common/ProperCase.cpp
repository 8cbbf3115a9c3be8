/*
 * Splits on single spaces, so runs of blanks become empty pieces and survive the join. Example:
 * "hELLO  wORLD" becomes "Hello  World".
 */
#include "common/ProperCase.h"

#include <QStringList>

QString ProperCase(const QString& strText)
{
    if (strText.isEmpty())
        return strText;
    QStringList pieces = strText.split(QLatin1Char(' '));
    for (QString& piece : pieces)
        if (!piece.isEmpty())
            piece = piece.left(1).toUpper() + piece.mid(1).toLower();
    return pieces.join(QLatin1Char(' '));
}

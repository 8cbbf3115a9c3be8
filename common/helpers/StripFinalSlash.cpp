/*
 * Chops trailing slashes but keeps one character, so "///" becomes "/".
 */
#include "common/helpers/StripFinalSlash.h"

QString StripFinalSlash(QString strPath)
{
    while (strPath.size() > 1 && strPath.endsWith(QLatin1Char('/')))
        strPath.chop(1);
    return strPath;
}

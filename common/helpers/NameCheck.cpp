/*
 * Checks the name against each rule in turn: empty, "/" or "\", "..", then control characters. The
 * first rule broken sets the optional reason text; on success that text is cleared.
 */
#include "common/helpers/NameCheck.h"

bool IsSafeName(const QString& strName, QString* pstrReason)
{
    auto refuse = [pstrReason](const QString& strWhy) {
        if (pstrReason)
            *pstrReason = strWhy;
        return false;
    };
    if (strName.isEmpty())
        return refuse(QStringLiteral("The name is empty."));
    if (strName.contains(QLatin1Char('/')) || strName.contains(QLatin1Char('\\')))
        return refuse(QStringLiteral("The name '%1' must not contain '/' or '\\'.").arg(strName));
    if (strName.contains(QStringLiteral("..")))
        return refuse(QStringLiteral("The name '%1' must not contain '..'.").arg(strName));
    // Refuses codes below 32, DEL (127) and anything Qt puts in the Unicode control category.
    for (QChar ch : strName) {
        if (ch.unicode() < 32 || ch.unicode() == 127 || ch.category() == QChar::Other_Control)
            return refuse(QStringLiteral("The name must not contain control characters."));
    }
    if (pstrReason)
        pstrReason->clear();
    return true;
}

/*
 * Checks database names, file paths and titles, and reports each refusal as false with a message
 * through Refuse. A name must be non-blank, pass IsSafeName, hold no text-direction marks and fit
 * the byte limit for a file or a server. A path is cut to its last part without ".qdb" before that
 * check.
 */
#include "database/engine/DbNameCheck.h"

#include "common/helpers/NameCheck.h"

#include <QStringList>

namespace {
// Sets the reason only when the caller asked for one, and always returns false so each refusal
// fits on one line.
bool Refuse(QString* pstrReason, const QString& strWhy)
{
    if (pstrReason)
        *pstrReason = strWhy;
    return false;
}

// Marks that reorder the text around them, so a name could show as another.
bool IsBidiControl(char32_t ch)
{
    return ch == 0x061C || ch == 0x200E || ch == 0x200F || (ch >= 0x202A && ch <= 0x202E) ||
        (ch >= 0x2066 && ch <= 0x2069);
}
} // namespace

bool DbNameCheck::IsValidName(const QString& strName, bool bFile, QString* pstrReason)
{
    if (strName.trimmed().isEmpty())
        return Refuse(pstrReason, QStringLiteral("The database name is empty."));
    QString strWhy;
    if (!IsSafeName(strName, &strWhy))
        return Refuse(pstrReason, strWhy);
    for (char32_t ch : strName.toUcs4()) {
        if (IsBidiControl(ch))
            return Refuse(pstrReason, QStringLiteral("The database name must not contain text-direction marks."));
    }
    // The limit counts UTF-8 bytes: a name of 40 three-byte characters is 120 bytes, which is over
    // the server's 63.
    const int lMax = bFile ? MaxFileNameBytes : MaxServerNameBytes;
    if (strName.toUtf8().size() > lMax)
        return Refuse(pstrReason, QStringLiteral("The database name is longer than %1 bytes.").arg(lMax));
    if (pstrReason)
        pstrReason->clear();
    return true;
}

bool DbNameCheck::IsValidFilePath(const QString& strPath, QString* pstrReason)
{
    const QStringList parts = strPath.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return Refuse(pstrReason, QStringLiteral("The database path must not contain '..'."));
    QString strName = parts.last();
    // "a/Sales.QDB" becomes "Sales"; a ".." segment was already refused above.
    if (strName.endsWith(QStringLiteral(".qdb"), Qt::CaseInsensitive))
        strName.chop(4);
    return IsValidName(strName, true, pstrReason);
}

bool DbNameCheck::CleanTitle(const QString& strTitle, QString* pstrClean, QString* pstrReason)
{
    if (strTitle.contains(QChar(0)))
        return Refuse(pstrReason, QStringLiteral("The title must not contain a NUL character."));
    *pstrClean = strTitle.trimmed();
    if (pstrReason)
        pstrReason->clear();
    return true;
}

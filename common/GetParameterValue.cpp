/*
 * Finds name=value pairs in text. Both public functions copy the text and the name and may prefix
 * both with the delimiter, so a match can only start at a word. FindValue then finds name plus
 * separator, without regard to case, and cuts the value out with ExtractToken. They differ in when
 * the whole-word rule applies, in the flags for quoted values, and in CleanText versus
 * UnescapeText afterwards.
 */
#include "common/GetParameterValue.h"

#include "common/helpers/cqdGeneralFunctions.h"

namespace {

// The value after the name and separator found in the prepared text; the two
// ExtractToken flags of the quoted value are given by the caller.
QString FindValue(const QString& strText, const QString& strName, const QString& strSeparator,
                  const QString& strDelimiter, bool bQuotedFlags, bool* pbFound)
{
    *pbFound = false;
    const int found = strText.indexOf(strName + strSeparator, 0, Qt::CaseInsensitive);
    if (found < 0)
        return QString();
    *pbFound = true;
    int32_t next = 0;
    // Positions given to ExtractToken are the 0-based index plus one; a next of 0 is taken as
    // nothing following the separator, and the value is then empty.
    qdGeneralFunctions.ExtractToken(strText, found + 1, strSeparator, &next, true, false);
    if (next == 0)
        return QString();
    const int after = next - 1 + strSeparator.size(); // 0-based index of the first value character
    // A quoted value starts one past the quote (after + 2 in ExtractToken's counting) and ends at
    // the next double quote.
    if (after < strText.size() && strText[after] == QLatin1Char('"'))
        return qdGeneralFunctions.ExtractToken(strText, after + 2, QStringLiteral("\""), &next, bQuotedFlags,
                                               bQuotedFlags);
    // With no delimiter the value runs to the end of the text.
    if (strDelimiter.isEmpty())
        return strText.mid(after);
    return qdGeneralFunctions.ExtractToken(strText, after + 1, strDelimiter, &next, true, true);
}

void PutDelimiterInFront(QString& strText, QString& strName, const QString& strDelimiter)
{
    // Each is prefixed only if it lacks the delimiter. Text "ab=1 b=2" and name "b" become " ab=1
    // b=2" and " b", so the search skips "ab=" and finds " b=".
    if (!strText.startsWith(strDelimiter, Qt::CaseInsensitive))
        strText.prepend(strDelimiter);
    if (!strName.startsWith(strDelimiter, Qt::CaseInsensitive))
        strName.prepend(strDelimiter);
}

} // namespace

QString GetParameterValue(const QString& strText, const QString& strName, const QString& strSeparator, bool bClean,
                          const QString& strDelimiter)
{
    QString text = strText;
    QString name = strName;
    // Names starting "<" or a ">" separator skip the whole-word prefix and match anywhere in the
    // text.
    if (!name.startsWith(QLatin1Char('<')) && strSeparator != QLatin1String(">") && !strDelimiter.isEmpty())
        PutDelimiterInFront(text, name, strDelimiter);
    bool found = false;
    const QString value = FindValue(text, name, strSeparator, strDelimiter, true, &found);
    return bClean ? qdGeneralFunctions.CleanText(value) : value;
}

QString GetParameterValueEx(const QString& strText, const QString& strName, const QString& strSeparator, bool bUnescape,
                            const QString& strDelimiter, bool bWholeWord)
{
    QString text = strText;
    QString name = strName;
    // Here the whole-word prefix depends only on bWholeWord and a non-empty delimiter.
    if (bWholeWord && !strDelimiter.isEmpty())
        PutDelimiterInFront(text, name, strDelimiter);
    bool found = false;
    const QString value = FindValue(text, name, strSeparator, strDelimiter, false, &found);
    return bUnescape ? qdGeneralFunctions.UnescapeText(value) : value;
}

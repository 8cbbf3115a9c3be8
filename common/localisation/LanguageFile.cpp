/*
 * Reads language files. Parse decodes the bytes through TextCodec, takes the language names from
 * the first line's tab fields after the first one, and stores each later text line's fields by
 * column under that line's number. The two Code functions pull a positive 16-bit code out of a
 * file name or a language name, and both go through the shared PositiveCode check. Parse keeps no
 * state between calls.
 */
#include "common/localisation/LanguageFile.h"

#include "common/DebugLog.h"
#include "common/helpers/TextCodec.h"

#include <QRegularExpression>

namespace {

// A positive 16-bit code from a text of digits only, else 1.
int16_t PositiveCode(const QString& strDigits)
{
    // Trimmed first, so " 44 " counts as 44. Zero, negatives, values above 32767 and text that is
    // not a number all fall back to 1.
    bool bOk = false;
    const int lValue = strDigits.trimmed().toInt(&bOk);
    if (!bOk || lValue <= 0 || lValue > 32767)
        return 1;
    return int16_t(lValue);
}

} // namespace

LanguageFileData LanguageFile::Parse(const QByteArray& baBytes, const QString& strName)
{
    LanguageFileData data;
    const QString strText = TextCodec::DecodeFileText(baBytes);
    // The \r\n alternative comes first, so a Windows line end splits the text once instead of
    // leaving an empty line between \r and \n.
    const QStringList lines = strText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.isEmpty())
        return data;

    QStringList header = lines.first().split(QLatin1Char('\t'));
    // The first header field is the column above the text numbers, not a language, so it is
    // dropped.
    header.removeFirst();
    if (header.size() > MaxLanguages) {
        WriteDebug(QStringLiteral("Language file '%1' names %2 languages; only the first %3 are read")
                       .arg(strName)
                       .arg(header.size())
                       .arg(MaxLanguages));
        header = header.mid(0, MaxLanguages);
    }
    data.Names = header;
    // One sparse map per language column, indexed the same way as Names.
    data.Texts.resize(size_t(header.size()));

    for (int i = 1; i < lines.size(); ++i) {
        const QString& strLine = lines.at(i);
        int iStart = 0;
        while (iStart < strLine.size() &&
               (strLine.at(iStart) == QLatin1Char(' ') || strLine.at(iStart) == QLatin1Char('\t')))
            ++iStart;
        // Only lines whose first non-blank character is a digit go on. Any other line is ignored
        // and not counted as skipped.
        if (iStart >= strLine.size() || !strLine.at(iStart).isDigit())
            continue; // not a text line
        QStringList fields = strLine.mid(iStart).split(QLatin1Char('\t'));
        bool bOk = false;
        // toLongLong needs the whole field to be a number, so "12abc" fails, and so does a number
        // too long for 64 bits. Both are counted as skipped, like a number above MaxTextNumber.
        const qlonglong llNumber = fields.first().trimmed().toLongLong(&bOk);
        if (!bOk || llNumber > MaxTextNumber) {
            ++data.SkippedLines;
            WriteDebug(
                QStringLiteral("Language file '%1' line %2 skipped: text number '%3' is not a number from 1 to %4")
                    .arg(strName)
                    .arg(i + 1)
                    .arg(fields.first().left(40))
                    .arg(MaxTextNumber));
            continue;
        }
        // Only zero can reach this point, as in "0" or "000", because the line starts with a digit
        // and so cannot be negative.
        if (llNumber <= 0)
            continue; // "0" and the like are not text lines
        const int32_t lNumber = int32_t(llNumber);
        if (lNumber > data.HighestTextNumber)
            data.HighestTextNumber = lNumber;
        // Example: "12\tHello\tHallo" with names [en, de] gives Texts[0][12]="Hello" and
        // Texts[1][12]="Hallo". Fields beyond the named columns are dropped, and a missing field
        // leaves that number absent for its column.
        for (int c = 0; c < data.Names.size() && c + 1 < fields.size(); ++c)
            data.Texts[size_t(c)][lNumber] = fields.at(c + 1);
    }
    return data;
}

int16_t LanguageFile::CodeFromFileName(const QString& strFileName)
{
    QString strBase = strFileName;
    // Example: "Lang-44-uk.TXT" loses ".TXT", then "lang-" matches without regard to case, and the
    // rest "44-uk" is cut at the dash, giving 44.
    if (strBase.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        strBase.chop(4);
    const int iAt = strBase.indexOf(QStringLiteral("lang-"), 0, Qt::CaseInsensitive);
    if (iAt < 0)
        return 1;
    QString strRest = strBase.mid(iAt + 5);
    const int iDash = strRest.indexOf(QLatin1Char('-'));
    if (iDash >= 0)
        strRest.truncate(iDash);
    return PositiveCode(strRest);
}

int16_t LanguageFile::CodeFromLanguageName(const QString& strName)
{
    // Example: "English (44)" gives 44. A name without an opening bracket, or without a closing
    // one after it, gives 1.
    const int iOpen = strName.indexOf(QLatin1Char('('));
    if (iOpen < 0)
        return 1;
    const int iClose = strName.indexOf(QLatin1Char(')'), iOpen + 1);
    if (iClose < 0)
        return 1;
    return PositiveCode(strName.mid(iOpen + 1, iClose - iOpen - 1));
}

/*
 * Converts a log item to and from its blank-separated name=value text. Serialise appends the
 * fields in a fixed order through the general escaping helper, formatting numbers with NumberText.
 * Deserialise splits the text with Pairs and reads numbers with NumberOf. It gathers every
 * recognised value first and only then writes into the item, so a text that names nothing leaves
 * the item untouched.
 */
#include "netmaster/contracts/qdLogItem.h"

#include "common/helpers/qdHelpers.h"
#include "netmaster/contracts/qdLogItemHD.h"

#include <QList>
#include <QPair>
#include <cmath>
#include <optional>

namespace {

// At most 7 significant digits, "." as decimal mark, no exponent and no
// trailing zeros: 205.5, 0, 0.1, -1.
QString NumberText(float fValue)
{
    const double dValue = static_cast<double>(fValue);
    if (!std::isfinite(dValue) || dValue == 0.0)
        return QStringLiteral("0");
    // 205.5 has 3 integer digits, so 4 decimals give "205.5000", trimmed to "205.5"; 0.1 has 0
    // integer digits, so 7 decimals give "0.1000000", trimmed to "0.1".
    const int lIntegerDigits = static_cast<int>(std::floor(std::log10(std::fabs(dValue)))) + 1;
    const int lDecimals = std::max(0, 7 - lIntegerDigits);
    QString strText = QString::number(dValue, 'f', lDecimals);
    if (strText.contains(QLatin1Char('.'))) {
        while (strText.endsWith(QLatin1Char('0')))
            strText.chop(1);
        if (strText.endsWith(QLatin1Char('.')))
            strText.chop(1);
    }
    if (strText == QLatin1String("-0"))
        strText = QStringLiteral("0");
    return strText;
}

// Leading-number read with "." as the only decimal mark; junk gives 0.
float NumberOf(const QString& strText)
{
    const QString s = strText.trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        ++i;
    while (i < s.size() && s.at(i).isDigit())
        ++i;
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && s.at(i).isDigit())
            ++i;
    }
    bool bOk = false;
    const double dValue = s.left(i).toDouble(&bOk);
    return bOk && std::isfinite(dValue) ? static_cast<float>(dValue) : 0.0f;
}

// The name=value pairs of an item text, values unescaped.
QList<QPair<QString, QString>> Pairs(const QString& strText)
{
    QList<QPair<QString, QString>> lstPairs;
    qsizetype i = 0;
    const qsizetype n = strText.size();
    while (i < n) {
        while (i < n && strText.at(i) == QLatin1Char(' '))
            ++i;
        const qsizetype lNameStart = i;
        while (i < n && strText.at(i) != QLatin1Char('=') && strText.at(i) != QLatin1Char(' '))
            ++i;
        // A word with no "=" stops at a blank or at the end; continue returns to the outer loop,
        // which skips the blank.
        if (i >= n || strText.at(i) != QLatin1Char('=')) {
            continue; // a word without "=" is passed over
        }
        const QString strName = strText.mid(lNameStart, i - lNameStart);
        ++i;
        QString strRaw;
        // A quoted value runs to the next double quote, blanks included, as in Title="The Big
        // Song"; with no closing quote it takes the rest of the text.
        if (i < n && strText.at(i) == QLatin1Char('"')) {
            const qsizetype lClose = strText.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype lEnd = lClose < 0 ? n : lClose;
            strRaw = strText.mid(i + 1, lEnd - i - 1);
            i = lClose < 0 ? n : lClose + 1;
        } else {
            const qsizetype lStart = i;
            while (i < n && strText.at(i) != QLatin1Char(' '))
                ++i;
            strRaw = strText.mid(lStart, i - lStart);
        }
        // An "=value" with no name is read past but not kept.
        if (!strName.isEmpty())
            lstPairs.append({strName, qdGeneralFunctions.UnescapeText(strRaw)});
    }
    return lstPairs;
}

} // namespace

QString qdLogItem::Serialise(bool IncludeHD) const
{
    QString strText;
    strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("Type"), Type);
    strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("Title"), Title);
    strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("Artist"), Artist);
    strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("HDReference"), HDReference);
    strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("Length"), NumberText(Length));
    // Only mark 1 of the hard-disk part is written, matching the single HDInEn name that
    // Deserialise reads.
    if (IncludeHD && HD) {
        strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("HDInEn"), NumberText(HD->InEn(1)));
        strText =
            qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("HDEnType"), QString::number(HD->EnType));
    }
    return strText;
}

bool qdLogItem::Deserialise(const QString& Text, bool Reset)
{
    std::optional<QString> strType, strTitle, strArtist, strHDReference;
    std::optional<float> fLength, fInEn;
    std::optional<int32_t> lEnType;
    // A name given twice keeps its last value, because each match overwrites the optional.
    for (const auto& [strName, strValue] : Pairs(Text)) {
        auto Is = [&](const char* pszName) {
            return strName.compare(QLatin1String(pszName), Qt::CaseInsensitive) == 0;
        };
        if (Is("Type"))
            strType = strValue;
        else if (Is("Title"))
            strTitle = strValue;
        else if (Is("Artist"))
            strArtist = strValue;
        else if (Is("HDReference"))
            strHDReference = strValue;
        else if (Is("Length"))
            fLength = NumberOf(strValue);
        else if (Is("HDInEn"))
            fInEn = NumberOf(strValue);
        else if (Is("HDEnType"))
            lEnType = static_cast<int32_t>(NumberOf(strValue));
    }
    if (!strType && !strTitle && !strArtist && !strHDReference && !fLength && !fInEn && !lEnType)
        return false;

    // Replaces the whole item, HD pointer included, with a default one before the named values are
    // applied, so any value the text does not name ends up empty.
    if (Reset) {
        *this = qdLogItem();
    }
    if (strType)
        Type = *strType;
    if (strTitle)
        Title = *strTitle;
    if (strArtist)
        Artist = *strArtist;
    if (strHDReference)
        HDReference = *strHDReference;
    if (fLength)
        Length = *fLength;
    // The hard-disk part is created only when one of its names appears; without Reset an existing
    // part is kept and only the named values change.
    if (fInEn || lEnType) {
        if (!HD)
            HD = std::make_shared<qdLogItemHD>();
        if (fInEn)
            HD->SetInEn(1, *fInEn);
        if (lEnType)
            HD->EnType = *lEnType;
    }
    return true;
}

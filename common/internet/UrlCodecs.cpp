/*
 * URL percent-encoding and decoding in several variants that differ in which characters pass
 * through unchanged. Text characters are mapped to one-byte codes by TextCodec::CharToAnsi, and
 * the decoders map codes back with TextCodec::AnsiToChar or keep raw bytes. The encoders return
 * nullopt when the input is longer than kUrlEncodeMaxLength.
 */
#include "common/internet/UrlCodecs.h"

#include "common/helpers/qdHelpers.h"

namespace {

// A character with no one-byte code falls back to '?', so it encodes as %3F.
unsigned char AnsiCode(QChar ch)
{
    unsigned char bCode = 0;
    if (!TextCodec::CharToAnsi(ch, &bCode))
        bCode = '?';
    return bCode;
}

bool IsAsciiLetter(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    return c >= u'0' && c <= u'9';
}

// Upper-case digits from the high then the low nibble, e.g. 0xE9 gives "%E9".
QString PercentHex(unsigned char bCode)
{
    static const char kDigits[] = "0123456789ABCDEF";
    QString strOut(3, QLatin1Char('%'));
    strOut[1] = QLatin1Char(kDigits[bCode >> 4]);
    strOut[2] = QLatin1Char(kDigits[bCode & 0x0F]);
    return strOut;
}

} // namespace

std::optional<QString> UrlEncodeText(const QString& strSource, bool bReplaceSpaces)
{
    if (strSource.size() > kUrlEncodeMaxLength)
        return std::nullopt;
    QString strOut;
    // Each character becomes at most three, so this reserve covers the longest result.
    strOut.reserve(strSource.size() * 3);
    for (QChar ch : strSource) {
        if (ch == QLatin1Char(' '))
            strOut += bReplaceSpaces ? QLatin1Char('+') : QLatin1Char(' ');
        else if (qdGeneralFunctions.CharInClass(ch, 2))
            strOut += ch;
        else
            strOut += QLatin1Char('%') + qdGeneralFunctions.HexText(AnsiCode(ch), 2);
    }
    return strOut;
}

std::optional<QString> UrlEncodeText2(const QString& strSource)
{
    if (strSource.size() > kUrlEncodeMaxLength)
        return std::nullopt;
    QString strOut;
    strOut.reserve(strSource.size() * 3);
    for (QChar ch : strSource) {
        // Digits pass through here, unlike in UrlEncodeBytes2, where they are escaped.
        if (IsAsciiLetter(ch) || IsAsciiDigit(ch))
            strOut += ch;
        else if (ch == QLatin1Char(' '))
            strOut += QLatin1Char('+');
        else
            strOut += PercentHex(AnsiCode(ch));
    }
    return strOut;
}

std::optional<QString> UrlEncodeBytes2(const QByteArray& baSource)
{
    if (baSource.size() > kUrlEncodeMaxLength)
        return std::nullopt;
    QString strOut;
    strOut.reserve(baSource.size() * 3);
    for (char c : baSource) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            strOut += QLatin1Char(c);
        else if (b == 32)
            strOut += QLatin1Char('+');
        else
            strOut += PercentHex(b);
    }
    return strOut;
}

QByteArray UrlDecodeBytes2(const QString& strSource)
{
    QByteArray baOut;
    baOut.reserve(strSource.size());
    for (qsizetype i = 0; i < strSource.size(); ++i) {
        const QChar ch = strSource.at(i);
        // The test i + 2 < size requires both digits to exist. When they are missing or not hex,
        // the '%' falls through and is written as its own code. For example, "%4" at the end gives
        // '%' then '4'.
        if (ch == QLatin1Char('%') && i + 2 < strSource.size()) {
            const int hi = HexDigitValue(strSource.at(i + 1));
            const int lo = HexDigitValue(strSource.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                baOut += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        if (ch == QLatin1Char('+')) {
            baOut += ' ';
            continue;
        }
        // A character with no one-byte code keeps its low byte, e.g. U+0141 gives 0x41.
        unsigned char bCode = 0;
        if (!TextCodec::CharToAnsi(ch, &bCode))
            bCode = static_cast<unsigned char>(ch.unicode() & 0xFF);
        baOut += static_cast<char>(bCode);
    }
    return baOut;
}

QString UrlDecodeText2(const QString& strSource)
{
    QString strWork = strSource;
    // '+' is replaced before percent decoding, so "%2B" still yields '+' and not a blank.
    strWork.replace(QLatin1Char('+'), QLatin1Char(' '));
    qsizetype lPercent = strWork.indexOf(QLatin1Char('%'));
    if (lPercent < 0)
        return strWork;

    QString strOut;
    strOut.reserve(strWork.size());
    qsizetype lCopyFrom = 0;
    while (lPercent >= 0) {
        strOut += QStringView(strWork).mid(lCopyFrom, lPercent - lCopyFrom);
        // Takes up to two characters, so a lone hex digit at the end is accepted: "%A" gives code
        // 10. Empty digits (a trailing '%') fall to the literal branch.
        const QString strDigits = strWork.mid(lPercent + 1, 2);
        int lValue = 0;
        bool bHex = !strDigits.isEmpty();
        for (QChar ch : strDigits) {
            const int d = HexDigitValue(ch);
            if (d < 0) {
                bHex = false;
                break;
            }
            lValue = lValue * 16 + d;
        }
        if (bHex)
            strOut += TextCodec::AnsiToChar(static_cast<unsigned char>(lValue));
        else
            strOut += QLatin1Char('%') + strDigits;
        // The scan resumes after the characters just consumed, so decoded output is never
        // rescanned. For example, "%2541" gives "%41", not "A".
        lCopyFrom = lPercent + 1 + strDigits.size();
        lPercent = strWork.indexOf(QLatin1Char('%'), lCopyFrom);
    }
    strOut += QStringView(strWork).mid(lCopyFrom);
    return strOut;
}

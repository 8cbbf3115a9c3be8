/*
 * Turns protocol text into numbers and numbers back into text, whatever the process locale.
 * LeadingNumberValue reduces the text to ASCII with no blanks, then reads either an &H/&O radix
 * integer or a decimal with an optional exponent, and hands the decimal to a C-locale strtod.
 * ToInt16, ToInt32 and ToSingle range-check the resulting double, and FormatSingle writes a float
 * through a fixed seven-digit scientific form.
 */
#include "netmaster/contracts/WireNumbers.h"

#include "common/helpers/HexDigitValue.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace WireNumbers {

namespace {

bool IsIgnoredBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// A C-locale strtod: the program's own locale may use "," as decimal mark.
double StrToDoubleC(const std::string& strNumber)
{
    // Created once on first use; only the numeric category is C, so strtod_l always reads "." as
    // the decimal mark.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(strNumber.c_str(), nullptr, cLocale);
}

// Adds up digits from nStart until the first character that is not a digit below iRadix: "&H1F"
// gives 1×16+15 = 31, while "&H" or "&HZ" gives 0.
double RadixValue(const std::string& strText, size_t nStart, int iRadix)
{
    double dValue = 0;
    for (size_t i = nStart; i < strText.size(); ++i) {
        const int iDigit = HexDigitValue(QLatin1Char(strText[i]));
        if (iDigit < 0 || iDigit >= iRadix)
            break;
        dValue = dValue * iRadix + iDigit;
    }
    return dValue;
}

template <typename T> std::optional<T> ToInteger(double dValue)
{
    if (!std::isfinite(dValue))
        return std::nullopt;
    const double dRounded = std::nearbyint(dValue); // ties to even in the default rounding mode
    // 2.5 rounds to 2 and 3.5 to 4; 65548 rounds cleanly but exceeds 32767, so ToInt16 returns
    // empty instead of wrapping.
    if (dRounded < static_cast<double>(std::numeric_limits<T>::min()) ||
        dRounded > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(dRounded);
}

} // namespace

double LeadingNumberValue(QStringView strText)
{
    // Only ASCII characters can belong to a number; the first other one ends it.
    std::string strCompact;
    strCompact.reserve(static_cast<size_t>(strText.size()));
    // Blanks are dropped even inside a number: " 1 2.5e3x" compacts to "12.5e3x" and reads as
    // 12500.
    for (QChar ch : strText) {
        if (IsIgnoredBlank(ch))
            continue;
        if (ch.unicode() > 0x7F)
            break;
        strCompact.push_back(static_cast<char>(ch.unicode()));
    }

    // A leading "&" followed by any letter other than H or O gives 0, with no decimal read.
    if (strCompact.size() >= 2 && strCompact[0] == '&') {
        const char chKind = strCompact[1];
        if (chKind == 'H' || chKind == 'h')
            return RadixValue(strCompact, 2, 16);
        if (chKind == 'O' || chKind == 'o')
            return RadixValue(strCompact, 2, 8);
        return 0;
    }

    std::string strNumber;
    size_t i = 0;
    // A "+" is consumed but not copied, so strtod never sees it.
    if (i < strCompact.size() && (strCompact[i] == '+' || strCompact[i] == '-')) {
        if (strCompact[i] == '-')
            strNumber.push_back('-');
        ++i;
    }
    bool bAnyDigit = false;
    while (i < strCompact.size() && IsDigit(strCompact[i])) {
        strNumber.push_back(strCompact[i++]);
        bAnyDigit = true;
    }
    if (i < strCompact.size() && strCompact[i] == '.') {
        strNumber.push_back('.');
        ++i;
        while (i < strCompact.size() && IsDigit(strCompact[i])) {
            strNumber.push_back(strCompact[i++]);
            bAnyDigit = true;
        }
    }
    // A digit is needed before or after the point: ".5" gives 0.5, while "-" or "." alone gives 0.
    if (!bAnyDigit)
        return 0;
    // "D" is accepted as an exponent mark and rewritten as "e" for strtod; an exponent without
    // digits is dropped, so "1e" reads as 1 and "1D2" as 100.
    if (i < strCompact.size() &&
        (strCompact[i] == 'E' || strCompact[i] == 'e' || strCompact[i] == 'D' || strCompact[i] == 'd')) {
        size_t j = i + 1;
        std::string strExponent = "e";
        if (j < strCompact.size() && (strCompact[j] == '+' || strCompact[j] == '-'))
            strExponent.push_back(strCompact[j++]);
        bool bExponentDigit = false;
        while (j < strCompact.size() && IsDigit(strCompact[j])) {
            strExponent.push_back(strCompact[j++]);
            bExponentDigit = true;
        }
        if (bExponentDigit)
            strNumber += strExponent;
    }
    return StrToDoubleC(strNumber);
}

std::optional<int16_t> ToInt16(double dValue)
{
    return ToInteger<int16_t>(dValue);
}

std::optional<int32_t> ToInt32(double dValue)
{
    return ToInteger<int32_t>(dValue);
}

std::optional<float> ToSingle(double dValue)
{
    if (!std::isfinite(dValue))
        return std::nullopt;
    // A finite double beyond the float range, such as 1e39, becomes infinite here and is refused.
    const float fValue = static_cast<float>(dValue);
    if (!std::isfinite(fValue))
        return std::nullopt;
    return fValue;
}

QString FormatSingle(float fValue)
{
    if (!std::isfinite(fValue) || fValue == 0.0f)
        return QStringLiteral("0");

    // Seven significant digits as d.dddddde±x, rounded once, then laid out
    // without an exponent.
    char buffer[32];
    // Precision 6 gives one digit before the point and six after it: 12.5 becomes "1.250000e+01".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), fValue, std::chars_format::scientific, 6);
    const std::string strScientific(buffer, result.ptr);

    const bool bNegative = strScientific[0] == '-';
    const size_t nMantissaStart = bNegative ? 1 : 0;
    const size_t nExponentMark = strScientific.find('e');
    std::string strDigits;
    for (size_t i = nMantissaStart; i < nExponentMark; ++i)
        if (IsDigit(strScientific[i]))
            strDigits.push_back(strScientific[i]);
    const int iExponent = std::atoi(strScientific.c_str() + nExponentMark + 1);

    std::string strInteger;
    std::string strFraction;
    // With exponent 1, the first two digits "12" form the integer part and "50000" the fraction,
    // trimmed to "12.5"; a large exponent pads with zeros, so 1e10 gives "10000000000".
    if (iExponent >= 0) {
        for (int k = 0; k <= iExponent; ++k)
            strInteger.push_back(k < static_cast<int>(strDigits.size()) ? strDigits[static_cast<size_t>(k)] : '0');
        if (iExponent + 1 < static_cast<int>(strDigits.size()))
            strFraction = strDigits.substr(static_cast<size_t>(iExponent) + 1);
    } else {
        // A negative exponent puts (-exponent - 1) zeros before the digits: 0.001 ("1.000000e-03")
        // gives fraction "001000000", trimmed to "0.001".
        strInteger = "0";
        strFraction = std::string(static_cast<size_t>(-iExponent - 1), '0') + strDigits;
    }
    while (!strFraction.empty() && strFraction.back() == '0')
        strFraction.pop_back();

    std::string strOut = bNegative ? "-" : "";
    strOut += strInteger;
    if (!strFraction.empty())
        strOut += "." + strFraction;
    return QString::fromLatin1(strOut.c_str());
}

} // namespace WireNumbers

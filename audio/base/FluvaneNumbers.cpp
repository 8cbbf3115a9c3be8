/*
 * Converts setting numbers to and from text without the locale, through from_chars and to_chars,
 * so "." is the decimal mark on every system.
 */
#include "audio/base/FluvaneNumbers.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <string>

double LeadingNumber(const QString& strText)
{
    const QByteArray bytes = strText.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    const char* start = p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    bool point = false;
    int digits = 0;
    // A second "." ends the scan, so "1.2.3" reads as 1.2.
    while (p < end && ((*p >= '0' && *p <= '9') || (*p == '.' && !point))) {
        if (*p == '.')
            point = true;
        else
            ++digits;
        ++p;
    }
    // Without a digit the text has no number: ".", "-" and "+." all give 0.
    if (digits == 0)
        return 0.0;
    const char* mantissaEnd = p;
    // An exponent counts only when a digit follows it, so "2e" and "2e+x" both read as 2.
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        if (q < end && *q >= '0' && *q <= '9') {
            while (q < end && *q >= '0' && *q <= '9')
                ++q;
            mantissaEnd = q;
        }
    }
    // from_chars takes no "+" and no bare trailing "."; it is locale-free.
    std::string number(start, mantissaEnd);
    if (!number.empty() && number[0] == '+')
        number.erase(0, 1);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc())
        return 0.0;
    // An overflowing text such as "1e999" gives 0, through the error test or this one.
    return std::isfinite(value) ? value : 0.0;
}

QString FloatText(double dValue)
{
    // Zero is handled here as well because log10 of 0 has no finite value.
    if (!std::isfinite(dValue) || dValue == 0.0)
        return QStringLiteral("0");
    const float f = float(dValue);
    // Decimals so that the text carries 7 significant digits at most.
    const int magnitude = int(std::floor(std::log10(std::fabs(f))));
    const int decimals = std::max(0, 6 - magnitude);
    char buffer[128];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, double(f), std::chars_format::fixed, std::min(decimals, 60));
    std::string text(buffer, result.ptr);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A negative value that rounds to zero is written as "0".
    if (text == "-0")
        text = "0";
    return QString::fromStdString(text);
}

#include "netmaster/network/protocol/NumericText.h"

#include <QString>
#include <cmath>

namespace NumericText {

std::optional<double> Value(QStringView strText)
{
    QStringView text = strText;
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    // Only signs, digits, one decimal point and an exponent: no thousands
    // separators, no "inf" or "nan", no inner blanks.
    for (QChar ch : text) {
        if (!(ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('+') ||
              ch == QLatin1Char('e') || ch == QLatin1Char('E')))
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toString().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace NumericText

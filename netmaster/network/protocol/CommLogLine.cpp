/*
 * Builds the two forms of a communication-log line: FileText escapes the four line-breaking
 * control characters, and ScreenLine puts the time text from ScreenTime in front of the raw
 * message.
 */
#include "netmaster/network/protocol/CommLogLine.h"

#include "common/helpers/cqdDateFunctions.h"

#include <cmath>

namespace CommLogLine {

QString FileText(const QString& rawMessage)
{
    QString text;
    text.reserve(rawMessage.size() + 8);
    for (const QChar c : rawMessage) {
        switch (c.unicode()) {
        // For example, "A\tB\r\n" becomes "A{09}B{0D}{0A}".
        case 9: text += QLatin1String("{09}"); break;
        case 10: text += QLatin1String("{0A}"); break;
        case 13: text += QLatin1String("{0D}"); break;
        case 27: text += QLatin1String("{1B}"); break;
        default: text += c; break;
        }
    }
    return text;
}

QString ScreenLine(const QString& timeText, const QString& rawMessage)
{
    QString line = timeText + QLatin1Char(' ') + rawMessage;
    if (!rawMessage.endsWith(QLatin1String("\r\n")))
        line += QLatin1String("\r\n");
    return line;
}

QString ScreenTime(double secondsSinceMidnight, int debugLevel)
{
    // The negated test also catches NaN, which fails every comparison; both NaN and negative
    // values become 0.
    if (!(secondsSinceMidnight >= 0.0))
        secondsSinceMidnight = 0.0;
    if (debugLevel == 0) {
        // Whole seconds wrap past midnight: 3725.7 gives 01:02:05, and 86405 gives 00:00:05.
        const long whole = std::lround(std::floor(secondsSinceMidnight)) % 86400;
        return QStringLiteral("%1:%2:%3")
            .arg(whole / 3600, 2, 10, QLatin1Char('0'))
            .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    }
    return qdDateFunctions.SecondsToTimeText(secondsSinceMidnight, 1);
}

} // namespace CommLogLine

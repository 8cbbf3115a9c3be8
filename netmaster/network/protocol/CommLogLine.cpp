#include "netmaster/network/protocol/CommLogLine.h"

#include "common/helpers/cqdDateFunctions.h"

#include <cmath>

namespace CommLogLine {

namespace {

// A character that could break a line, move the cursor, or turn text around
// when a person reads the log.
bool NeedsEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
        (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF);
}

void AppendEscaped(QString& text, char32_t c)
{
    // Each byte of the character's UTF-8 form as "{XX}".
    const QByteArray bytes = QString::fromUcs4(&c, 1).toUtf8();
    for (const char byte : bytes)
        text += QStringLiteral("{%1}").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString Escaped(const QString& peerText)
{
    QString text;
    text.reserve(peerText.size() + 8);
    for (qsizetype i = 0; i < peerText.size(); ++i) {
        const QChar c = peerText.at(i);
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < peerText.size() && peerText.at(i + 1).isLowSurrogate()) {
            text += c;
            text += peerText.at(++i);
            continue;
        }
        if (NeedsEscape(code)) {
            // A lone surrogate has no UTF-8 form of its own.
            if (code >= 0xD800 && code <= 0xDFFF)
                code = 0xFFFD;
            AppendEscaped(text, code);
        } else {
            text += c;
        }
    }
    return text;
}

QString Bounded(const QString& text, qsizetype trueLength)
{
    if (text.size() <= MaxLineChars)
        return text;
    qsizetype cut = MaxLineChars;
    // Not inside an escape or between the halves of a character.
    const qsizetype brace = text.lastIndexOf(QLatin1Char('{'), cut - 1);
    if (brace >= 0 && brace > cut - 4 && text.indexOf(QLatin1Char('}'), brace) >= cut)
        cut = brace;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral(" [cut: %1 characters in all]").arg(trueLength);
}

QString FileText(const QString& rawMessage)
{
    return Bounded(Escaped(rawMessage), rawMessage.size());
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
    if (!(secondsSinceMidnight >= 0.0))
        secondsSinceMidnight = 0.0;
    if (debugLevel == 0) {
        const long whole = std::lround(std::floor(secondsSinceMidnight)) % 86400;
        return QStringLiteral("%1:%2:%3")
            .arg(whole / 3600, 2, 10, QLatin1Char('0'))
            .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    }
    return qdDateFunctions.SecondsToTimeText(secondsSinceMidnight, 1);
}

} // namespace CommLogLine

/*
 * Classifies one received line and builds the texts of the server's "+STATUS" and "+DENIED"
 * answers. Parse tests in a fixed order: a line of blanks is Empty, a line not starting with "+"
 * is a Message, and otherwise the first blank-delimited word picks the kind. Only "+CLIENT" reads
 * parameters, through ParameterValue on the text after that word.
 */
#include "netmaster/network/protocol/NetControlLine.h"

namespace {

// The value of name=... among the blank-separated words after the first one.
QString ParameterValue(const QString& line, const QString& name)
{
    const QString key = name + QLatin1Char('=');
    int from = 0;
    while (true) {
        // The search ignores case, and from moves one past each hit, so a rejected match never
        // stalls the loop.
        const int at = line.indexOf(key, from, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        from = at + 1;
        // A hit counts only at the start or right after a blank, so "Name=" inside "Nickname=x" is
        // skipped.
        if (at > 0 && line.at(at - 1) != QLatin1Char(' '))
            continue;
        int start = at + key.size();
        // A quoted value without a closing quote runs to the end: Name="PC1 gives PC1.
        if (start < line.size() && line.at(start) == QLatin1Char('"')) {
            ++start;
            const int end = line.indexOf(QLatin1Char('"'), start);
            return end < 0 ? line.mid(start) : line.mid(start, end - start);
        }
        const int end = line.indexOf(QLatin1Char(' '), start);
        return end < 0 ? line.mid(start) : line.mid(start, end - start);
    }
}

} // namespace

NetControlLine NetControlLine::Parse(const QString& line)
{
    NetControlLine result;
    // Tested before the "+" check, so a line of blanks is Empty, not a Message.
    if (line.trimmed().isEmpty()) {
        result.LineKind = Kind::Empty;
        return result;
    }
    if (!line.startsWith(QLatin1Char('+'))) {
        result.LineKind = Kind::Message;
        return result;
    }
    const int blank = line.indexOf(QLatin1Char(' '));
    // With no blank the whole line is the word; trimmed drops trailing whitespace such as a CR, so
    // "+STATUS?\r" still matches.
    const QString word = (blank < 0 ? line : line.left(blank)).trimmed();
    if (word.compare(QLatin1String("+CLIENT"), Qt::CaseInsensitive) == 0) {
        result.LineKind = Kind::Client;
        if (blank >= 0) {
            // rest keeps its leading blank, so the first parameter also follows a blank, as
            // ParameterValue requires.
            const QString rest = line.mid(blank);
            result.Name = ParameterValue(rest, QStringLiteral("Name"));
            result.Detail = ParameterValue(rest, QStringLiteral("Detail"));
        }
    } else if (word.compare(QLatin1String("+STATUS?"), Qt::CaseInsensitive) == 0) {
        result.LineKind = Kind::StatusQuery;
    } else {
        result.LineKind = Kind::OtherControl;
    }
    return result;
}

QString NetControlStatusLine(const QString& statusText)
{
    QString escaped;
    // Each escape turns one character into four; the extra 8 covers two escapes before the string
    // must grow.
    escaped.reserve(statusText.size() + 8);
    for (const QChar c : statusText) {
        if (c == QLatin1Char('\r'))
            escaped += QLatin1String("{0D}");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("{0A}");
        else
            escaped += c;
    }
    return QStringLiteral("+STATUS ") + escaped;
}

QString NetControlDeniedLine(const QString& holderAddress)
{
    return QStringLiteral("+DENIED ") + holderAddress;
}

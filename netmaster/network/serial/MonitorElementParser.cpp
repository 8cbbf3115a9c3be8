/*
 * Feeds received text one character at a time through a small state machine: Take grows the
 * pending element, drops it on overflow and then skips to its end, and Finish keeps only "<Control
 * " elements, reading their cmd, host and port values.
 */
#include "netmaster/network/serial/MonitorElementParser.h"

#include "common/DebugLog.h"
#include "common/GetParameterValue.h"

namespace {

QString Value(const QString& element, const char* name)
{
    // Reads the named value, with "=" between name and value and a blank separating pairs.
    return GetParameterValueEx(element, QString::fromLatin1(name), QStringLiteral("="), false, QStringLiteral(" "),
                               true);
}

} // namespace

std::vector<MonitorElement> MonitorElementParser::Feed(const QString& data)
{
    std::vector<MonitorElement> done;
    for (const QChar c : data)
        Take(c, done);
    return done;
}

void MonitorElementParser::Take(QChar c, std::vector<MonitorElement>& done)
{
    // A backspace removes the last pending character; between elements or while skipping there is
    // none, so it is simply dropped.
    if (c == QChar(8)) {
        if (!m_Pending.isEmpty())
            m_Pending.chop(1);
        return;
    }
    if (m_Skipping) {
        if (c == QLatin1Char('<')) {
            m_Skipping = false;
            m_Pending = c;
        } else {
            // While skipping, only a "/" directly followed by ">" ends the oversized element.
            if (m_SawSlash && c == QLatin1Char('>'))
                m_Skipping = false;
            m_SawSlash = c == QLatin1Char('/');
        }
        return;
    }
    if (c == QLatin1Char('<')) {
        // A new element: whatever was open never got its end.
        m_Pending = c;
        return;
    }
    if (m_Pending.isEmpty())
        return; // between elements
    // The "/" stays in m_Pending until ">" comes, so a "/" followed by anything else is kept as
    // text.
    if (c == QLatin1Char('>') && m_Pending.endsWith(QLatin1Char('/'))) {
        m_Pending.chop(1);
        Finish(done);
        return;
    }
    // The check comes before the append, so an element holds at most MaxElementLength characters;
    // a "/" that triggers the skip still counts toward the closing "/>".
    if (m_Pending.size() >= MaxElementLength) {
        WriteDebug(
            QStringLiteral("Monitor port: an element longer than %1 characters was dropped").arg(MaxElementLength));
        m_Pending.clear();
        m_Skipping = true;
        m_SawSlash = c == QLatin1Char('/');
        return;
    }
    m_Pending.append(c);
}

void MonitorElementParser::Finish(std::vector<MonitorElement>& done)
{
    const QString element = m_Pending;
    m_Pending.clear();
    if (!element.startsWith(QLatin1String("<Control "), Qt::CaseInsensitive))
        return;
    done.push_back({element, Value(element, "cmd"), Value(element, "host"), Value(element, "port")});
}

/*
 * Trims the front before each append and resumes at the next line start, so the kept lines stay
 * whole.
 */
#include "netmaster/network/protocol/CommLogText.h"

void CommLogText::Append(const QString& screenLine)
{
    if (m_Text.size() > TrimThreshold) {
        m_Text.remove(0, TrimChunk);
        const qsizetype lineEnd = m_Text.indexOf(QLatin1String("\r\n"));
        if (lineEnd >= 0)
            m_Text.remove(0, lineEnd + 2);
    }
    m_Text += screenLine;
}

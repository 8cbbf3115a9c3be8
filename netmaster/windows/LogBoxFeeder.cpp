#include "netmaster/windows/LogBoxFeeder.h"

#include <QPlainTextEdit>

LogBoxFeeder::LogBoxFeeder(QPlainTextEdit* pBox, int lIntervalMs, int lMaxLines, QObject* pParent)
    : QObject(pParent), m_lMaxLines(lMaxLines > 0 ? lMaxLines : DefaultMaxLines)
{
    m_Timer.setSingleShot(true);
    m_Timer.setInterval(lIntervalMs >= 0 ? lIntervalMs : DefaultIntervalMs);
    connect(&m_Timer, &QTimer::timeout, this, &LogBoxFeeder::Flush);
    SetBox(pBox);
}

void LogBoxFeeder::SetBox(QPlainTextEdit* pBox)
{
    m_pBox = pBox;
    if (m_pBox)
        m_pBox->setMaximumBlockCount(m_lMaxLines);
}

void LogBoxFeeder::Append(const QString& strScreenLine)
{
    m_strPending += strScreenLine;
    if (!m_strPending.endsWith(QLatin1String("\r\n")))
        m_strPending += QLatin1String("\r\n");
    // A burst far past what the box keeps only needs its last lines; the
    // text waiting is held to about twice that.
    constexpr qsizetype kCharsPerLine = 200;
    const qsizetype limit = qsizetype(m_lMaxLines) * kCharsPerLine * 2;
    if (m_strPending.size() > limit) {
        qsizetype cut = m_strPending.size() - limit / 2;
        const qsizetype lineEnd = m_strPending.indexOf(QLatin1String("\r\n"), cut);
        if (lineEnd >= 0)
            m_strPending.remove(0, lineEnd + 2);
    }
    if (!m_Timer.isActive())
        m_Timer.start();
}

void LogBoxFeeder::Flush()
{
    m_Timer.stop();
    if (m_strPending.isEmpty())
        return;
    QString text;
    text.swap(m_strPending);
    text.chop(2); // the last line's CR LF: the box adds each line as a paragraph
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (m_pBox)
        m_pBox->appendPlainText(text);
    if (m_fnFlushed)
        m_fnFlushed(text);
}

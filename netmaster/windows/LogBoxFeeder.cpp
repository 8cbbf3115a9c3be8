#include "netmaster/windows/LogBoxFeeder.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
    ++m_lPendingLines;
    // A burst far past what the box keeps only needs its last lines: past
    // twice the bound in lines (or in text, at 200 characters a line) the
    // text waiting is cut back to the bound at once.
    constexpr qsizetype kCharsPerLine = 200;
    const qsizetype limit = qsizetype(m_lMaxLines) * kCharsPerLine * 2;
    if (m_lPendingLines > 2 * m_lMaxLines || m_strPending.size() > limit) {
        // Walking back over the line ends: at most the bound in lines and half
        // the limit in text, but always the newest line.
        qsizetype keepFrom = 0;
        int lKept = 0;
        qsizetype end = m_strPending.size() - 2; // the newest line's CR LF
        for (;;) {
            const qsizetype previous = end > 0 ? m_strPending.lastIndexOf(QLatin1String("\r\n"), end - 1) : -1;
            const qsizetype lineStart = previous < 0 ? 0 : previous + 2;
            if (lKept > 0 && (lKept == m_lMaxLines || m_strPending.size() - lineStart > limit / 2))
                break;
            keepFrom = lineStart;
            ++lKept;
            if (previous < 0)
                break;
            end = previous;
        }
        m_strPending.remove(0, keepFrom);
        m_lPendingLines = lKept;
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
    m_lPendingLines = 0;
    text.chop(2); // the last line's CR LF: the box adds each line as a paragraph
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (m_pBox)
        AppendBounded(m_pBox, text, m_lMaxLines);
    if (m_fnFlushed)
        m_fnFlushed(text);
}

void LogBoxFeeder::AppendBounded(QPlainTextEdit* pBox, const QString& strLines, int lMaxLines)
{
    if (!pBox || lMaxLines <= 0)
        return;
    // Only the last lMaxLines lines of the text can stay.
    qsizetype from = 0;
    int lLines = 1;
    for (qsizetype at = strLines.size(); (at = strLines.lastIndexOf(QLatin1Char('\n'), at - 1)) >= 0;) {
        if (lLines == lMaxLines) {
            from = at + 1;
            break;
        }
        ++lLines;
        if (at == 0)
            break;
    }
    const QString text = from > 0 ? strLines.mid(from) : strLines;

    // The box's own bound would drop its oldest lines by walking a cursor
    // over them, which lays each one out; they are cut here in one removal.
    // The cut and the new lines make one edit, so the box lays out and sizes
    // its scroll bar once: a full box that stays at its end keeps the bar's
    // range and position, and the bar is not painted again.
    QTextDocument* pDocument = pBox->document();
    QScrollBar* pBar = pBox->verticalScrollBar();
    const bool bAtEnd = pBar->value() == pBar->maximum();
    const int lHeld = pDocument->isEmpty() ? 0 : pDocument->blockCount();
    const int lDrop = lHeld + lLines - lMaxLines;
    if (pBox->maximumBlockCount() != lMaxLines)
        pBox->setMaximumBlockCount(lMaxLines);
    QTextCursor cursor(pDocument);
    cursor.beginEditBlock();
    if (lDrop > 0) {
        cursor.setPosition(0);
        if (lDrop >= lHeld)
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        else
            cursor.setPosition(pDocument->findBlockByNumber(lDrop).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    if (!pDocument->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    if (bAtEnd)
        pBar->setValue(pBar->maximum());
}

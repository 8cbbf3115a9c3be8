/*
 * Records each print-surface call as one text line in Calls and moves a simulated pen. Print
 * counts its calls so that FailPrintAt can make a chosen one fail, writes the position, style,
 * size and text, then advances the pen. NewPage resets the pen, and PrintedTexts pulls the quoted
 * texts back out of the recorded lines.
 */
#include "common/printing/RecordingPrintSurface.h"

#include <cmath>

bool RecordingPrintSurface::Print(const QString& strText, bool bEndLine)
{
    ++m_iPrints;
    // A failing call is counted but not recorded, and it leaves the pen where it was. With
    // FailPrintAt 0 this never matches, because the count starts at 1.
    if (FailPrintAt == m_iPrints) {
        m_strError = QStringLiteral("The printer stopped");
        return false;
    }
    QString strLine = QStringLiteral("print %1,%2 ").arg(std::lround(m_dX)).arg(std::lround(m_dY));
    if (m_bBold)
        strLine += QLatin1Char('b');
    if (m_bUnderline)
        strLine += QLatin1Char('u');
    strLine += QString::number(m_dSize) + QStringLiteral(" '") + strText + QLatin1Char('\'');
    if (bEndLine)
        strLine += QStringLiteral(" end");
    Calls << strLine;
    // Example: at size 12 an end of line sends the pen back to x 0 and down 240 twips. Otherwise
    // "abc" moves it right by TextWidth, which is 360.
    if (bEndLine) {
        m_dX = 0;
        m_dY += 20.0 * m_dSize;
    } else {
        m_dX += TextWidth(strText);
    }
    return true;
}

bool RecordingPrintSurface::Line(double dX1, double dY1, double dX2, double dY2, const QColor& colour)
{
    Calls << QStringLiteral("line %1,%2-%3,%4 w%5")
                 .arg(std::lround(dX1))
                 .arg(std::lround(dY1))
                 .arg(std::lround(dX2))
                 .arg(std::lround(dY2))
                 .arg(m_iDrawWidth);
    return true;
}

bool RecordingPrintSurface::NewPage()
{
    Calls << QStringLiteral("newpage");
    m_dX = 0;
    m_dY = 0;
    return true;
}

bool RecordingPrintSurface::EndDoc()
{
    Calls << QStringLiteral("enddoc");
    return true;
}

QStringList RecordingPrintSurface::PrintedTexts() const
{
    QStringList texts;
    for (const QString& strCall : Calls) {
        if (!strCall.startsWith(QStringLiteral("print ")))
            continue;
        // The first and last quote bound the text, so quotes inside the text survive.
        const int iStart = strCall.indexOf(QLatin1Char('\''));
        const int iEnd = strCall.lastIndexOf(QLatin1Char('\''));
        texts << strCall.mid(iStart + 1, iEnd - iStart - 1);
    }
    return texts;
}

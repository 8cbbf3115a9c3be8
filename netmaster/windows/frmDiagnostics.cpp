/*
 * Owns a read-only, unwrapped text box laid over the whole window with an 8-pixel border, and a
 * timer that runs only while the window is shown. Each tick calls fnSources and rebuilds the dump
 * with BuildDiagnosticsDump. The new text is compared with the last one built before anything
 * reaches the box.
 */
#include "netmaster/windows/frmDiagnostics.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTimer>

frmDiagnostics::frmDiagnostics(std::function<DiagnosticsSources()> fnSources, QWidget* pOwner)
    : QDialog(pOwner), m_fnSources(std::move(fnSources))
{
    setObjectName(QStringLiteral("frmDiagnostics"));
    setWindowTitle(QStringLiteral("Velmar Network Master Diagnostics"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Design 10410 x 8640 twips, at least 9000 x 9000.
    setMinimumSize(600, 600);
    resize(694, 600);

    m_pInfo = new QPlainTextEdit(this);
    m_pInfo->setObjectName(QStringLiteral("txtInfo"));
    m_pInfo->setReadOnly(true);
    m_pInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // Falls back to the system's fixed-width font when the font resolved for Courier New is not
    // fixed-pitch.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(8.25);
    m_pInfo->setFont(font);
    // Tab stops every eight space widths.
    m_pInfo->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(UpdateIntervalMs);
    connect(m_pTimer, &QTimer::timeout, this, &frmDiagnostics::UpdateDump);
}

frmDiagnostics::~frmDiagnostics() = default;

bool frmDiagnostics::UpdateDump()
{
    if (!m_fnSources)
        return false;
    const DiagnosticsSources sources = m_fnSources();
    // With no split collection the box keeps its last text.
    if (!sources.Splits)
        return false;
    const QString strDump = BuildDiagnosticsDump(sources);
    // m_strShown holds the CRLF form, so the comparison is between dumps, not between box texts.
    if (strDump == m_strShown)
        return false;
    m_strShown = strDump;
    // The text box holds lines, not line ends.
    QString strShown = strDump;
    // e.g. "a\r\nb\r\n" shows as the two lines "a" and "b", with no empty line after them.
    strShown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (strShown.endsWith(QLatin1Char('\n')))
        strShown.chop(1);
    m_pInfo->setPlainText(strShown);
    return true;
}

void frmDiagnostics::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Filled as soon as the window is shown, without waiting 500 ms for the first tick.
    UpdateDump();
    m_pTimer->start();
}

void frmDiagnostics::hideEvent(QHideEvent* pEvent)
{
    m_pTimer->stop();
    QDialog::hideEvent(pEvent);
}

void frmDiagnostics::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    // e.g. a 694x600 window gives a 678x584 box at (8,8).
    m_pInfo->setGeometry(8, 8, std::max(0, width() - 16), std::max(0, height() - 16));
}

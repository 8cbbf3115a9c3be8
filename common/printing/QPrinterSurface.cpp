/*
 * Draws list output on a QPrinter through one QPainter, which Begin starts on the first Print,
 * Line, NewPage or EndDoc call. Positions and widths are kept in twips and turned into device
 * pixels with the printer's logical DPI. After EndDoc or Abort, Begin fails, so the surface
 * refuses any further drawing.
 */
#include "common/printing/QPrinterSurface.h"

#include <QFontMetricsF>
#include <QPrinter>

QPrinterSurface::QPrinterSurface(QPrinter* pPrinter) : m_pPrinter(pPrinter), m_Font(QStringLiteral("Arial"))
{
    m_Font.setPointSizeF(10);
}

QPrinterSurface::~QPrinterSurface()
{
    if (m_Painter.isActive())
        m_Painter.end();
}

double QPrinterSurface::DpiX() const
{
    // A printer that reports no DPI falls back to 1200, which keeps the divisions by DPI finite.
    return m_pPrinter->logicalDpiX() > 0 ? m_pPrinter->logicalDpiX() : 1200;
}

double QPrinterSurface::DpiY() const
{
    return m_pPrinter->logicalDpiY() > 0 ? m_pPrinter->logicalDpiY() : 1200;
}

double QPrinterSurface::TwipsPerPixelX() const
{
    // At 600 DPI one pixel is 1440 / 600 = 2.4 twips.
    return 1440.0 / DpiX();
}

double QPrinterSurface::TwipsPerPixelY() const
{
    return 1440.0 / DpiY();
}

double QPrinterSurface::ScaleWidth() const
{
    // A paint rectangle 4800 pixels wide at 600 DPI gives 4800 × 2.4 = 11520 twips, eight inches.
    return m_pPrinter->pageLayout().paintRectPixels(int(DpiX())).width() * TwipsPerPixelX();
}

double QPrinterSurface::ScaleHeight() const
{
    return m_pPrinter->pageLayout().paintRectPixels(int(DpiY())).height() * TwipsPerPixelY();
}

void QPrinterSurface::SetFontSize(double dPoints)
{
    // Zero or negative sizes are ignored, keeping the previous size (10 points at first).
    if (dPoints > 0)
        m_Font.setPointSizeF(dPoints);
}

double QPrinterSurface::TextWidth(const QString& strText) const
{
    // Metrics are taken against the printer device, so widths match what Print draws there.
    const QFontMetricsF metrics(m_Font, m_pPrinter);
    return metrics.horizontalAdvance(strText) * TwipsPerPixelX();
}

bool QPrinterSurface::Begin()
{
    if (m_bEnded) {
        m_strError = QStringLiteral("The document has already ended");
        return false;
    }
    if (m_Painter.isActive())
        return true;
    if (!m_Painter.begin(m_pPrinter)) {
        m_strError = m_pPrinter->outputFileName().isEmpty()
            ? QStringLiteral("The printer '%1' could not start the document").arg(m_pPrinter->printerName())
            : QStringLiteral("The file '%1' could not be written").arg(m_pPrinter->outputFileName());
        return false;
    }
    return true;
}

bool QPrinterSurface::Print(const QString& strText, bool bEndLine)
{
    if (!Begin())
        return false;
    const QFontMetricsF metrics(m_Font, m_pPrinter);
    m_Painter.setFont(m_Font);
    m_Painter.setPen(Qt::black);
    // drawText places the baseline, so the ascent is added to put the top of the text at the
    // current y.
    const QPointF at(m_dX / TwipsPerPixelX(), m_dY / TwipsPerPixelY() + metrics.ascent());
    if (!strText.isEmpty())
        m_Painter.drawText(at, strText);
    // Even an empty text moves the position: ending a line still drops one line spacing.
    if (bEndLine) {
        m_dX = 0;
        m_dY += metrics.lineSpacing() * TwipsPerPixelY();
    } else {
        m_dX += metrics.horizontalAdvance(strText) * TwipsPerPixelX();
    }
    return true;
}

bool QPrinterSurface::Line(double dX1, double dY1, double dX2, double dY2, const QColor& colour)
{
    if (!Begin())
        return false;
    QPen pen(colour);
    pen.setWidth(m_iDrawWidth);
    pen.setStyle(m_iDrawStyle == 0 ? Qt::SolidLine : Qt::DashLine);
    m_Painter.setPen(pen);
    m_Painter.drawLine(QPointF(dX1 / TwipsPerPixelX(), dY1 / TwipsPerPixelY()),
                       QPointF(dX2 / TwipsPerPixelX(), dY2 / TwipsPerPixelY()));
    return true;
}

bool QPrinterSurface::NewPage()
{
    if (!Begin())
        return false;
    if (!m_pPrinter->newPage()) {
        m_strError = QStringLiteral("The printer could not start a new page");
        return false;
    }
    m_dX = 0;
    m_dY = 0;
    return true;
}

bool QPrinterSurface::EndDoc()
{
    // Because Begin runs first, an EndDoc with nothing drawn still starts and ends a document.
    if (!Begin())
        return false;
    // Marked as ended before the painter ends, so even a failed end leaves no way to draw again.
    m_bEnded = true;
    if (!m_Painter.end() || m_pPrinter->printerState() == QPrinter::Error) {
        m_strError = QStringLiteral("The printer could not finish the document");
        return false;
    }
    return true;
}

void QPrinterSurface::Abort()
{
    if (m_Painter.isActive()) {
        m_pPrinter->abort();
        m_Painter.end();
    }
    m_bEnded = true;
}

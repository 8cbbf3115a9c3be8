/*
 * Prints one list on an IPrintSurface in twips. PrintListView saves the surface's scale mode and
 * prints the caption. It then sums the column widths, as given by the list and adjusted by
 * CheckColWidth, and derives m_dScale so the columns fit between the text's left edge and the
 * right edge. PrintColumnHeaders stores each printed column's start x in m_ColumnPositions, which
 * every row reuses, and NewPage reprints the headers while m_pList is set. Every failure passes
 * through Fail, which aborts the surface's document and restores its scale mode.
 */
#include "common/printing/cPrinting.h"

#include "common/RunTimeErrors.h"

#include <cmath>
#include <limits>

namespace {

// Lengths become integers to the nearest, halves to even.
int32_t RoundEven(double dValue)
{
    const double d = std::nearbyint(dValue);
    // Values beyond the int32 range saturate at the nearest limit instead of overflowing the cast.
    if (d > std::numeric_limits<int32_t>::max() || d < std::numeric_limits<int32_t>::min())
        return d > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return int32_t(d);
}

QString Described(int32_t lNumber)
{
    return RunTimeErrorText(lNumber);
}

} // namespace

// Chops one character at a time until the text plus "..." fits. Example: at 100 twips a character,
// "abcdef" in a width of 500 gives "ab...". The result is empty when even "..." alone is too wide.
QString cPrinting::FitText(const IPrintSurface& Surface, const QString& strText, double dWidth)
{
    if (Surface.TextWidth(strText) <= dWidth)
        return strText;
    const QString ellipsis = QStringLiteral("...");
    QString str = strText;
    while (!str.isEmpty() && Surface.TextWidth(str + ellipsis) > dWidth)
        str.chop(1);
    if (str.isEmpty() && Surface.TextWidth(ellipsis) > dWidth)
        return QString();
    return str + ellipsis;
}

// Always returns false, so callers can return its result directly. Without a surface it only
// stores the text.
bool cPrinting::Fail(const QString& strDescription)
{
    m_strLastError = strDescription;
    if (m_pSurface) {
        m_pSurface->Abort();
        m_pSurface->SetScaleMode(m_iSavedScaleMode);
    }
    return false;
}

bool cPrinting::PrintListView(IPrintSurface& Surface, const IPrintableList* pList, const QString& strCaption,
                              bool bSelectedOnly)
{
    // Returns before the surface or any member is touched, so GetLastError keeps its previous
    // text.
    if (!pList)
        return false;
    m_pSurface = &Surface;
    m_pList = pList;
    m_strLastError.clear();
    IPrintSurface& s = Surface;
    // The surface's own error text is preferred; when it is empty, the run-time error text for 482
    // is used.
    const auto printerError = [&]() {
        const QString strDetail = s.ErrorText();
        return strDetail.isEmpty() ? Described(482) : strDetail;
    };

    m_iSavedScaleMode = s.ScaleMode();
    s.SetScaleMode(IPrintSurface::ScaleTwips);
    const int32_t lTotal = pList->ItemCount();

    s.SetFontBold(true);
    s.SetDrawMode(13);
    s.SetDrawStyle(0);
    s.SetDrawWidth(10);

    // Example: with 15 twips a pixel and a width of 11000, the margin is 300, the text left edge
    // 450 and the right edge 10700.
    m_lMargin = RoundEven(s.TwipsPerPixelX() * 20);
    m_lTextLeft = RoundEven(s.TwipsPerPixelY() * 10 + m_lMargin);
    m_lRightEdge = RoundEven(s.ScaleWidth() - s.TwipsPerPixelX() * 20);

    s.SetCurrentY(s.TwipsPerPixelY() * 10);
    s.SetCurrentX(m_lTextLeft);

    s.SetFontSize(14);
    s.SetFontUnderline(true);
    if (!s.Print(strCaption, true))
        return Fail(printerError());
    s.SetFontUnderline(false);

    s.SetCurrentY(s.CurrentY() + s.TwipsPerPixelY() * 20);
    m_lHeaderTop = RoundEven(s.CurrentY() + s.TwipsPerPixelY() * 20);
    s.SetFontSize(12);

    m_ColumnPositions.fill(RoundEven(s.CurrentX()));
    m_ColumnWidths.fill(0);
    m_lTotalWidth = 0;

    const int32_t lColumns = pList->ColumnCount();
    // Columns are numbered 1..lColumns and index lColumns+1 is written after the headers, so the
    // arrays hold MaxColumns+2 entries.
    if (lColumns > MaxColumns)
        return Fail(Described(9));
    int64_t llTotal = 0;
    for (int32_t c = 1; c <= lColumns; ++c) {
        int32_t lWidth = RoundEven(pList->ColumnWidth(c));
        if (CheckColWidth)
            CheckColWidth(lWidth, c, *pList);
        m_ColumnWidths[size_t(c)] = lWidth;
        if (lWidth > 0) {
            // Only kept columns count, each with ColumnSpacing added. The 64-bit sum lets an
            // overflow be caught before the 32-bit store.
            llTotal += int64_t(lWidth) + ColumnSpacing;
            if (llTotal > std::numeric_limits<int32_t>::max())
                return Fail(Described(6));
        }
    }
    m_lTotalWidth = int32_t(llTotal);
    if (m_lTotalWidth == 0)
        return Fail(Described(11));
    // Example: edges 450 and 10700 with a total of 4100 give a scale of 2.5, so a column 1000 wide
    // prints 2500 twips wide.
    m_dScale = double(m_lRightEdge - m_lTextLeft) / m_lTotalWidth;

    s.SetCurrentY(s.TwipsPerPixelY() * 10 + m_lHeaderTop);
    if (!PrintColumnHeaders())
        return false;

    int32_t lLinesPrinted = 0;
    const int32_t lItems = pList->ItemCount();
    for (int32_t j = 1; j <= lItems; ++j) {
        bool bPrintIt = pList->ItemSelected(j) || !bSelectedOnly;
        if (CheckPrintRow)
            CheckPrintRow(lLinesPrinted, bPrintIt, j, *pList);
        if (!bPrintIt)
            continue;
        if (PrintProgress)
            PrintProgress(lLinesPrinted, lTotal > 0 ? RoundEven(double(lLinesPrinted) / lTotal * 100) : 0, *pList);
        s.SetCurrentY(s.CurrentY() + ColumnSpacing);
        s.SetCurrentX(m_lTextLeft);
        for (int32_t k = 1; k <= lColumns; ++k) {
            // x comes from the header positions, so rows line up with the headers on every page.
            s.SetCurrentX(m_ColumnPositions[size_t(k)]);
            if (m_ColumnWidths[size_t(k)] <= 0)
                continue;
            QString strText;
            bool bBold = false;
            if (k == 1) {
                strText = pList->ItemText(j);
                bBold = pList->ItemBold(j);
            } else if (pList->SubItemCount(j) >= k - 1) {
                strText = pList->SubItemText(j, k - 1);
                bBold = pList->SubItemBold(j, k - 1);
            }
            if (CheckPrintCell)
                CheckPrintCell(lLinesPrinted, strText, k, j, *pList);
            if (strText.trimmed().isEmpty())
                continue;
            s.SetFontBold(bBold);
            // Line ends would break the single-line row, so they become spaces.
            strText.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (!s.Print(FitText(s, strText, RoundEven(m_dScale * m_ColumnWidths[size_t(k)])), false))
                return Fail(printerError());
        }
        if (!s.Print(QString(), true))
            return Fail(printerError());
        // A new page starts once fewer than 600 twips remain below the row; NewPage prints the
        // headers again.
        if (s.ScaleHeight() < s.CurrentY() + 600) {
            if (!NewPage())
                return false;
        }
        ++lLinesPrinted;
    }

    if (!s.EndDoc())
        return Fail(printerError());
    if (PrintProgress)
        PrintProgress(lLinesPrinted, 100, *pList);
    // Clearing m_pList keeps a later NewPage from printing headers for a finished list.
    m_pList = nullptr;
    m_strLastError.clear();
    s.SetScaleMode(m_iSavedScaleMode);
    return true;
}

bool cPrinting::PrintColumnHeaders()
{
    IPrintSurface& s = *m_pSurface;
    const auto printerError = [&]() {
        const QString strDetail = s.ErrorText();
        return strDetail.isEmpty() ? Described(482) : strDetail;
    };
    s.SetFontBold(true);
    s.SetCurrentX(m_lTextLeft);
    m_lHeaderTop = RoundEven(s.CurrentY());
    const int32_t lColumns = m_pList->ColumnCount();
    for (int32_t c = 1; c <= lColumns; ++c) {
        // A column left out does not move x, so the next column starts where this one would have.
        const int32_t lStart = RoundEven(s.CurrentX());
        if (m_ColumnWidths[size_t(c)] <= 0)
            continue;
        m_ColumnPositions[size_t(c)] = RoundEven(s.CurrentX());
        if (!s.Print(FitText(s, m_pList->ColumnText(c), RoundEven(m_dScale * m_ColumnWidths[size_t(c)])), false))
            return Fail(printerError());
        // x moves on by the scaled width plus spacing, measured from the column's start rather
        // than from where its text ended.
        s.SetCurrentX(m_dScale * (ColumnSpacing + m_ColumnWidths[size_t(c)]) + lStart);
    }
    m_ColumnPositions[size_t(lColumns + 1)] = RoundEven(s.CurrentX());
    if (!s.Print(QString(), true))
        return Fail(printerError());
    const int32_t lY = RoundEven(s.CurrentY() + ColumnSpacing);
    if (!s.Line(m_lMargin, lY, m_lRightEdge, lY, Qt::black))
        return Fail(printerError());
    s.SetFontBold(false);
    return true;
}

bool cPrinting::NewPage()
{
    if (!m_pSurface)
        return false;
    if (!m_pSurface->NewPage())
        return Fail(m_pSurface->ErrorText());
    if (m_pList)
        return PrintColumnHeaders();
    return true;
}

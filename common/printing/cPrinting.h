// Prints a report-style list on a print surface: a title, a bold header row
// whose columns are scaled to fill the page width, and one line per item (all,
// or only the selected ones); a nearly full page starts a new one that begins
// with the header row again. Lengths are twips. Counts and row numbers are
// 32-bit, so a list of any size prints. A failed print gives up the surface's
// document (nothing half-printed comes out) and keeps the error's description.
#pragma once

#include "common/printing/IPrintableList.h"
#include "common/printing/IPrintSurface.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class cPrinting
{
public:
    // Gap after every printed column and above every printed row, twips.
    int32_t ColumnSpacing = 60;

    // Events, raised synchronously in this order of a print.
    // Once per column before printing; a width of 0 or less leaves it out.
    std::function<void(int32_t& lColWidth, int32_t lColNumber, const IPrintableList& List)> CheckColWidth;
    // Before every printed row, and once with 100 at the end.
    std::function<void(int32_t lLinesPrinted, int32_t lProgressPercent, const IPrintableList& List)> PrintProgress;
    // Once per item; the row prints only when bPrintIt is true afterwards.
    std::function<void(int32_t lLinesPrinted, bool& bPrintIt, int32_t lRowNumber, const IPrintableList& List)>
        CheckPrintRow;
    // Once per cell of a printed row in a printed column; may change the text.
    std::function<void(int32_t lLinesPrinted, QString& strPrint, int32_t lColNumber, int32_t lRowNumber,
                       const IPrintableList& List)>
        CheckPrintCell;

    // Prints the list on the surface (which must live through the call). True
    // when every item was handled and the document ended; false when pList is
    // null (nothing touched) or a step failed (GetLastError says why).
    bool PrintListView(IPrintSurface& Surface, const IPrintableList* pList, const QString& strCaption,
                       bool bSelectedOnly);
    // A new page; while a list prints, its header row at the top.
    bool NewPage();
    QString GetLastError() const { return m_strLastError; }

    // The longest start of the text that fits the width in the surface's
    // current font; a cut text ends in "..." (counted in the width).
    static QString FitText(const IPrintSurface& Surface, const QString& strText, double dWidth);

    static constexpr int32_t MaxColumns = 99;

private:
    bool PrintColumnHeaders();
    bool Fail(const QString& strDescription);

    IPrintSurface* m_pSurface = nullptr;
    const IPrintableList* m_pList = nullptr;
    int32_t m_lMargin = 0;
    int32_t m_lTextLeft = 0;
    int32_t m_lRightEdge = 0;
    std::array<int32_t, MaxColumns + 2> m_ColumnPositions{};
    std::array<int32_t, MaxColumns + 2> m_ColumnWidths{};
    int32_t m_lTotalWidth = 0;
    double m_dScale = 0;
    int32_t m_lHeaderTop = 0;
    int m_iSavedScaleMode = 0;
    QString m_strLastError;
};

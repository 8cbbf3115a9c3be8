// List printing against the recording surface: layout, events, selection,
// page breaks, failures; and one list printed to a PDF file and read back as
// text.
#include "common/printing/PrintList.h"
#include "common/printing/QPrinterSurface.h"
#include "common/printing/RecordingPrintSurface.h"
#include "common/printing/cPrinting.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds three columns of widths 1000, 2000 and 1000. Each cell holds its text and an optional
// bold flag (a2 and b1 are bold), and each item ends with its selected flag, so only row b is
// selected.
PrintList ThreeColumns()
{
    PrintList list;
    list.Columns = {{QStringLiteral("Name"), 1000}, {QStringLiteral("Size"), 2000}, {QStringLiteral("Note"), 1000}};
    list.Items = {
        {{{QStringLiteral("a1")}, {QStringLiteral("a2"), true}, {QStringLiteral("a3")}}, false},
        {{{QStringLiteral("b1"), true}, {QStringLiteral("b2")}, {QStringLiteral("b3")}}, true},
        {{{QStringLiteral("c1")}, {QStringLiteral("c2")}, {QStringLiteral("c3")}}, false},
    };
    return list;
}

// Collects each progress event as 'progress <lines> <percent>%' so a case can compare the whole
// sequence.
struct Recorder
{
    QStringList Events;
    void Attach(cPrinting& printing)
    {
        printing.PrintProgress = [this](int32_t lLines, int32_t lPercent, const IPrintableList&) {
            Events << QStringLiteral("progress %1 %2%").arg(lLines).arg(lPercent);
        };
    }
};

TEST(ListPrinting, LayoutOfTitleHeaderAndRows)
{
    RecordingPrintSurface surface; // 15 twips a pixel, 11000 twips wide
    PrintList list = ThreeColumns();
    cPrinting printing;
    ASSERT_TRUE(printing.PrintListView(surface, &list, QStringLiteral("Title"), false))
        << printing.GetLastError().toStdString();
    // Margin 300, text left 450, right edge 10700; total width 4180, so each
    // column's advance is (10700 - 450) / 4180 of its width and spacing.
    const QStringList expectedStart = {
        QStringLiteral("print 450,150 bu14 'Title' end"), QStringLiteral("print 450,1180 b12 'Name'"),
        QStringLiteral("print 3049,1180 b12 'Size'"),     QStringLiteral("print 8100,1180 b12 'Note'"),
        QStringLiteral("print 10699,1180 b12 '' end"),    QStringLiteral("line 300,1480-10700,1480 w10"),
        QStringLiteral("print 450,1480 12 'a1'"),         QStringLiteral("print 3049,1480 b12 'a2'"),
        QStringLiteral("print 8100,1480 12 'a3'"),
    };
    // The widths sum to 4000, so the extra 180 is 60 of spacing per column. Name then advances
    // 1060 × 10250 / 4180 ≈ 2599, from 450 to 3049, and Size advances 2060 × 10250 / 4180 ≈ 5051,
    // to 8100. The header row sits at 1180, and its line and the first data row at 1480, one
    // 300-twip row lower.
    ASSERT_GE(surface.Calls.size(), expectedStart.size());
    EXPECT_EQ(surface.Calls.mid(0, expectedStart.size()), expectedStart);
    // A finished list ends the document with enddoc, not abort.
    EXPECT_EQ(surface.Calls.last(), QStringLiteral("enddoc"));
    EXPECT_EQ(surface.ScaleMode(), 3) << "scale mode restored";
    EXPECT_TRUE(printing.GetLastError().isEmpty());
}

// One row case: whether only selected items print, how the list or the callbacks are changed, then
// the expected row texts, progress events and result.
struct RowCase
{
    const char* name;
    bool selectedOnly;
    std::function<void(PrintList&, cPrinting&)> setUp;
    QStringList texts;  // printed texts after the header row's line end
    QStringList events; // progress events
    bool result;
};

TEST(ListPrinting, RowsAndEvents)
{
    const RowCase cases[] = {
        {"every item",
         false,
         [](PrintList&, cPrinting&) {},
         {"a1", "a2", "a3", "", "b1", "b2", "b3", "", "c1", "c2", "c3", ""},
         {"progress 0 0%", "progress 1 33%", "progress 2 67%", "progress 3 100%"},
         true},
        {"selected only",
         true,
         [](PrintList&, cPrinting&) {},
         {"b1", "b2", "b3", ""},
         {"progress 0 0%", "progress 1 100%"},
         true},
        {"selected only with nothing selected: title and header only",
         true,
         [](PrintList& list, cPrinting&) { list.Items[1].Selected = false; },
         {},
         {"progress 0 100%"},
         true},
        {"a skipped row does not count",
         false,
         [](PrintList&, cPrinting& p) {
             // Rows are numbered from 1, so row 1 is the 'a' row; a skipped row prints nothing and
             // adds no progress line.
             p.CheckPrintRow = [](int32_t, bool& bPrintIt, int32_t lRow, const IPrintableList&) {
                 if (lRow == 1)
                     bPrintIt = false;
             };
         },
         {"b1", "b2", "b3", "", "c1", "c2", "c3", ""},
         {"progress 0 0%", "progress 1 33%", "progress 2 100%"},
         true},
        {"the owner changes a cell",
         false,
         [](PrintList& list, cPrinting& p) {
             list.Items.resize(1);
             // Columns are numbered from 1 as well, so column 2 of row 1 is a2.
             p.CheckPrintCell = [](int32_t, QString& strText, int32_t lCol, int32_t lRow, const IPrintableList&) {
                 if (lCol == 2)
                     strText = QStringLiteral("changed %1").arg(lRow);
             };
         },
         {"a1", "changed 1", "a3", ""},
         {"progress 0 0%", "progress 1 100%"},
         true},
        {"blank cells print nothing, line breaks become blanks, missing sub-items are empty",
         false,
         [](PrintList& list, cPrinting&) {
             // One item of two cells. The blank-only first cell prints nothing, and CR and LF each
             // become a blank in 'x  y'. The third column, which has no cell, prints nothing
             // before the line end.
             list.Items = {{{{QStringLiteral("   ")}, {QStringLiteral("x\r\ny")}}, false}};
         },
         {"x  y", ""},
         {"progress 0 0%", "progress 1 100%"},
         true},
        {"a column the owner sets to 0 is left out",
         false,
         [](PrintList& list, cPrinting& p) {
             list.Items.resize(1);
             // A width set to 0 drops the Size column, so a2 is not printed.
             p.CheckColWidth = [](int32_t& lWidth, int32_t lCol, const IPrintableList&) {
                 if (lCol == 2)
                     lWidth = 0;
             };
         },
         {"a1", "a3", ""},
         {"progress 0 0%", "progress 1 100%"},
         true},
        {"a text wider than its column is cut",
         false,
         [](PrintList& list, cPrinting&) {
             // 2452 / 120 leaves room for 20 characters, so the 40 are cut to 17 plus the three
             // dots.
             list.Items = {{{{QString(40, QLatin1Char('w'))}}, false}};
         },
         // Column 1 is 2452 twips wide at 120 twips a character: 17 fit with "...".
         {QString(17, QLatin1Char('w')) + QStringLiteral("..."), ""},
         {"progress 0 0%", "progress 1 100%"},
         true},
    };
    // Each case starts from a new surface, list and printer object, so no callback or output
    // carries over.
    for (const RowCase& c : cases) {
        RecordingPrintSurface surface;
        PrintList list = ThreeColumns();
        cPrinting printing;
        Recorder recorder;
        recorder.Attach(printing);
        c.setUp(list, printing);
        EXPECT_EQ(printing.PrintListView(surface, &list, QStringLiteral("T"), c.selectedOnly), c.result) << c.name;
        const QStringList texts = surface.PrintedTexts();
        // Title, then the header texts and the header row's line end.
        const int iHeaderEnd = int(texts.indexOf(QString(), 1));
        EXPECT_EQ(texts.mid(iHeaderEnd + 1), c.texts) << c.name;
        // With all three rows printed, 1 of 3 and 2 of 3 appear as 33% and 67%.
        EXPECT_EQ(recorder.Events, c.events) << c.name;
    }
}

TEST(ListPrinting, FullPageStartsANewPageWithTheHeaderRow)
{
    RecordingPrintSurface surface(11000, 2600); // room for the title, the header and two rows
    PrintList list = ThreeColumns();
    cPrinting printing;
    ASSERT_TRUE(printing.PrintListView(surface, &list, QStringLiteral("Title"), false));
    // indexOf gives -1 when no page break was issued, and the check below rejects that.
    const int iNewPage = int(surface.Calls.indexOf(QStringLiteral("newpage")));
    ASSERT_GT(iNewPage, 0);
    // The new page starts with the header row at the top, without the title.
    EXPECT_EQ(surface.Calls.at(iNewPage + 1), QStringLiteral("print 450,0 b12 'Name'"));
    EXPECT_EQ(surface.Calls.at(iNewPage + 4), QStringLiteral("print 10699,0 b12 '' end"));
    EXPECT_EQ(surface.Calls.at(iNewPage + 5), QStringLiteral("line 300,300-10700,300 w10"));
    // The title is printed once, on the first page only.
    EXPECT_EQ(surface.Calls.count(QStringLiteral("print 450,150 bu14 'Title' end")), 1);
    // Name is printed once per page: once on the first page and once after each page break.
    EXPECT_EQ(surface.PrintedTexts().count(QStringLiteral("Name")), surface.Calls.count(QStringLiteral("newpage")) + 1);
}

// A failure case: how the list, callbacks or surface are broken, and the exact text GetLastError
// must then give.
struct FailCase
{
    const char* name;
    std::function<void(PrintList&, cPrinting&, RecordingPrintSurface&)> setUp;
    const char* error;
};

TEST(ListPrinting, FailuresGiveUpTheDocument)
{
    const FailCase cases[] = {
        {"every width 0",
         [](PrintList&, cPrinting& p, RecordingPrintSurface&) {
             // Every width set to 0 leaves a total width of zero to divide by.
             p.CheckColWidth = [](int32_t& lWidth, int32_t, const IPrintableList&) { lWidth = 0; };
         },
         "Division by zero"},
        {"100 columns",
         [](PrintList& list, cPrinting&, RecordingPrintSurface&) {
             // 100 columns are more than the printer accepts, so it fails with an index error.
             list.Columns.assign(100, {QStringLiteral("c"), 100});
         },
         "Index out of range"},
        {"widths that overflow 32 bits",
         [](PrintList& list, cPrinting&, RecordingPrintSurface&) {
             // Each width fits in 32 bits, but their sum of 4.0e9 passes 2147483647.
             list.Columns = {{QStringLiteral("a"), 2.0e9}, {QStringLiteral("b"), 2.0e9}};
         },
         "Overflow"},
        {"the printer fails on a row", [](PrintList&, cPrinting&, RecordingPrintSurface& s) { s.FailPrintAt = 8; },
         "The printer stopped"},
    };
    for (const FailCase& c : cases) {
        RecordingPrintSurface surface;
        PrintList list = ThreeColumns();
        cPrinting printing;
        c.setUp(list, printing, surface);
        EXPECT_FALSE(printing.PrintListView(surface, &list, QStringLiteral("T"), false)) << c.name;
        EXPECT_EQ(printing.GetLastError(), QString::fromUtf8(c.error)) << c.name;
        // Every failure abandons the document: the last call is abort and enddoc never comes. The
        // scale mode is still 3, as after a success.
        EXPECT_EQ(surface.Calls.last(), QStringLiteral("abort")) << c.name;
        EXPECT_FALSE(surface.Calls.contains(QStringLiteral("enddoc"))) << c.name;
        EXPECT_EQ(surface.ScaleMode(), 3) << c.name;
    }

    // A null list touches nothing and keeps the last error.
    RecordingPrintSurface surface;
    cPrinting printing;
    PrintList list = ThreeColumns();
    // With no columns, this first call fails with the same error as all widths 0 and leaves it as
    // the last error.
    list.Columns.clear();
    EXPECT_FALSE(printing.PrintListView(surface, &list, QStringLiteral("T"), false));
    // Cleared so the check below sees only the calls made for the null list.
    surface.Calls.clear();
    EXPECT_FALSE(printing.PrintListView(surface, nullptr, QStringLiteral("T"), false));
    EXPECT_TRUE(surface.Calls.isEmpty());
    // The null list left the previous error in place.
    EXPECT_EQ(printing.GetLastError(), QStringLiteral("Division by zero"));
}

TEST(ListPrinting, MoreRowsThanSixteenBitsHold)
{
    // A very tall page, 1.0e9 twips, at the usual width.
    RecordingPrintSurface surface(11000, 1.0e9);
    PrintList list;
    list.Columns = {{QStringLiteral("n"), 500}};
    // 40000 rows are more than a signed 16-bit count holds (32767), so row numbers and line counts
    // must run past that.
    list.Items.resize(40000);
    for (size_t i = 0; i < list.Items.size(); ++i)
        list.Items[i].Cells = {{QString::number(i + 1)}};
    cPrinting printing;
    int32_t lLastRow = 0;
    int32_t lFinalLines = 0;
    // Keeps the last row number passed; since rows are numbered from 1, it must reach 40000.
    printing.CheckPrintRow = [&](int32_t, bool&, int32_t lRow, const IPrintableList&) { lLastRow = lRow; };
    // Records the line count reported with 100%, the final event.
    printing.PrintProgress = [&](int32_t lLines, int32_t lPercent, const IPrintableList&) {
        if (lPercent == 100)
            lFinalLines = lLines;
    };
    ASSERT_TRUE(printing.PrintListView(surface, &list, QStringLiteral("Many"), false))
        << printing.GetLastError().toStdString();
    EXPECT_EQ(lLastRow, 40000);
    EXPECT_EQ(lFinalLines, 40000);
    EXPECT_TRUE(surface.PrintedTexts().contains(QStringLiteral("40000")));
}

// -layout keeps each row's cells on one text line, so the header regex below can match, and '-'
// sends the text to standard output. A run that has not finished in 30 seconds gives an empty
// text.
QString PdfText(const QString& strPdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), strPdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ListPrintingToPdf, PrintedAndReadBackAsText)
{
    // The test is skipped rather than failed where the converter is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is missing (scripts/setup installs poppler-utils)";
    QTemporaryDir dir;
    const QString strPdf = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(strPdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Prints through the Qt printer surface onto an A4 PDF instead of the recording surface.
    QPrinterSurface surface(&printer);

    PrintList list;
    list.Columns = {
        {QStringLiteral("Split"), 2000}, {QStringLiteral("Address"), 2000}, {QStringLiteral("Breaks"), 1000}};
    for (int i = 1; i <= 120; ++i)
        list.Items.push_back(
            {{{QStringLiteral("Split%1").arg(i)}, {QStringLiteral("127.0.0.%1").arg(i)}, {QString::number(i * 3)}},
             false});
    cPrinting printing;
    ASSERT_TRUE(printing.PrintListView(surface, &list, QStringLiteral("Connected Splits"), false))
        << printing.GetLastError().toStdString();

    const QString strText = PdfText(strPdf);
    EXPECT_NE(strText.indexOf(QStringLiteral("Connected Splits")), -1) << strText.left(400).toStdString();
    // The trailing blank keeps Split10 through Split120 from matching Split1.
    EXPECT_NE(strText.indexOf(QStringLiteral("Split1 ")), -1);
    EXPECT_NE(strText.indexOf(QStringLiteral("127.0.0.120")), -1);
    EXPECT_NE(strText.indexOf(QStringLiteral("360")), -1);
    // 120 rows do not fit one page: every page begins with the header row.
    const int iPages = int(strText.count(QChar(0x0C)));
    EXPECT_GE(iPages, 2);
    // The regex allows any spacing between the column names and must match once per page.
    EXPECT_EQ(strText.count(QRegularExpression(QStringLiteral("Split\\s+Address\\s+Breaks"))), iPages);
    EXPECT_EQ(strText.count(QStringLiteral("Connected Splits")), 1);
}

TEST(ListPrintingToPdf, UnwritableFileFailsAndIsGivenUp)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A folder that does not exist, so the PDF cannot be written.
    printer.setOutputFileName(QStringLiteral("/nonexistent-folder/x/list.pdf"));
    QPrinterSurface surface(&printer);
    PrintList list = ThreeColumns();
    cPrinting printing;
    EXPECT_FALSE(printing.PrintListView(surface, &list, QStringLiteral("T"), false));
    EXPECT_NE(printing.GetLastError().indexOf(QStringLiteral("could not be written")), -1)
        << printing.GetLastError().toStdString();
}

} // namespace

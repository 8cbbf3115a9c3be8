// The print preview window: captions, files and texts, refresh, save by
// extension (and a failed save reported), printing the whole text or the
// selection to a PDF file, and a failed print reported.
#include "common/printing/RtfReader.h"
#include "common/printing/frmPrintPreview.h"

#include "common/testsupport/ScriptedPrompter.h"

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PrintPreview : public ::testing::Test
{
protected:
    // Each test starts with no recorded prompts and with default hooks that report one printer, so
    // the Print button is enabled whatever printers the machine has.
    void SetUp() override
    {
        TestPrompter().Reset();
        frmPrintPreview::ResetHooks();
        frmPrintPreview::CurrentHooks().PrinterCount = []() { return 1; };
    }
    // Puts the default hooks back so no test's replacements reach another.
    void TearDown() override { frmPrintPreview::ResetHooks(); }

    // Writes into the test's temporary folder, replacing any earlier contents under the same name,
    // and returns the full path.
    QString Write(const QString& strName, const QByteArray& baBytes)
    {
        const QString strPath = m_Dir.filePath(strName);
        QFile file(strPath);
        file.open(QIODevice::WriteOnly);
        file.write(baBytes);
        return strPath;
    }
    QByteArray Read(const QString& strPath)
    {
        QFile file(strPath);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Prints to a PDF file, as if the user chose print (bSelection: the selection).
    void PrintToPdf(const QString& strPdf, bool bChooseSelection, bool* pbOffered = nullptr)
    {
        // The hook captures pbOffered by value, so the flag it points to must outlive the print
        // call. It records the preselected choice, sends the printer to the PDF file and answers
        // bChooseSelection as the user's choice.
        frmPrintPreview::CurrentHooks().PrintDialog = [=](QPrinter& printer, bool& bSelection, QWidget*) {
            if (pbOffered)
                *pbOffered = bSelection;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(strPdf);
            bSelection = bChooseSelection;
            return true;
        };
    }

    QTemporaryDir m_Dir;
};

QString PdfText(const QString& strPdf)
{
    QProcess process;
    // No -layout here, since these checks look only for whole lines; '-' writes to standard
    // output.
    process.start(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PrintPreview, CaptionsAndContents)
{
    // Prepares a small rich-text file with a bold run, a file whose braces are not rich text, and
    // an empty file.
    const QString strRtf = Write(QStringLiteral("updates.rtf"), R"({\rtf1 Version {\b 3.6}\par Fixed})");
    const QString strTxt = Write(QStringLiteral("notes.txt"), "plain {\\b not rich}\n");
    const QString strEmpty = Write(QStringLiteral("empty.txt"), "");
    // Each case says how the window shows something, then the expected caption, plain text and
    // Refresh state.
    struct Case
    {
        const char* name;
        std::function<void(frmPrintPreview&)> show;
        QString caption;
        QString text;
        bool refresh;
    };
    const Case cases[] = {
        {"text, empty caption", [](frmPrintPreview& w) { w.DisplayText(QStringLiteral("hello"), QString(), 0, false); },
         QStringLiteral("Print Preview"), QStringLiteral("hello"), false},
        {"text with a caption",
         [](frmPrintPreview& w) { w.DisplayText(QStringLiteral("a\nb"), QStringLiteral("History"), 0, false); },
         QStringLiteral("History"), QStringLiteral("a\nb"), false},
        {"rich-text file, empty caption", [&](frmPrintPreview& w) { w.DisplayFile(strRtf, QString(), 0, false); },
         QStringLiteral("Print Preview - ") + strRtf, QStringLiteral("Version 3.6\nFixed"), true},
        {"plain-text file stays plain",
         [&](frmPrintPreview& w) { w.DisplayFile(strTxt, QStringLiteral("N"), 0, false); }, QStringLiteral("N"),
         QStringLiteral("plain {\\b not rich}\n"), true},
        {"empty file shows an empty window", [&](frmPrintPreview& w) { w.DisplayFile(strEmpty, QString(), 0, false); },
         QStringLiteral("Print Preview - ") + strEmpty, QString(), true},
    };
    // Every case, the empty file included, ends with the window visible, the cursor at position 0
    // and nothing selected.
    for (const Case& c : cases) {
        frmPrintPreview window;
        c.show(window);
        EXPECT_TRUE(window.isVisible()) << c.name;
        EXPECT_EQ(window.windowTitle(), c.caption) << c.name;
        EXPECT_EQ(window.TextBox()->toPlainText(), c.text) << c.name;
        // Refresh is on for every file display, the empty file included, and off for both texts.
        EXPECT_EQ(window.RefreshButton()->isEnabled(), c.refresh) << c.name;
        EXPECT_FALSE(window.TextBox()->textCursor().hasSelection()) << c.name;
        EXPECT_EQ(window.TextBox()->textCursor().position(), 0) << c.name;
    }

    frmPrintPreview window;
    window.DisplayFile(strRtf, QString(), 0, false);
    // Looks for the bold run among the first block's fragments: a fragment reading 3.6 with a
    // weight above normal.
    const QTextBlock first = window.TextBox()->document()->begin();
    bool bBold = false;
    for (auto it = first.begin(); !it.atEnd(); ++it)
        bBold = bBold ||
            (it.fragment().text() == QStringLiteral("3.6") && it.fragment().charFormat().fontWeight() > QFont::Normal);
    EXPECT_TRUE(bBold) << "rich text keeps its formatting";
}

TEST_F(PrintPreview, MissingFileShowsNothing)
{
    frmPrintPreview window;
    // A missing file returns before the window is shown.
    window.DisplayFile(m_Dir.filePath(QStringLiteral("missing.rtf")), QString(), 0, false);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PrintPreview, RefreshReloadsTheFileAndClosingForgetsIt)
{
    const QString strFile = Write(QStringLiteral("a.txt"), "first");
    frmPrintPreview window;
    window.DisplayFile(strFile, QString(), 0, false);
    // The file is rewritten after the display, and triggering Refresh reads it again.
    Write(QStringLiteral("a.txt"), "second");
    window.RefreshButton()->trigger();
    EXPECT_EQ(window.TextBox()->toPlainText(), QStringLiteral("second"));
    // close runs closeEvent, which clears the file, the text and Refresh.
    window.close();
    EXPECT_TRUE(window.DisplayedFile().isEmpty());
    EXPECT_TRUE(window.TextBox()->toPlainText().isEmpty());
    EXPECT_FALSE(window.RefreshButton()->isEnabled());
}

TEST_F(PrintPreview, ModalDisplayReturnsAfterClosing)
{
    frmPrintPreview window;
    // Fires after 50 ms inside the modal loop that DisplayText enters with lModal 1. It checks the
    // window and accepts it, which lets DisplayText return.
    QTimer::singleShot(50, &window, [&window]() {
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.TextBox()->toPlainText(), QStringLiteral("modal"));
        window.accept();
    });
    window.DisplayText(QStringLiteral("modal"), QString(), 1, false);
    // accept went through done, so the text is already cleared.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.TextBox()->toPlainText().isEmpty());
}

TEST_F(PrintPreview, FloatingOnlyWhileOpen)
{
    frmPrintPreview window;
    window.DisplayText(QStringLiteral("x"), QString(), 0, true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Closing drops the stay-on-top flag, and the non-floating display that follows does not set
    // it again.
    window.close();
    window.DisplayText(QStringLiteral("x"), QString(), 0, false);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(PrintPreview, PrintButtonNeedsAPrinter)
{
    // Set before construction, since the constructor is where the printer count is read.
    frmPrintPreview::CurrentHooks().PrinterCount = []() { return 0; };
    frmPrintPreview window;
    EXPECT_FALSE(window.PrintButton()->isEnabled());
}

TEST_F(PrintPreview, SaveByExtension)
{
    const QString strSource = Write(QStringLiteral("source.rtf"), R"({\rtf1 Hello {\b bold} world})");
    struct Case
    {
        const char* name;
        const char* file;
        bool rich;
    };
    // 'OUT.RTF' checks that the extension is matched regardless of case; a name without an
    // extension falls back to plain text.
    const Case cases[] = {
        {"rtf in capitals writes rich text", "OUT.RTF", true},
        {"txt writes plain text", "out.txt", false},
        {"no extension writes plain text", "out", false},
    };
    for (const Case& c : cases) {
        const QString strTarget = m_Dir.filePath(QString::fromUtf8(c.file));
        QString strProposed;
        // Captures the proposed name and answers with the target, as if the user had chosen it.
        frmPrintPreview::CurrentHooks().SaveDialog = [&](const QString& strName, QWidget*) {
            strProposed = strName;
            return strTarget;
        };
        frmPrintPreview window;
        window.DisplayFile(strSource, QString(), 0, false);
        EXPECT_TRUE(window.SavePreviewContents()) << c.name;
        // Only the source's file name, without its folder, is proposed.
        EXPECT_EQ(strProposed, QStringLiteral("source.rtf")) << c.name;
        const QByteArray baSaved = Read(strTarget);
        // The saved bytes read as rich text only for .rtf; either way the plain text is 'Hello
        // bold world'.
        EXPECT_EQ(RtfReader::LooksLikeRtf(baSaved), c.rich) << c.name;
        QTextDocument document;
        if (c.rich)
            RtfReader::Read(baSaved, &document);
        else
            document.setPlainText(QString::fromUtf8(baSaved));
        EXPECT_EQ(document.toPlainText(), QStringLiteral("Hello bold world")) << c.name;
    }
}

TEST_F(PrintPreview, FailedSaveIsReportedAndCancelDoesNothing)
{
    frmPrintPreview window;
    window.DisplayText(QStringLiteral("text"), QString(), 0, false);
    QString strProposed = QStringLiteral("unset");
    frmPrintPreview::CurrentHooks().SaveDialog = [&](const QString& strName, QWidget*) {
        strProposed = strName;
        // An empty answer counts as a cancel.
        return QString();
    };
    // A cancel returns true and shows no message.
    EXPECT_TRUE(window.SavePreviewContents());
    EXPECT_TRUE(strProposed.isEmpty()) << "a text display proposes no name";
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());

    frmPrintPreview::CurrentHooks().SaveDialog = [](const QString&, QWidget*) {
        // A path in a folder that does not exist, so the save fails.
        return QStringLiteral("/nonexistent-folder/out.txt");
    };
    EXPECT_FALSE(window.SavePreviewContents());
    // Exactly one message appears, and it names the path.
    ASSERT_EQ(TestPrompter().MessageTexts().size(), 1);
    EXPECT_NE(TestPrompter().MessageTexts().first().indexOf(QStringLiteral("/nonexistent-folder/out.txt")), -1);
}

TEST_F(PrintPreview, PrintsWholeTextOrSelectionToPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is missing (scripts/setup installs poppler-utils)";
    frmPrintPreview window;
    window.DisplayText(QStringLiteral("Alpha line\nBravo line\nCharlie line"), QString(), 0, false);

    const QString strWhole = m_Dir.filePath(QStringLiteral("whole.pdf"));
    // Starts true so that the check proves the hook set it to false.
    bool bOffered = true;
    PrintToPdf(strWhole, false, &bOffered);
    ASSERT_TRUE(window.PrintPreviewContents());
    EXPECT_FALSE(bOffered) << "nothing selected: the selection choice is not preselected";
    const QString strWholeText = PdfText(strWhole);
    EXPECT_NE(strWholeText.indexOf(QStringLiteral("Alpha line")), -1) << strWholeText.toStdString();
    EXPECT_NE(strWholeText.indexOf(QStringLiteral("Charlie line")), -1);

    // Select "Bravo line" and print the selection.
    QTextCursor cursor = window.TextBox()->document()->find(QStringLiteral("Bravo line"));
    // Selecting through the view's cursor is what PrintPreviewContents reads as a selection.
    window.TextBox()->setTextCursor(cursor);
    const QString strSelection = m_Dir.filePath(QStringLiteral("selection.pdf"));
    PrintToPdf(strSelection, true, &bOffered);
    ASSERT_TRUE(window.PrintPreviewContents());
    EXPECT_TRUE(bOffered) << "text selected: the selection choice is preselected";
    const QString strSelText = PdfText(strSelection);
    EXPECT_NE(strSelText.indexOf(QStringLiteral("Bravo line")), -1) << strSelText.toStdString();
    // The selection's PDF leaves out the other lines.
    EXPECT_EQ(strSelText.indexOf(QStringLiteral("Alpha")), -1);

    // With text selected, choosing everything prints the whole contents.
    window.TextBox()->setTextCursor(window.TextBox()->document()->find(QStringLiteral("Bravo line")));
    const QString strAll = m_Dir.filePath(QStringLiteral("all.pdf"));
    // No pbOffered is passed, since only the choice matters here.
    PrintToPdf(strAll, false);
    ASSERT_TRUE(window.PrintPreviewContents());
    EXPECT_NE(PdfText(strAll).indexOf(QStringLiteral("Alpha line")), -1);
    // Printing everything moved the cursor to the start, which dropped the selection.
    EXPECT_FALSE(window.TextBox()->textCursor().hasSelection());
}

TEST_F(PrintPreview, FailedPrintIsReported)
{
    frmPrintPreview window;
    window.DisplayText(QStringLiteral("text"), QString(), 0, false);
    // The PDF cannot be written into a missing folder, so the printer ends in an error state.
    PrintToPdf(QStringLiteral("/nonexistent-folder/out.pdf"), false);
    EXPECT_FALSE(window.PrintPreviewContents());
    ASSERT_EQ(TestPrompter().MessageTexts().size(), 1);
    EXPECT_NE(TestPrompter().MessageTexts().first().indexOf(QStringLiteral("while printing.")), -1)
        << TestPrompter().MessageTexts().first().toStdString();
    // A failed print leaves the window open.
    EXPECT_TRUE(window.isVisible());

    // A dialog that always cancels.
    frmPrintPreview::CurrentHooks().PrintDialog = [](QPrinter&, bool&, QWidget*) { return false; };
    TestPrompter().Reset();
    EXPECT_TRUE(window.PrintPreviewContents());
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty()) << "cancelling says nothing";
}

} // namespace

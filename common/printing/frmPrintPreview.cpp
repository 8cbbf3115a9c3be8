/*
 * Builds a fixed-size, read-only text preview dialog whose toolbar saves, reloads and prints what
 * it shows, with an OK button that closes it. DisplayText and DisplayFile set the caption and
 * floating flag through Prepare and fill the text box, then show the window through ShowAs.
 * DisplayFile also records the path in m_strFile and loads it through LoadPreviewFile. Printing,
 * saving and the printer count go through the process-wide Hooks from CurrentHooks, so the dialogs
 * can be replaced. Closing, accepting or rejecting runs Unload, which forgets the file, empties
 * the text and drops the stay-on-top flag, so each display starts clean.
 */
#include "common/printing/frmPrintPreview.h"

#include "common/ProblemReport.h"
#include "common/helpers/TextCodec.h"
#include "common/printing/RtfReader.h"
#include "common/printing/RtfWriter.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Design sizes in twips / 15.
constexpr int kClientWidth = 621;  // 9315
constexpr int kClientHeight = 367; // 5505

// Falls back to a drawn 16 by 16 printer, the toolbar's icon size, when the theme has no print
// icon.
QIcon PrinterIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-print"));
    if (!themed.isNull())
        return themed;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5); // paper in
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(1, 6, 13, 6); // body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5); // paper out
    return QIcon(pixmap);
}

// Builds the hooks that show Qt's own dialogs; the printer count is read from the installed
// printers.
frmPrintPreview::Hooks DefaultHooks()
{
    frmPrintPreview::Hooks hooks;
    hooks.PrinterCount = []() { return int(QPrinterInfo::availablePrinters().size()); };
    // Page ranges and printing to a file are never offered. The selection choice is offered and
    // preselected only when bSelection comes in true. On accept, bSelection is rewritten from the
    // range the user left set.
    hooks.PrintDialog = [](QPrinter& printer, bool& bSelection, QWidget* pOwner) {
        QPrintDialog dialog(&printer, pOwner);
        dialog.setWindowTitle(QStringLiteral("Print Document"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, bSelection);
        if (bSelection)
            printer.setPrintRange(QPrinter::Selection);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        bSelection = printer.printRange() == QPrinter::Selection;
        return true;
    };
    // With DontConfirmOverwrite, choosing an existing file asks nothing, and the save then
    // replaces it.
    hooks.SaveDialog = [](const QString& strProposed, QWidget* pOwner) {
        return QFileDialog::getSaveFileName(
            pOwner, QStringLiteral("Select File to Save to"), strProposed,
            QStringLiteral("Rich Text Files (*.rtf);;Text files (*.txt);;All Files (*)"), nullptr,
            QFileDialog::DontConfirmOverwrite);
    };
    return hooks;
}

} // namespace

// A function-local static, built from the defaults on first use and shared by every window;
// changes made through the returned reference hold until ResetHooks.
frmPrintPreview::Hooks& frmPrintPreview::CurrentHooks()
{
    static Hooks hooks = DefaultHooks();
    return hooks;
}

void frmPrintPreview::ResetHooks()
{
    CurrentHooks() = DefaultHooks();
}

frmPrintPreview::frmPrintPreview(QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    // Title and close button only, with a fixed size, so the hand-placed geometries below keep
    // their layout.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);

    m_pToolbar = new QToolBar(this);
    m_pToolbar->setObjectName(QStringLiteral("toolButtons"));
    m_pToolbar->setIconSize(QSize(16, 16));
    m_pToolbar->setGeometry(0, 0, 540, 24);
    m_pToolbar->addSeparator();
    m_pSave = m_pToolbar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
    m_pSave->setObjectName(QStringLiteral("save"));
    m_pSave->setToolTip(QStringLiteral("Save this information"));
    m_pToolbar->addSeparator();
    m_pRefresh = m_pToolbar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Refresh"));
    m_pRefresh->setObjectName(QStringLiteral("refresh"));
    m_pRefresh->setToolTip(QStringLiteral("Refresh this Information"));
    // Refresh stays off until a file is displayed, since a plain text has nothing to reload.
    m_pRefresh->setEnabled(false);
    m_pToolbar->addSeparator();
    m_pPrint = m_pToolbar->addAction(PrinterIcon(), QStringLiteral("Print"));
    m_pPrint->setObjectName(QStringLiteral("print"));
    m_pPrint->setToolTip(QStringLiteral("Print this information"));
    connect(m_pSave, &QAction::triggered, this, [this]() { SavePreviewContents(); });
    connect(m_pRefresh, &QAction::triggered, this, &frmPrintPreview::LoadPreviewFile);
    connect(m_pPrint, &QAction::triggered, this, [this]() { PrintPreviewContents(); });

    m_pOK = new QPushButton(QStringLiteral("OK"), this);
    m_pOK->setObjectName(QStringLiteral("cmdOK"));
    m_pOK->setGeometry(552, 4, 65, 21);
    m_pOK->setDefault(true);
    m_pOK->setAutoDefault(true);
    // OK closes through accept, which reaches done and so Unload.
    connect(m_pOK, &QPushButton::clicked, this, &QDialog::accept);

    m_pText = new QTextEdit(this);
    m_pText->setObjectName(QStringLiteral("rtfFile"));
    m_pText->setGeometry(4, 28, 613, 336);
    m_pText->setReadOnly(true);
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    // Plain text shows in this default font; LoadPreviewFile puts it back after reading a file.
    m_pText->document()->setDefaultFont(font);
    m_pText->setLineWrapMode(QTextEdit::WidgetWidth);
    m_pText->setTabStopDistance(48); // half an inch, the rich-text default

    // One third of the way down the screen, centred across it.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        // Centred across and a third of the way down: on a 1920 by 1080 screen at the origin, x =
        // (1920 - 621) / 2 = 649 and y = (1080 - 367) / 3 = 237.
        const QRect screen = pScreen->availableGeometry();
        move(screen.left() + (screen.width() - width()) / 2, screen.top() + (screen.height() - height()) / 3);
    }
    const Hooks& hooks = CurrentHooks();
    // The printer count is asked only here, so a hook changed after construction does not affect
    // this window's Print button; a missing hook counts as no printer.
    m_pPrint->setEnabled(hooks.PrinterCount && hooks.PrinterCount() > 0);
}

frmPrintPreview::~frmPrintPreview() = default;

void frmPrintPreview::Prepare(const QString& strCaption, bool bFloating)
{
    // The stay-on-top flag is only set here; Unload clears it when the window closes.
    if (bFloating)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowTitle(strCaption);
}

void frmPrintPreview::ShowAs(int32_t lModal)
{
    // Only 1 is modal and blocks until the window closes; any other value shows the window and
    // returns at once.
    if (lModal == 1) {
        exec();
    } else {
        show();
        raise();
    }
}

void frmPrintPreview::DisplayText(const QString& strInformation, const QString& strCaption, int32_t lModal,
                                  bool bFloating)
{
    // Forgetting the file keeps Refresh off and makes the save dialog's proposed name empty for a
    // text display.
    m_strFile.clear();
    Prepare(strCaption.isEmpty() ? QStringLiteral("Print Preview") : strCaption, bFloating);
    m_pText->clear();
    m_pText->setPlainText(strInformation);
    m_pText->moveCursor(QTextCursor::Start);
    m_pRefresh->setEnabled(false);
    ShowAs(lModal);
}

void frmPrintPreview::DisplayFile(const QString& strFilename, const QString& strCaption, int32_t lModal, bool bFloating)
{
    // Anything that is not an existing regular file, such as a missing path or a folder, returns
    // before touching the caption, text or file, and the window is not shown.
    if (!QFileInfo(strFilename).isFile())
        return;
    Prepare(strCaption.isEmpty() ? QStringLiteral("Print Preview - ") + strFilename : strCaption, bFloating);
    m_strFile = strFilename;
    LoadPreviewFile();
    ShowAs(lModal);
}

void frmPrintPreview::LoadPreviewFile()
{
    m_pText->clear();
    // Refresh is on while a file is recorded, even when its contents turn out to be empty or too
    // large.
    m_pRefresh->setEnabled(!m_strFile.isEmpty());
    const QFileInfo info(m_strFile);
    // A file above the limit shows a message instead; with the 32 MiB limit, MaxFileBytes / (1024
    // * 1024) gives 32.
    if (!m_strFile.isEmpty() && info.size() > MaxFileBytes) {
        m_pText->setPlainText(QStringLiteral("The file '%1' is larger than %2 MiB and is not shown.")
                                  .arg(m_strFile)
                                  .arg(MaxFileBytes / (1024 * 1024)));
    } else if (!m_strFile.isEmpty() && info.size() > 0) {
        QFile file(m_strFile);
        if (file.open(QIODevice::ReadOnly)) {
            // Reading at most MaxFileBytes keeps the cap even if the file grew after its size was
            // checked.
            const QByteArray baBytes = file.read(MaxFileBytes);
            QTextDocument* pDocument = m_pText->document();
            // Saved so the default font is restored after reading, whatever the reader did to the
            // document.
            const QFont font = pDocument->defaultFont();
            // Bytes the rich-text reader does not accept are shown as plain text decoded by
            // TextCodec.
            if (!RtfReader::Read(baBytes, pDocument))
                m_pText->setPlainText(TextCodec::DecodeFileText(baBytes));
            pDocument->setDefaultFont(font);
        }
    }
    // The view starts at the top of the text, whichever branch ran.
    m_pText->moveCursor(QTextCursor::Start);
}

bool frmPrintPreview::PrintPreviewContents()
{
    const Hooks& hooks = CurrentHooks();
    QPrinter printer(QPrinter::HighResolution);
    // The window title becomes the print job's document name.
    printer.setDocName(windowTitle());
    // A selection in the view makes the dialog preselect printing just the selection.
    bool bSelection = m_pText->textCursor().hasSelection();
    if (!hooks.PrintDialog || !hooks.PrintDialog(printer, bSelection, this))
        return true; // cancelled
    // Choosing to print everything moves the cursor to the start, which also drops the selection,
    // so the check below takes the whole-document branch.
    if (!bSelection)
        m_pText->moveCursor(QTextCursor::Start);

    // Printing goes through a separate document so the displayed one is not laid out again for the
    // page. The view's default font is copied so unformatted text prints in the same font.
    QTextDocument document;
    document.setDefaultFont(m_pText->document()->defaultFont());
    const QTextCursor cursor = m_pText->textCursor();
    if (cursor.hasSelection()) {
        QTextCursor(&document).insertFragment(cursor.selection());
    } else {
        // The fragment is built from the clone before pCopy frees it at the end of this branch.
        std::unique_ptr<QTextDocument> pCopy(m_pText->document()->clone());
        QTextCursor(&document).insertFragment(QTextDocumentFragment(pCopy.get()));
    }

    // QTextDocument::print gives no result: the printer's state tells.
    document.print(&printer);
    // An error or aborted state means the job failed. It is abandoned with abort and reported as
    // error number 482, and the window stays open.
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        printer.abort();
        ReportErrorNumber(QStringLiteral("while printing."), 482);
        return false;
    }
    return true;
}

bool frmPrintPreview::SavePreviewContents()
{
    const Hooks& hooks = CurrentHooks();
    // Only the file name part of the displayed file is proposed; a text display proposes an empty
    // name.
    const QString strProposed = m_strFile.isEmpty() ? QString() : QFileInfo(m_strFile).fileName();
    const QString strChosen = hooks.SaveDialog ? hooks.SaveDialog(strProposed, this) : QString();
    // An empty choice is a cancel: nothing is written or reported, and the result is true.
    if (strChosen.isEmpty())
        return true;
    // The extension alone chooses the format, case-insensitively. For example, 'OUT.RTF' gives rtf
    // and rich text, while 'out.txt' or no extension gives the plain text as UTF-8.
    const bool bRich = QFileInfo(strChosen).suffix().toLower() == QStringLiteral("rtf");
    const QByteArray baBytes = bRich ? RtfWriter::Write(*m_pText->document()) : m_pText->toPlainText().toUtf8();
    // QSaveFile replaces the target only on commit. A failed open, a short write or a failed
    // commit is reported together with the file's error text, and the result is false.
    QSaveFile file(strChosen);
    if (!file.open(QIODevice::WriteOnly) || file.write(baBytes) != baBytes.size() || !file.commit()) {
        ReportProblem(QStringLiteral("while saving to the file '%1'.").arg(strChosen), file.errorString());
        return false;
    }
    return true;
}

void frmPrintPreview::Unload()
{
    // The flag is dropped only when set, so a window that was not floating keeps its flags
    // untouched.
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
    m_strFile.clear();
    m_pText->clear();
    m_pRefresh->setEnabled(false);
}

void frmPrintPreview::closeEvent(QCloseEvent* pEvent)
{
    // Unload runs only when the close went ahead; an ignored close leaves the contents as they
    // are.
    QDialog::closeEvent(pEvent);
    if (pEvent->isAccepted())
        Unload();
}

void frmPrintPreview::done(int iResult)
{
    // accept and reject both end here, so a modal display returns with the file and text already
    // cleared.
    QDialog::done(iResult);
    Unload();
}

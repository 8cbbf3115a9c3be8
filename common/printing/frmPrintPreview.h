// The print preview window: a text, or a rich-text or plain-text file, in a
// read-only rich-text view with a toolbar to save the contents to a file,
// reload them from their file and print them (all, or the selection), and OK.
// The dialogs it asks and the printer it prints on go through Hooks, so tests
// answer them and print to a PDF file. User-interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QPrinter;
class QPushButton;
class QTextEdit;
class QToolBar;

class frmPrintPreview : public QDialog
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Installed printers; the print button is enabled only when above 0.
        std::function<int()> PrinterCount;
        // The print dialog on the printer: false when cancelled. bSelection
        // comes in as the preselected choice (text is selected) and goes out
        // as what the user chose.
        std::function<bool(QPrinter& Printer, bool& bSelection, QWidget* pOwner)> PrintDialog;
        // The save dialog, given the proposed file name: the chosen name, empty when cancelled.
        std::function<QString(const QString& strProposed, QWidget* pOwner)> SaveDialog;
    };
    // The hooks every window uses; the defaults show Qt's dialogs.
    static Hooks& CurrentHooks();
    static void ResetHooks();

    // Files larger than this are not shown (bytes).
    static constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;

    explicit frmPrintPreview(QWidget* pOwner = nullptr);
    ~frmPrintPreview() override;

    // Shows a text as plain text. Caption empty: "Print Preview". lModal 1:
    // returns after the window has closed; 0: returns at once. bFloating keeps
    // the window above all others while it is open.
    void DisplayText(const QString& strInformation, const QString& strCaption, int32_t lModal, bool bFloating);
    // Shows a file (rich text when it reads as such, else plain text); a file
    // that does not exist shows nothing. Caption empty: "Print Preview - " and
    // the file name.
    void DisplayFile(const QString& strFilename, const QString& strCaption, int32_t lModal, bool bFloating);

    // The toolbar's steps, also for tests.
    void LoadPreviewFile();
    // True when the document was printed (or the dialog cancelled: nothing to do).
    bool PrintPreviewContents();
    // True when saved, or cancelled; a failed save is reported and gives false.
    bool SavePreviewContents();

    QString DisplayedFile() const { return m_strFile; }
    QTextEdit* TextBox() const { return m_pText; }
    QAction* SaveButton() const { return m_pSave; }
    QAction* RefreshButton() const { return m_pRefresh; }
    QAction* PrintButton() const { return m_pPrint; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void done(int iResult) override;

private:
    void Prepare(const QString& strCaption, bool bFloating);
    void ShowAs(int32_t lModal);
    void Unload();

    QToolBar* m_pToolbar = nullptr;
    QAction* m_pSave = nullptr;
    QAction* m_pRefresh = nullptr;
    QAction* m_pPrint = nullptr;
    QPushButton* m_pOK = nullptr;
    QTextEdit* m_pText = nullptr;
    QString m_strFile;
};

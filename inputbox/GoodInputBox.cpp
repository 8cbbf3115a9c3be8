/*
 * Shows the input form with a prompt, a title, default text, a length limit, an optional mask
 * character and a background colour. The form is centred on the owner or the primary screen. It
 * waits for the form either modally or by polling the event loop, then reads the text from Tag and
 * the cancel state from CancelL, and deletes the form. It returns true when the box was cancelled.
 * The log records each outcome, but masked input is never written to it.
 */
#include "inputbox/GoodInputBox.h"

#include "inputbox/frmGoodInputBox.h"

#include "common/DebugLog.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QScreen>

// With the high bit set, the low byte selects a palette role. Otherwise the bytes are red, green
// and blue from low to high: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor ColourFromValue(uint32_t lColour)
{
    if (lColour & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (lColour & 0xFFu) {
        case 0x05: return pal.color(QPalette::Base);       // window background
        case 0x08: return pal.color(QPalette::Text);       // window text
        case 0x0D: return pal.color(QPalette::Highlight);  // selection
        case 0x12: return pal.color(QPalette::ButtonText); // button text
        default: return pal.color(QPalette::Button);       // button face and the rest
        }
    }
    return QColor(int(lColour & 0xFF), int((lColour >> 8) & 0xFF), int((lColour >> 16) & 0xFF));
}

bool GoodInputBox(const QString& strPrompt, const QString& strTitle, const QString& strDefault, int32_t lMaxLength,
                  QString& strResult, QWidget* pOwner, const QString& strPasswordChar, bool bModal,
                  uint32_t lBackColour, const QIcon& icon, InputBoxStyle style)
{
    // The owner may be destroyed while the box waits, so it is reached afterwards only through
    // this guard.
    const QPointer<QWidget> pOwnerGuard = pOwner;
    // Guarded: the owner may go (taking the dialog with it) while it is open.
    const QPointer<frmGoodInputBox> pForm = new frmGoodInputBox(style, pOwner);
    if (!icon.isNull())
        pForm->setWindowIcon(icon);
    else if (pOwner && !pOwner->windowIcon().isNull())
        pForm->setWindowIcon(pOwner->windowIcon());

    QPalette pal = pForm->palette();
    pal.setColor(QPalette::Window, ColourFromValue(lBackColour));
    pForm->setPalette(pal);
    pForm->setAutoFillBackground(true);
    pForm->setWindowTitle(strTitle.trimmed());
    pForm->lblCaption->setText(strPrompt.trimmed());

    // The default text goes in before the limit, so it is shown whole.
    pForm->SetTLength(QString());
    pForm->Text1->setText(strDefault);
    // A negative limit becomes 0.
    pForm->SetTLength(QString::number(std::max(0, lMaxLength)));
    pForm->Text1->show();
    const bool bMasked = !strPasswordChar.isEmpty();
    if (bMasked)
        pForm->SetPasswordChar(strPasswordChar.at(0));

    if (pOwner) {
        const QRect rcOwner = pOwner->frameGeometry();
        // The form is centred on the owner's outer frame.
        pForm->move(rcOwner.center() - QPoint(pForm->width() / 2, pForm->height() / 2));
    } else if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        pForm->move(pScreen->availableGeometry().center() - QPoint(pForm->width() / 2, pForm->height() / 2));
    }

    WriteDebug(QStringLiteral("Input box: ") + strTitle.trimmed(), dbmDetail, qdNone);
    if (bModal) {
        // With an owner only that window is blocked; without one the whole application is.
        pForm->setWindowModality(pOwner ? Qt::WindowModal : Qt::ApplicationModal);
        pForm->exec();
    } else {
        pForm->setWindowModality(Qt::NonModal);
        pForm->show();
        // The loop waits up to 50 ms per pass and ends when the form is hidden or deleted. The
        // guard turns null on deletion, so the pointer is never used after the form is gone.
        while (pForm && pForm->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    }

    bool bCancelled = true;
    strResult.clear();
    if (pForm) {
        bool bOk = false;
        // The box counts as cancelled only when CancelL parses as a positive number. Any other
        // text counts as confirmed. A form that was already destroyed leaves it cancelled with an
        // empty result.
        const int lCancel = pForm->CancelL().toInt(&bOk);
        bCancelled = bOk && lCancel > 0;
        if (!bCancelled)
            strResult = pForm->Tag();
        // Deleting through the guard's pointer removes the form now, instead of leaving it to the
        // owner.
        delete pForm.data();
    }
    if (bCancelled)
        WriteDebug(QStringLiteral("Input box cancelled"), dbmDetail, qdNone);
    else if (bMasked)
        WriteDebug(QStringLiteral("Input box confirmed (masked input)"), dbmDetail, qdNone);
    else
        WriteDebug(QStringLiteral("Input box confirmed: ") + strResult, dbmDetail, qdNone);

    // The owner is brought back to the front only when it still exists.
    if (pOwnerGuard) {
        pOwnerGuard->show();
        pOwnerGuard->activateWindow();
    }
    // The result is true on cancel and false on confirm.
    return bCancelled;
}

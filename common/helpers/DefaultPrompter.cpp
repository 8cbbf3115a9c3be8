/*
 * Shows message boxes and text prompts with Qt dialogs, or answers them without a display. Each
 * entry point first checks CanShowWidgets; without a widget application on the calling thread, it
 * logs the text and returns a fixed answer. Otherwise, helper functions translate the prompter's
 * button sets and icons into QMessageBox values and the chosen button back into an answer. Dialogs
 * are created on the heap and watched with QPointer, because their owner may delete them while
 * they run.
 */
#include "common/helpers/DefaultPrompter.h"

#include "common/helpers/cqdGeneralFunctions.h"
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

namespace {

// Widgets may be created only when the application object is a QApplication, not a bare core
// application, and the call comes from that application's thread.
bool CanShowWidgets()
{
    auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    return pApp && QThread::currentThread() == pApp->thread();
}

// YesNo and YesNoDefaultNo share one button set; the No default is set later in MessageBox. Any
// value not listed falls back to Ok alone.
QMessageBox::StandardButtons ButtonsOf(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::Buttons::Ok: return QMessageBox::Ok;
    case Prompter::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompter::Buttons::YesNo:
    case Prompter::Buttons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
    case Prompter::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompter::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Prompter::Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::None: return QMessageBox::NoIcon;
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Warning: return QMessageBox::Warning;
    case Prompter::Icon::Critical: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Any result not listed, Cancel included, becomes Cancel.
Prompter::Answer AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return Prompter::Answer::Ok;
    case QMessageBox::Yes: return Prompter::Answer::Yes;
    case QMessageBox::No: return Prompter::Answer::No;
    case QMessageBox::Retry: return Prompter::Answer::Retry;
    case QMessageBox::Abort: return Prompter::Answer::Abort;
    case QMessageBox::Ignore: return Prompter::Answer::Ignore;
    default: return Prompter::Answer::Cancel;
    }
}

// The answer when nobody can be asked. Ok boxes give Ok, yes/no questions give No,
// abort-retry-ignore gives Abort, and the rest give Cancel; for example, YesNoCancel and
// RetryCancel give Cancel.
Prompter::Answer UnattendedAnswer(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::Buttons::Ok:
    case Prompter::Buttons::OkCancel: return Prompter::Answer::Ok;
    case Prompter::Buttons::YesNo:
    case Prompter::Buttons::YesNoDefaultNo: return Prompter::Answer::No;
    case Prompter::Buttons::AbortRetryIgnore: return Prompter::Answer::Abort;
    default: return Prompter::Answer::Cancel;
    }
}

} // namespace

Prompter::Answer DefaultPrompter::MessageBox(const QString& strText, const QString& strTitle, Icon icon,
                                             Buttons buttons, bool bModal, QWidget* pOwner)
{
    if (!CanShowWidgets()) {
        qdGeneralFunctions.LogLine(QStringLiteral("Message (no display): ") + strText);
        return UnattendedAnswer(buttons);
    }
    // Guarded: the owner may be destroyed while the box runs its own loop,
    // taking the box with it.
    const QPointer<QMessageBox> pBox = new QMessageBox(IconOf(icon), strTitle, strText, ButtonsOf(buttons), pOwner);
    if (buttons == Buttons::YesNoDefaultNo)
        pBox->setDefaultButton(QMessageBox::No);
    // A modeless box deletes itself when closed, and the call returns Ok at once without waiting
    // for a choice.
    if (!bModal) {
        pBox->setAttribute(Qt::WA_DeleteOnClose);
        pBox->setModal(false);
        pBox->show();
        return Answer::Ok;
    }
    const int button = pBox->exec();
    // Returns Cancel when the box was destroyed together with its owner during exec.
    if (!pBox)
        return Answer::Cancel;
    // Deleted here so that a finished modal box does not stay behind as a child of its owner.
    delete pBox.data();
    return AnswerOf(button);
}

bool DefaultPrompter::InputText(const QString& strPrompt, const QString& strTitle, const QString& strDefault,
                                int lMaxLength, QChar chPassword, QString* pstrResult, QWidget* pOwner)
{
    // Cleared first, so every failing path leaves an empty result.
    if (pstrResult)
        pstrResult->clear();
    if (!CanShowWidgets()) {
        qdGeneralFunctions.LogLine(QStringLiteral("Input (no display): ") + strPrompt);
        return false;
    }
    // On the heap and guarded, as the owner may be destroyed (and the dialog
    // with it) while the dialog runs its own loop.
    const QPointer<QInputDialog> pDlg = new QInputDialog(pOwner);
    pDlg->setWindowTitle(strTitle);
    pDlg->setLabelText(strPrompt);
    pDlg->setTextValue(strDefault);
    // Any non-null password character switches to password echo; the character itself is not used.
    pDlg->setTextEchoMode(chPassword.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    // A length of zero or less leaves the text unlimited; otherwise the limit goes on the dialog's
    // line edit.
    if (lMaxLength > 0) {
        if (auto* pEdit = pDlg->findChild<QLineEdit*>())
            pEdit->setMaxLength(lMaxLength);
    }
    const int result = pDlg->exec();
    if (!pDlg)
        return false;
    // Read before the dialog is deleted; it is handed out only when the dialog was accepted.
    const QString value = pDlg->textValue();
    delete pDlg.data();
    if (result != QDialog::Accepted)
        return false;
    if (pstrResult)
        *pstrResult = value;
    return true;
}

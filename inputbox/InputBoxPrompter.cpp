/*
 * Puts the input box in charge of text prompts, while message boxes go on to the prompter it
 * replaced. The constructor installs it only over a DefaultPrompter and remembers the one before.
 * The destructor puts that one back.
 */
#include "inputbox/InputBoxPrompter.h"

#include "common/helpers/DefaultPrompter.h"

InputBoxPrompter::InputBoxPrompter(InputBoxStyle style) : m_style(style)
{
    // Any other prompter in use, such as a scripted one, keeps charge, and this object then stays
    // inert.
    if (dynamic_cast<DefaultPrompter*>(&Prompter::Current())) {
        m_pPrevious = Prompter::Install(this);
        m_bInstalled = true;
    }
}

InputBoxPrompter::~InputBoxPrompter()
{
    if (m_bInstalled)
        Prompter::Install(m_pPrevious);
}

Prompter::Answer InputBoxPrompter::MessageBox(const QString& strText, const QString& strTitle, Icon icon,
                                              Buttons buttons, bool bModal, QWidget* pOwner)
{
    // With no other prompter to pass to, the message box answers Cancel and shows nothing.
    Prompter* pOther = m_pPrevious && m_pPrevious != this ? m_pPrevious : nullptr;
    if (!pOther)
        return Answer::Cancel;
    return pOther->MessageBox(strText, strTitle, icon, buttons, bModal, pOwner);
}

bool InputBoxPrompter::InputText(const QString& strPrompt, const QString& strTitle, const QString& strDefault,
                                 int lMaxLength, QChar chPassword, QString* pstrResult, QWidget* pOwner)
{
    QString strResult;
    const bool bCancelled =
        GoodInputBox(strPrompt, strTitle, strDefault, lMaxLength, strResult, pOwner,
                     chPassword.isNull() ? QString() : QString(chPassword), true, kColourButtonFace, QIcon(), m_style);
    if (pstrResult)
        *pstrResult = strResult;
    // GoodInputBox returns true on cancel and InputText returns true on confirm, hence the
    // negation; a cancelled result is empty.
    return !bCancelled;
}

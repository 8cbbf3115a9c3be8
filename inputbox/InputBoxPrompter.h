// A prompter that asks for text through the input box and leaves message
// boxes to the prompter it was placed over. Installed for its lifetime while
// the default prompter is the one in use (a scripted prompter of the tests or
// a host's own stays in charge); the one before comes back when it goes.
#pragma once

#include "common/helpers/Prompter.h"
#include "inputbox/GoodInputBox.h"

class InputBoxPrompter : public Prompter
{
public:
    explicit InputBoxPrompter(InputBoxStyle style);
    ~InputBoxPrompter() override;
    InputBoxPrompter(const InputBoxPrompter&) = delete;
    InputBoxPrompter& operator=(const InputBoxPrompter&) = delete;

    // True while this prompter is the one in use.
    bool IsInstalled() const { return m_bInstalled; }

    Answer MessageBox(const QString& strText, const QString& strTitle, Icon icon, Buttons buttons, bool bModal = true,
                      QWidget* pOwner = nullptr) override;
    bool InputText(const QString& strPrompt, const QString& strTitle, const QString& strDefault, int lMaxLength,
                   QChar chPassword, QString* pstrResult, QWidget* pOwner = nullptr) override;

private:
    InputBoxStyle m_style;
    Prompter* m_pPrevious = nullptr;
    bool m_bInstalled = false;
};

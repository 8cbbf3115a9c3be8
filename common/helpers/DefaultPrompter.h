// The prompter used until another is installed: Qt message and input dialogs
// when a QApplication (widgets) exists on this thread's process and the call
// comes from the GUI thread; otherwise it writes the text to the debug log
// (through cqdGeneralFunctions::LogLine) and answers as if the first button
// had been chosen for Ok/OkCancel/RetryCancel boxes and "No"/"Cancel" for
// questions, and "cancelled" for text input.
#pragma once

#include "common/helpers/Prompter.h"

class QDHELPERS_EXPORT DefaultPrompter : public Prompter
{
public:
    Answer MessageBox(const QString& strText, const QString& strTitle, Icon icon, Buttons buttons, bool bModal = true,
                      QWidget* pOwner = nullptr) override;
    bool InputText(const QString& strPrompt, const QString& strTitle, const QString& strDefault, int lMaxLength,
                   QChar chPassword, QString* pstrResult, QWidget* pOwner = nullptr) override;
};

// The one way the suite asks or tells the user something: message boxes,
// questions and text input all go through the process's current prompter.
// The default one shows Qt dialogs when a widget application runs and only
// logs otherwise; tests and headless runs install a scripted one.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>

class QWidget;

class QDHELPERS_EXPORT Prompter
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Critical,
        Question
    };
    // YesNoDefaultNo: Yes and No with No the default button, so Enter answers No.
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel,
        RetryCancel,
        AbortRetryIgnore,
        YesNoDefaultNo
    };
    enum class Answer
    {
        Ok,
        Cancel,
        Yes,
        No,
        Retry,
        Abort,
        Ignore
    };

    virtual ~Prompter();

    // Shows strText with the caption strTitle. A modal box returns the button
    // chosen; a non-modal one (for code running inside socket and timer
    // handlers, where a nested event loop would let the handler re-enter)
    // returns Answer::Ok at once and leaves the box open.
    virtual Answer MessageBox(const QString& strText, const QString& strTitle, Icon icon, Buttons buttons,
                              bool bModal = true, QWidget* pOwner = nullptr) = 0;

    // Asks for a text. Returns true when the user confirmed (the text, possibly
    // empty, in *pstrResult), false when cancelled (*pstrResult empty).
    // lMaxLength 0 means no limit; a non-null chPassword masks the input.
    virtual bool InputText(const QString& strPrompt, const QString& strTitle, const QString& strDefault, int lMaxLength,
                           QChar chPassword, QString* pstrResult, QWidget* pOwner = nullptr) = 0;

    // A Yes/No question box; true when the answer was Yes.
    bool AskYesNo(const QString& strText, const QString& strTitle, QWidget* pOwner = nullptr);

    // The prompter in use; the default one until another is installed.
    static Prompter& Current();
    // Installs pPrompter (not owned; nullptr restores the default) and returns
    // the one that was in use before.
    static Prompter* Install(Prompter* pPrompter);
};

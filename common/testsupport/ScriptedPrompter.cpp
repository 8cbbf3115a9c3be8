/*
 * Records every message box and text input in m_shown, then answers from the front of the matching
 * queue. With an empty queue a box falls back to a fixed answer for its buttons, and an input
 * falls back to an unconfirmed, empty answer. Reset empties both queues and the record;
 * TestPrompter holds a single function-local instance.
 */
#include "common/testsupport/ScriptedPrompter.h"

Prompter::Answer ScriptedPrompter::MessageBox(const QString& strText, const QString& strTitle, Icon icon,
                                              Buttons buttons, bool bModal, QWidget*)
{
    // The box is recorded before it is answered, so a queued answer still leaves an entry.
    m_shown.append({Shown::Kind::Message, strText, strTitle, icon, buttons, bModal});
    if (!m_answers.empty()) {
        Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return Answer::No;
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel: return Answer::Cancel;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    // Reached only for a Buttons value outside the cases above.
    return Answer::Cancel;
}

bool ScriptedPrompter::InputText(const QString& strPrompt, const QString& strTitle, const QString&, int, QChar,
                                 QString* pstrResult, QWidget*)
{
    // An input is recorded as a modal OkCancel item with no icon; its default text, maximum length
    // and password character are not used.
    m_shown.append({Shown::Kind::Input, strPrompt, strTitle, Icon::None, Buttons::OkCancel, true});
    InputAnswer a;
    if (!m_inputs.empty()) {
        a = m_inputs.front();
        m_inputs.pop_front();
    }
    // A null result pointer is allowed, and a cancelled answer writes empty text.
    if (pstrResult)
        *pstrResult = a.confirmed ? a.text : QString();
    return a.confirmed;
}

QStringList ScriptedPrompter::MessageTexts() const
{
    QStringList lst;
    for (const Shown& s : m_shown)
        if (s.kind == Shown::Kind::Message)
            lst.append(s.text);
    return lst;
}

void ScriptedPrompter::Reset()
{
    m_answers.clear();
    m_inputs.clear();
    m_shown.clear();
}

ScriptedPrompter& TestPrompter()
{
    static ScriptedPrompter prompter;
    return prompter;
}

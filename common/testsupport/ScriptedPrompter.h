// The prompter of tests: answers from a queue and records everything shown.
// Test main installs one before the tests run; TestPrompter() reaches it.
// With an empty queue a box answers Ok for Ok and OkCancel boxes, No for Yes/No
// questions, Cancel for YesNoCancel and RetryCancel, Abort for
// AbortRetryIgnore; text input answers "cancelled".
#pragma once

#include "common/helpers/Prompter.h"
#include <QList>
#include <QString>
#include <deque>

class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        enum class Kind
        {
            Message,
            Input
        } kind = Kind::Message;
        QString text;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        bool modal = true;
    };
    struct InputAnswer
    {
        bool confirmed = false;
        QString text;
    };

    Answer MessageBox(const QString& strText, const QString& strTitle, Icon icon, Buttons buttons, bool bModal = true,
                      QWidget* pOwner = nullptr) override;
    bool InputText(const QString& strPrompt, const QString& strTitle, const QString& strDefault, int lMaxLength,
                   QChar chPassword, QString* pstrResult, QWidget* pOwner = nullptr) override;

    void QueueAnswer(Answer answer) { m_answers.push_back(answer); }
    void QueueInput(bool bConfirmed, const QString& strText = QString()) { m_inputs.push_back({bConfirmed, strText}); }
    const QList<Shown>& ShownItems() const { return m_shown; }
    // Texts of the message boxes shown, in order.
    QStringList MessageTexts() const;
    // Forgets what was shown and what is queued.
    void Reset();

private:
    std::deque<Answer> m_answers;
    std::deque<InputAnswer> m_inputs;
    QList<Shown> m_shown;
};

// The scripted prompter that test main installed.
ScriptedPrompter& TestPrompter();

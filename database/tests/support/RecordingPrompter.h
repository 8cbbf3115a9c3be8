// A prompter for the tests: remembers every box and question and answers
// from a script. Installed for its lifetime, the previous one restored after.
#pragma once

#include "common/helpers/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

class RecordingPrompter : public Prompter
{
public:
    struct Box
    {
        QString Text;
        QString Title;
        Icon IconKind;
        Buttons ButtonSet;
    };

    RecordingPrompter() { m_pPrevious = Prompter::Install(this); }
    ~RecordingPrompter() override { Prompter::Install(m_pPrevious); }

    Answer MessageBox(const QString& strText, const QString& strTitle, Icon icon, Buttons buttons, bool = true,
                      QWidget* = nullptr) override
    {
        Boxes.append({strText, strTitle, icon, buttons});
        if (!Answers.isEmpty())
            return Answers.takeFirst();
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo || buttons == Buttons::YesNoCancel
            ? Answer::No
            : Answer::Ok;
    }

    bool InputText(const QString& strPrompt, const QString&, const QString&, int, QChar, QString* pstrResult,
                   QWidget* = nullptr) override
    {
        Prompts.append(strPrompt);
        const QString strAnswer = TextAnswers.isEmpty() ? QString() : TextAnswers.takeFirst();
        if (pstrResult)
            *pstrResult = strAnswer;
        return true;
    }

    // Every text shown, boxes and prompts, one per entry.
    QStringList AllTexts() const
    {
        QStringList all = Prompts;
        for (const Box& b : Boxes)
            all << b.Title << b.Text;
        return all;
    }

    QList<Box> Boxes;
    QStringList Prompts;
    QList<Answer> Answers;   // answers to the next boxes, in order
    QStringList TextAnswers; // answers to the next text prompts

private:
    Prompter* m_pPrevious = nullptr;
};

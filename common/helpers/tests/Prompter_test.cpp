// The prompter: the installed one answers every box; the default one never
// shows a box off the GUI thread but logs the text and answers unattended.
#include "common/helpers/DefaultPrompter.h"
#include "common/helpers/Prompter.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Install returns the prompter it replaces, and the test puts that one back at the end. With no
// answer queued, the second yes/no question returns false. ShownItems counts every box, including
// the input box, while MessageTexts holds only the message texts.
TEST(Prompter, InstalledPrompterAnswersAndRecords)
{
    ScriptedPrompter local;
    Prompter* previous = Prompter::Install(&local);
    local.QueueAnswer(Prompter::Answer::Yes);
    EXPECT_TRUE(Prompter::Current().AskYesNo(QStringLiteral("Run?"), QStringLiteral("Title")));
    EXPECT_FALSE(Prompter::Current().AskYesNo(QStringLiteral("Again?"), QStringLiteral("Title")));
    // The queued input confirms the box with "6969", so InputText returns true and fills text.
    local.QueueInput(true, QStringLiteral("6969"));
    QString text;
    EXPECT_TRUE(
        Prompter::Current().InputText(QStringLiteral("Port"), QStringLiteral("T"), QString(), 5, QChar(), &text));
    EXPECT_EQ(text, QStringLiteral("6969"));
    EXPECT_EQ(local.ShownItems().size(), 3);
    EXPECT_EQ(local.MessageTexts(), QStringList({QStringLiteral("Run?"), QStringLiteral("Again?")}));
    EXPECT_EQ(Prompter::Install(previous), &local);
}

// Off the GUI thread the default prompter shows nothing and writes each text to the log. A yes/no
// box answers No, an OK box answers Ok, and an input box counts as cancelled, which empties the
// text. The sink is cleared with the same owner pointer after the join, so later log lines do not
// reach the local list.
TEST(DefaultPrompter, OffTheGuiThreadItLogsAndAnswersUnattended)
{
    QStringList logged;
    int sinkOwner = 0;
    qdGeneralFunctions.SetLogSink([&logged](const QString& s) { logged.append(s); }, &sinkOwner, false);
    Prompter::Answer yesNo = Prompter::Answer::Yes;
    Prompter::Answer ok = Prompter::Answer::Cancel;
    bool confirmed = true;
    QString text = QStringLiteral("old");
    std::thread worker([&] {
        DefaultPrompter prompter;
        yesNo = prompter.MessageBox(QStringLiteral("Delete it?"), QStringLiteral("T"), Prompter::Icon::Question,
                                    Prompter::Buttons::YesNo);
        ok = prompter.MessageBox(QStringLiteral("Done"), QStringLiteral("T"), Prompter::Icon::Information,
                                 Prompter::Buttons::Ok);
        confirmed =
            prompter.InputText(QStringLiteral("Name?"), QStringLiteral("T"), QStringLiteral("x"), 0, QChar(), &text);
    });
    worker.join();
    qdGeneralFunctions.ClearLogSink(&sinkOwner);
    EXPECT_EQ(yesNo, Prompter::Answer::No);
    EXPECT_EQ(ok, Prompter::Answer::Ok);
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(text.isEmpty());
    // Three boxes give three log lines. The first line ends with the text of its box.
    ASSERT_EQ(logged.size(), 3);
    EXPECT_TRUE(logged[0].endsWith(QStringLiteral("Delete it?")));
}

} // namespace

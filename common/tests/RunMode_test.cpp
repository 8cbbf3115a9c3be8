// The command line as one text, whole-switch matching, and the run-mode question.
#include "common/CommandLine.h"
#include "common/ModuleIdentity.h"
#include "common/RunMode.h"
#include "common/testsupport/ScriptedPrompter.h"
#include <gtest/gtest.h>

namespace {

// The program path in argv[0] is dropped and the arguments are joined with blanks. An argument
// with blanks is quoted, and for "/name=value" only the value is quoted.
TEST(CommandLineText, BuiltFromArguments)
{
    const char* argv[] = {"/opt/quendra/bin/VelmarNetMaster3", "/Profile=My Studio", "/diag", "two words"};
    const QString line = CommandLineFromArgs(4, argv);
    EXPECT_EQ(line, QStringLiteral("/Profile=\"My Studio\" /diag \"two words\""));
    // The switch name is found without regard to case, and the value comes back without its
    // quotes.
    EXPECT_EQ(SwitchValue(line, QStringLiteral("/profile")), QStringLiteral("My Studio"));
    EXPECT_TRUE(HasSwitch(line, QStringLiteral("/DIAG")));
}

struct SwitchCase
{
    const char* name;
    const char* commandLine;
    const char* switchName;
    bool present;
};

// A switch counts only as a word of its own, ending at a blank, "=" or the end of the line. Text
// inside a value or inside quotes does not count, and neither does a longer switch that begins
// with the same letters.
TEST(CommandLineSwitches, MatchedAsWholeSwitches)
{
    const SwitchCase cases[] = {
        {"plain", "/NOSETTINGS /diag", "/diag", true},
        {"without regard to case", "/profile=x /DIAG", "/Diag", true},
        {"inside a profile name", "/Profile=X/diagnostics", "/diag", false},
        {"inside a quoted value", "/Profile=\"A /diag\"", "/diag", false},
        {"longer switch", "/StandardAsk", "/Standard", false},
        {"with a value", "/DEBUG=MAX", "/DEBUG", true},
        {"prefix of a longer name", "/DEBUGGER", "/DEBUG", false},
        {"network switch", "/NONETWORK", "/NONETWORK", true},
        {"empty line", "", "/diag", false},
    };
    for (const SwitchCase& c : cases)
        EXPECT_EQ(HasSwitch(QString::fromUtf8(c.commandLine), QString::fromUtf8(c.switchName)), c.present) << c.name;
}

// queueAnswer says whether an answer is queued for the box, asked whether a box must appear, and
// standard the result expected.
struct ModeCase
{
    const char* name;
    const char* commandLine;
    bool queueAnswer;
    Prompter::Answer answer;
    bool asked;
    bool standard;
};

TEST(AskStandardMode, Table)
{
    // The display name given here is the one the question's text must carry.
    SetModuleIdentity(QStringLiteral("VelmarNetMaster3"), QStringLiteral("Velmar Network Master"), true);
    const ModeCase cases[] = {
        {"ask, Yes means enterprise", "/standardask", true, Prompter::Answer::Yes, true, false},
        {"ask, No means standard", "/StandardAsk", true, Prompter::Answer::No, true, true},
        {"ask, box closed otherwise", "/StandardAsk", true, Prompter::Answer::Cancel, true, true},
        {"standard without asking", "/Standard", false, Prompter::Answer::Ok, false, true},
        {"neither switch", "/diag", false, Prompter::Answer::Ok, false, false},
        {"switch inside a value", "/Profile=A/Standard", false, Prompter::Answer::Ok, false, false},
    };
    for (const ModeCase& c : cases) {
        TestPrompter().Reset();
        if (c.queueAnswer)
            TestPrompter().QueueAnswer(c.answer);
        SetCommandLine(QString::fromUtf8(c.commandLine));
        // Both flags are set against the expected outcome before each row, so the row proves
        // AskStandardMode writes them; gEnterpriseMode must end false every time.
        gStandardMode = !c.standard;
        gEnterpriseMode = true;
        EXPECT_EQ(AskStandardMode(), c.standard) << c.name;
        EXPECT_EQ(gStandardMode, c.standard) << c.name;
        EXPECT_FALSE(gEnterpriseMode) << c.name;
        // Only Yes chooses enterprise mode, so the Cancel row ends in standard mode just like No.
        ASSERT_EQ(TestPrompter().ShownItems().size(), c.asked ? 1 : 0) << c.name;
        if (c.asked) {
            EXPECT_EQ(TestPrompter().ShownItems()[0].text,
                      QStringLiteral("Do you want to run Velmar Network Master in Enterprise Mode?"));
            EXPECT_EQ(TestPrompter().ShownItems()[0].buttons, Prompter::Buttons::YesNo);
        }
    }
    // Clears the command line so later tests do not see this table's last switches.
    SetCommandLine(QString());
}

} // namespace

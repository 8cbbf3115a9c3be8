/*
 * Sets the run-mode flags from command-line switches, and asks the user when /StandardAsk is
 * present.
 */
#include "common/RunMode.h"

#include "common/CommandLine.h"
#include "common/ModuleIdentity.h"
#include "common/helpers/Prompter.h"

bool gStandardMode = false;
bool gEnterpriseMode = false;

bool AskStandardMode()
{
    gStandardMode = false;
    gEnterpriseMode = false;
    const QString strCommandLine = CommandLine();
    // /StandardAsk is tested first, so it wins when both switches are given. The question asks
    // about enterprise mode, so any answer other than Yes means standard.
    if (HasSwitch(strCommandLine, QStringLiteral("/StandardAsk"))) {
        const QString question =
            QStringLiteral("Do you want to run ") + ModuleTitle() + QStringLiteral(" in Enterprise Mode?");
        if (Prompter::Current().MessageBox(question, ModuleTitle(), Prompter::Icon::Question,
                                           Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
            gStandardMode = true;
    } else if (HasSwitch(strCommandLine, QStringLiteral("/Standard"))) {
        gStandardMode = true;
    }
    return gStandardMode;
}

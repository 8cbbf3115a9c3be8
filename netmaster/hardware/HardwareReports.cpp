/*
 * Keeps one flag per episode key in a process-wide hash: a key is present while its episode runs,
 * and its value says whether the user has already had a box. Every report reaches ReportProblem;
 * only the first report that is not silent shows a box.
 */
#include "netmaster/hardware/HardwareReports.h"

#include "common/ModuleIdentity.h"
#include "common/ProblemReport.h"
#include "common/helpers/Prompter.h"

#include <QHash>

namespace {
// Running episodes, and whether the user has been told of each.
QHash<QString, bool>& Running()
{
    // Local static: created on first use and shared by every function here.
    static QHash<QString, bool> keys;
    return keys;
}
} // namespace

void HardwareReportOnce(const QString& Key, const QString& Context, const QString& Description, bool Silent)
{
    // Indexing inserts the key with false when absent, so even a silent report starts the episode.
    bool& told = Running()[Key];
    const QString text = ReportProblem(Context, Description, true);
    // A silent report leaves told false, so the next report of the episode that is not silent
    // still shows the box.
    if (!told && !Silent) {
        told = true;
        Prompter::Current().MessageBox(text, ModuleTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
    }
}

void HardwareReportEnded(const QString& Key)
{
    Running().remove(Key);
}

bool HardwareReportRunning(const QString& Key)
{
    return Running().contains(Key);
}

void HardwareReportsReset()
{
    Running().clear();
}

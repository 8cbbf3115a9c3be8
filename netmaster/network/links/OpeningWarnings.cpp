/*
 * Reports a failed opening through the common error report, with the error set as pending around
 * the call. For each context it keeps the last error number shown in a box, so a repeated
 * identical failure is only logged.
 */
#include "netmaster/network/links/OpeningWarnings.h"

#include "common/ModuleIdentity.h"
#include "common/ProblemReport.h"
#include "common/helpers/Prompter.h"
#include "common/RunTimeErrors.h"

QString OpeningWarnings::Failed(const QString& context, int32_t number, const QString& description)
{
    SetPendingError(number, description);
    // Written to the debug log here; the box below is not modal.
    const QString text = ReportErrorNumber(context, number, true);
    ClearPendingError();
    const auto it = m_Warned.find(context);
    // A new context, or a different number for a known one, shows the box again; Succeeded erases
    // the context so that its next failure warns too.
    if (it == m_Warned.end() || it->second != number) {
        m_Warned[context] = number;
        Prompter::Current().MessageBox(text, ModuleTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
    }
    return text;
}

void OpeningWarnings::Succeeded(const QString& context)
{
    m_Warned.erase(context);
}

void OpeningWarnings::LogOnly(const QString& context, int32_t number, const QString& description)
{
    SetPendingError(number, description);
    ReportErrorNumber(context, number, true);
    ClearPendingError();
}

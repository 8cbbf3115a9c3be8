/*
 * Reports failures to open a link, keyed by a context text. Each failure is logged, but a
 * non-modal warning box appears only when the error number differs from the last one warned for
 * that context. Succeeded forgets the context, so the next failure warns again. LogOnly logs
 * without a box and without touching that record.
 */
#include "OpeningWarnings.h"

#include "ModuleIdentity.h"
#include "ProblemReport.h"
#include "Prompter.h"
#include "RunTimeErrors.h"

QString OpeningWarnings::Failed(const QString &context, int32_t number, const QString &description)
{
    SetPendingError(number, description);
    // Written to the debug log here; the box below is not modal.
    const QString text = ReportErrorNumber(context, number, true);
    ClearPendingError();
    const auto it = mWarned.find(context);
    // The same number twice for one context gives one box, while a different number gives a new
    // one.
    if (it == mWarned.end() || it->second != number) {
        mWarned[context] = number;
        Prompter::Current().MessageBox(text, ModuleTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
    }
    return text;
}

void OpeningWarnings::Succeeded(const QString &context)
{
    mWarned.erase(context);
}

void OpeningWarnings::LogOnly(const QString &context, int32_t number, const QString &description)
{
    SetPendingError(number, description);
    ReportErrorNumber(context, number, true);
    ClearPendingError();
}

/*
 * Builds the problem text, shows it in a warning box unless silent, and logs it. ReportErrorNumber
 * first turns an error number into a description and then hands it to ReportProblem.
 */
#include "common/ProblemReport.h"

#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"
#include "common/helpers/OverridePointer.h"
#include "common/helpers/Prompter.h"
#include "common/RunTimeErrors.h"

QString ReportProblem(const QString& strContext, const QString& strDescription, bool bSilent)
{
    // The normal arrow while the box is up; the pointer is restored after.
    const OverridePointer pointer(OverridePointer::Shape::Arrow);
    const QString context = strContext.trimmed();
    const QString description = strDescription.trimmed();
    QString message = QStringLiteral("There was a problem ") + context;
    if (!description.isEmpty())
        message +=
            QStringLiteral(" and the error's description was reported as : \n\n\"") + description + QLatin1Char('"');
    if (!bSilent)
        Prompter::Current().MessageBox(message, ModuleTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
    // Logged even when bSilent suppresses the box.
    WriteDebug(message, 5, qdNone);
    return message;
}

QString ReportErrorNumber(const QString& strContext, int32_t lErrorNumber, bool bSilent)
{
    if (lErrorNumber == 0)
        return ReportProblem(strContext, QString(), bSilent);
    QString description = RunTimeErrorText(lErrorNumber).trimmed();
    // Numbers outside the table fall back to this thread's pending error, but only when its number
    // matches. Otherwise the context is reported alone. Example: pending number 9000 with
    // description "Timeout" gives "Timeout (9000)".
    if (description.isEmpty()) {
        const PendingError pending = CurrentPendingError();
        if (pending.Number == lErrorNumber)
            description = pending.Description + QStringLiteral(" (") + QString::number(lErrorNumber) + QLatin1Char(')');
    }
    return ReportProblem(strContext, description, bSilent);
}

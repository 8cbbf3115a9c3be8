/*
 * Turns a DbError into text for the common problem report or the debug log, adding the error
 * number in parentheses only when it is nonzero.
 */
#include "database/engine/DbReport.h"

#include "common/DebugLog.h"
#include "common/ProblemReport.h"

void DbReportError(const QString& strContext, const DbError& err, bool bSilent)
{
    QString strDescription = DbText(err.Description);
    if (err.Number != 0)
        strDescription += QStringLiteral(" (%1)").arg(err.Number);
    ReportProblem(strContext, strDescription, bSilent);
}

void DbLogFailed(const DbError& err)
{
    WriteDebug(QStringLiteral("Failed - ") + DbText(err.Description), dbmStandard, qdNone);
}

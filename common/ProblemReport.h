// The common report of a failed step, to the user and the debug log.
#pragma once

#include <QString>
#include <cstdint>

// "There was a problem " & context [& " and the error's description was
// reported as : " & LF LF & '"' & description & '"'], both texts trimmed. Shown
// in a warning box (unless bSilent) through the prompter, always written to the
// debug log at level 5. Returns the text.
QString ReportProblem(const QString& strContext, const QString& strDescription = QString(), bool bSilent = false);

// The description of lErrorNumber (RunTimeErrors), or, when the table has none
// and the pending error has that number, its description & " (" & number & ")";
// then ReportProblem. Number 0 reports the context alone.
QString ReportErrorNumber(const QString& strContext, int32_t lErrorNumber, bool bSilent = false);

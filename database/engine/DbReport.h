// How the database library reports: a failed step goes to the common report
// (a warning box unless silent, always the debug log) with the driver's
// description and error number; nothing here ever shows a connection string.
#pragma once

#include "database/engine/DbError.h"

#include <QString>

// "There was a problem <context> and the error's description was reported as
// : ..." with the description and, when not 0, " (number)".
void DbReportError(const QString& strContext, const DbError& err, bool bSilent);
// The debug-log line of a failed open: "Failed - " and the description.
void DbLogFailed(const DbError& err);

inline QString DbText(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string DbUtf8(const QString& s)
{
    return s.toStdString();
}

/*
 * Runs a database operation so that no exception escapes from it. Guard returns true when fn
 * completes. Otherwise it reports the exception's text under the member's name and returns false.
 */
#include "database/operations/DbCallProtocol.h"

#include "common/ProblemReport.h"

iDBCallback::~iDBCallback() = default;

bool DbCallProtocol::Guard(const char* szMember, const std::function<void()>& fn)
{
    QString strWhat;
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        strWhat = QString::fromUtf8(e.what());
    } catch (...) {
        // An exception that is not a std::exception has no text of its own, so a fixed description
        // is used.
        strWhat = QStringLiteral("an unknown error");
    }
    ReportProblem(QStringLiteral("running the database operation ") + QLatin1String(szMember), strWhat, false);
    return false;
}

/*
 * Passes each IDesktopActions call straight to QDesktopServices::openUrl or
 * QProcess::startDetached and returns its success flag.
 */
#include "netmaster/windows/DesktopActions.h"

#include <QDesktopServices>
#include <QProcess>

bool DesktopActions::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopActions::StartDetached(const QString& strProgram, const QStringList& lstArguments)
{
    return QProcess::startDetached(strProgram, lstArguments);
}

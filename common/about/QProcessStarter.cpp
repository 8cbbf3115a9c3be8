/*
 * Implements IProgramStarter directly on Qt: a search-path lookup, a regular-file-and-executable
 * test, and a detached start that passes the arguments as a list.
 */
#include "common/about/IProgramStarter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString QProcessStarter::FindExecutable(const QString& strName) const
{
    return QStandardPaths::findExecutable(strName);
}

bool QProcessStarter::IsExecutable(const QString& strPath) const
{
    const QFileInfo info(strPath);
    // isFile is tested first, so a directory with execute permission does not count as runnable.
    return info.isFile() && info.isExecutable();
}

bool QProcessStarter::StartDetached(const QString& strProgram, const QStringList& Arguments)
{
    return QProcess::startDetached(strProgram, Arguments);
}

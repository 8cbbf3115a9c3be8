/*
 * Builds every folder from Root(), which reads the environment at each call, so a changed
 * QUENDRA_HOME takes effect at once. Program files are looked up beside the executable first, then
 * in the shared data folder.
 */
#include "common/helpers/QuendraPaths.h"

#include "common/helpers/StripFinalSlash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#ifndef QUENDRA_INSTALL_PREFIX
#define QUENDRA_INSTALL_PREFIX "/usr/local"
#endif

QString QuendraPaths::Root()
{
    const char* pszHome = std::getenv("QUENDRA_HOME");
    // An empty QUENDRA_HOME counts as unset. A set one loses its final slashes, e.g. "/tmp/q/"
    // becomes "/tmp/q".
    if (pszHome && *pszHome)
        return StripFinalSlash(QString::fromLocal8Bit(pszHome));
    return QDir::homePath() + QStringLiteral("/.local/share/quendra");
}

QString QuendraPaths::CommonAppData()
{
    return Root() + QStringLiteral("/common");
}
QString QuendraPaths::RegistryFolder()
{
    return Root() + QStringLiteral("/registry");
}
QString QuendraPaths::DebugFolder()
{
    return Root() + QStringLiteral("/debug");
}
QString QuendraPaths::DocumentsFolder()
{
    return Root() + QStringLiteral("/documents");
}
QString QuendraPaths::ProgramFilesFolder()
{
    return Root() + QStringLiteral("/programs");
}

QString QuendraPaths::ProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a Qt application object, the folder comes from the target of the /proc/self/exe
    // link, else the current folder.
    const QFileInfo fi(QStringLiteral("/proc/self/exe"));
    return fi.exists() ? QFileInfo(fi.symLinkTarget()).absolutePath() : QDir::currentPath();
}

QString QuendraPaths::SharedDataFolder()
{
    // Installed layout: <prefix>/bin/<program> beside <prefix>/share/quendra.
    const QString strBeside = QDir::cleanPath(ProgramFolder() + QStringLiteral("/../share/quendra"));
    // Example: a program in /opt/q/bin checks /opt/q/share/quendra; when that folder is absent,
    // the compiled-in prefix is used.
    if (QFileInfo(strBeside).isDir())
        return strBeside;
    return QStringLiteral(QUENDRA_INSTALL_PREFIX "/share/quendra");
}

QString QuendraPaths::FindBesideProgram(const QString& strFileName)
{
    for (const QString& strFolder : {ProgramFolder(), SharedDataFolder()}) {
        const QString strPath = strFolder + QLatin1Char('/') + strFileName;
        // isFile makes a folder of that name not count as a match.
        if (QFileInfo(strPath).isFile())
            return strPath;
    }
    return QString();
}

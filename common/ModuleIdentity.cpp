/*
 * Keeps one process-wide module identity behind a mutex; SetModuleIdentity writes it and the three
 * getters read it. Each getter prefers the stored value once it is set and non-empty. Otherwise
 * the file name falls back to the running program's base name. The title falls back first to the
 * application name, then to that base name. The hundredths flag falls back to true.
 */
#include "common/ModuleIdentity.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>

namespace {
struct Identity
{
    bool set = false;
    QString fileName;
    QString title;
    bool hundredths = true;
};

std::mutex g_mutex;
Identity g_identity;

// Prefers Qt's application path when an application object exists, else follows the /proc/self/exe
// link; completeBaseName drops everything after the last dot.
QString ProgramFileName()
{
    QString path;
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(path).completeBaseName();
}
} // namespace

void SetModuleIdentity(const QString& strFileName, const QString& strTitle, bool bHundredths)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_identity.set = true;
    g_identity.fileName = strFileName;
    g_identity.title = strTitle;
    g_identity.hundredths = bHundredths;
}

QString ModuleFileName()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_identity.set && !g_identity.fileName.isEmpty())
            return g_identity.fileName;
    }
    return ProgramFileName();
}

QString ModuleTitle()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_identity.set && !g_identity.title.isEmpty())
            return g_identity.title;
    }
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName();
    return ProgramFileName();
}

bool ModuleHundredths()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return !g_identity.set || g_identity.hundredths;
}

/*
 * Gives the library its module identity once per process before any log write, and finds the
 * binary file that holds this code.
 */
#include "audio/base/FluvaneModule.h"

#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <mutex>

namespace {
const char* const kLibraryName = "QDFluvane3";
}

void EnsureFluvaneIdentity()
{
    static std::once_flag once;
    // call_once makes any thread that arrives first wait until the identity is set.
    std::call_once(once, [] { SetModuleIdentity(QString::fromLatin1(kLibraryName), FluvaneAppTitle(), false); });
}

QString FluvaneAppTitle()
{
    return QString::fromLatin1(kLibraryName);
}

void FluvaneWriteDebug(const QString& strMessage, int32_t lLevel, int32_t lIndent)
{
    EnsureFluvaneIdentity();
    WriteDebug(strMessage, lLevel, lIndent);
}

QString FluvaneLibraryPath()
{
    Dl_info info{};
    // dladdr on one of this file's functions names the object that holds it; a failed lookup gives
    // an empty path.
    if (dladdr(reinterpret_cast<void*>(&FluvaneLibraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    const QFileInfo fi(QString::fromLocal8Bit(info.dli_fname));
    const QString canonical = fi.canonicalFilePath();
    // The canonical path is empty when the file no longer exists, so the absolute path is used
    // then.
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

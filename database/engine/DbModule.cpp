/*
 * Sets the library's identity once, reports its name and the path of the file holding this code,
 * and keeps an atomic count of live objects.
 */
#include "database/engine/DbModule.h"

#include "common/ModuleIdentity.h"

#include <QFileInfo>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace {
const char* const kLibraryName = "qdDb1";
std::atomic<int32_t> g_lLiveObjects{0};
} // namespace

void EnsureDbIdentity()
{
    static std::once_flag once;
    // call_once lets concurrent first calls set the identity exactly once.
    std::call_once(once, [] { SetModuleIdentity(DbLibraryName(), DbLibraryName(), true); });
}

QString DbLibraryName()
{
    return QString::fromLatin1(kLibraryName);
}

QString DbLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DbLibraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    const QFileInfo fi(QString::fromLocal8Bit(info.dli_fname));
    const QString strCanonical = fi.canonicalFilePath();
    // canonicalFilePath resolves links and is empty when the file cannot be resolved, so the
    // absolute path serves as the fallback.
    return strCanonical.isEmpty() ? fi.absoluteFilePath() : strCanonical;
}

void DbObjectCreated()
{
    ++g_lLiveObjects;
}

void DbObjectDestroyed()
{
    --g_lLiveObjects;
}

int32_t DbLiveObjects()
{
    return g_lLiveObjects.load();
}

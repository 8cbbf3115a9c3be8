/*
 * Provides the four exported entry points on top of the class table. Registration writes registry
 * keys for each entry, and unregistration deletes them. DllGetClassObject wraps one table entry in
 * a new factory, and DllCanUnloadNow checks the module's live objects. Every entry point except
 * DllCanUnloadNow first calls EnsureDbIdentity.
 */
#include "database/entry/DbServer.h"

#include "database/entry/DbClassTable.h"
#include "database/engine/DbModule.h"
#include "database/entry/cDbClassFactory.h"

#include "common/DebugLog.h"
#include "common/helpers/RegistryStore.h"

namespace {
QString ClassKey(const DbClassEntry& e)
{
    return QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + QString::fromLatin1(e.ClassId);
}
QString ProgIdKey(const DbClassEntry& e)
{
    return QStringLiteral("SOFTWARE\\Classes\\") + QString::fromLatin1(e.ProgId);
}
} // namespace

extern "C" int32_t DllRegisterServer()
{
    EnsureDbIdentity();
    RegistryStore store;
    const QString strPath = DbLibraryPath();
    bool bOk = true;
    for (const DbClassEntry& e : DbClasses()) {
        const QString strClassKey = ClassKey(e);
        // The write is placed left of && so it still runs after an earlier failure. Every value is
        // attempted, and any failure makes the result RegistrationFailed.
        bOk = store.WriteString(RegistryHive::Machine, strClassKey, QStringLiteral("ProgID"),
                                QString::fromLatin1(e.ProgId)) &&
            bOk;
        bOk = store.WriteString(RegistryHive::Machine, strClassKey, QStringLiteral("InprocServer32"), strPath) && bOk;
        bOk = store.WriteString(RegistryHive::Machine, strClassKey, QStringLiteral("ThreadingModel"),
                                QStringLiteral("Apartment")) &&
            bOk;
        bOk = store.WriteString(RegistryHive::Machine, ProgIdKey(e), QStringLiteral("CLSID"),
                                QString::fromLatin1(e.ClassId)) &&
            bOk;
    }
    WriteDebug(bOk ? QStringLiteral("DllRegisterServer: registered") : QStringLiteral("DllRegisterServer: failed"));
    return bOk ? DbServerResult::Ok : DbServerResult::RegistrationFailed;
}

extern "C" int32_t DllUnregisterServer()
{
    EnsureDbIdentity();
    RegistryStore store;
    bool bOk = true;
    for (const DbClassEntry& e : DbClasses()) {
        // Both keys of every class are deleted even if an earlier deletion failed; any failure is
        // reported in the result.
        bOk = store.DeleteKey(RegistryHive::Machine, ClassKey(e)) && bOk;
        bOk = store.DeleteKey(RegistryHive::Machine, ProgIdKey(e)) && bOk;
    }
    return bOk ? DbServerResult::Ok : DbServerResult::RegistrationFailed;
}

extern "C" int32_t DllGetClassObject(const char* szClassId, const char*, void** ppv)
{
    EnsureDbIdentity();
    // With a null ppv nothing is written. Otherwise *ppv is cleared first, so an unknown or null
    // id leaves it null.
    if (!ppv)
        return DbServerResult::InvalidPointer;
    *ppv = nullptr;
    const DbClassEntry* pEntry = FindDbClass(szClassId);
    if (!pEntry)
        return DbServerResult::ClassNotAvailable;
    *ppv = new cDbClassFactory(*pEntry);
    // The new factory belongs to the caller, who ends it with Release.
    return DbServerResult::Ok;
}

extern "C" int32_t DllCanUnloadNow()
{
    // This depends only on the module's live-object count and writes nothing.
    return DbLiveObjects() == 0 ? DbServerResult::Ok : DbServerResult::False;
}

/*
 * Keeps the table of classes hosts can ask for and does the work behind registering,
 * unregistering, handing out class factories and answering whether the library may unload.
 * GetFluvaneClassObject matches a class id against the entries that have a creator and returns a
 * new ClassFactory holding a copy of that entry. The factory's CreateInstance accepts either the
 * class id or the default interface id and then calls the entry's creator. Registration writes
 * five registry values for each creatable class, while unregistration deletes both keys for every
 * entry. Factory locks and the object counts in FluvaneObjectCount together decide
 * CanUnloadFluvane.
 */
#include "audio/module/FluvaneClasses.h"

#include "audio/base/FluvaneModule.h"
#include "audio/base/FluvaneObjectCount.h"
#include "audio/module/FluvaneServer.h"
#include "audio/module/cFluvSettings.h"
#include "audio/controls/uFluvPlayer3.h"
#include "audio/controls/uFluvRecorder3.h"
#include "audio/engines/cFluvPlay3.h"
#include "audio/engines/cFluvRecord3.h"
#include "common/helpers/cqdSettingsFunctions.h"

namespace {
void* CreateSettings()
{
    return new cFluvSettings();
}

void* CreatePlayEngine()
{
    return new cFluvPlay3();
}

void* CreatePlayer()
{
    uFluvPlayer3* player = new uFluvPlayer3();
    // A player made by a host starts as one placed for the first time.
    player->InitProperties();
    return player;
}

void* CreateRecordEngine()
{
    return new cFluvRecord3();
}

void* CreateRecorder()
{
    uFluvRecorder3* recorder = new uFluvRecorder3();
    // A recorder made by a host starts as one placed for the first time.
    recorder->InitProperties();
    return recorder;
}

// Root under the machine hive for both the CLSID keys and the program identifier keys.
const QString kClassesKey = QStringLiteral("SOFTWARE\\Classes");

// For the entry named "cFluvSettings" this gives "QDFluvane3.cFluvSettings". It is written as the
// class key's default value, under its ProgID subkey, and as a key of its own.
QString ProgId(const FluvaneClassInfo& info)
{
    return QStringLiteral("QDFluvane3.") + QString::fromLatin1(info.Name);
}

// The class id text goes in as stored, braces included, so the key and the reverse link written in
// RegisterFluvaneClasses hold the same text.
QString ClassKey(const FluvaneClassInfo& info)
{
    return kClassesKey + QStringLiteral("\\CLSID\\") + QString::fromLatin1(info.ClassId);
}

class ClassFactory : public IFluvaneClassFactory
{
public:
    explicit ClassFactory(const FluvaneClassInfo& info) : m_info(info) { }
    int32_t CreateInstance(const FluvaneGuid& riid, void** ppv) override
    {
        // *ppv is cleared before any other check, so every failure path below leaves it null.
        if (!ppv)
            return frPointer;
        *ppv = nullptr;
        FluvaneGuid classId;
        FluvaneGuid interfaceId;
        FluvaneGuid::FromText(QString::fromLatin1(m_info.ClassId), classId);
        FluvaneGuid::FromText(QString::fromLatin1(m_info.InterfaceId), interfaceId);
        // Either the class's own id or its default interface id is accepted. The creator's void*
        // is returned as it is for both.
        if (!(riid == classId) && !(riid == interfaceId))
            return frNoInterface;
        // Exceptions from the creator, including a failing new, are turned into frFail so they do
        // not leave the factory.
        try {
            *ppv = m_info.Create();
        } catch (...) {
            return frFail;
        }
        // A creator that returns null also counts as a failure.
        return *ppv ? frOk : frFail;
    }
    // Each call adds or releases one lock in FluvaneObjectCount, and CanUnloadFluvane reads that
    // count.
    int32_t LockServer(bool bLock) override
    {
        if (bLock)
            FluvaneObjectCount::AddLock();
        else
            FluvaneObjectCount::ReleaseLock();
        return frOk;
    }
    // The factory is made with new in GetFluvaneClassObject and frees itself here, which also ends
    // its token.
    void Release() override { delete this; }

private:
    FluvaneClassInfo m_info;
    FluvaneObjectToken m_token; // a factory handed out keeps the library loaded
};
} // namespace

IFluvaneClassFactory::~IFluvaneClassFactory() = default;

// Built from text on each call; GetFluvaneClassObject compares it against riid.
FluvaneGuid FluvaneClassFactoryId()
{
    FluvaneGuid id;
    FluvaneGuid::FromText(QStringLiteral("{6E1F1E1B-3C1A-4B0E-9A51-0F1A7D2C9B30}"), id);
    return id;
}

const std::vector<FluvaneClassInfo>& FluvaneClasses()
{
    // Every class with its identifiers; those without a creator are declared
    // only (hosts get frClassNotAvailable for them).
    static const std::vector<FluvaneClassInfo> classes = {
        {"cFluvSettings", "{3C65627E-F4CD-4604-AD3E-81F8119D3F22}", "{725DD18B-76D8-4608-B8DC-FF3B89743304}",
         &CreateSettings},
        {"cFluvPlay3", "{A5DF9559-AFAB-46D8-A43C-498921092962}", "{882F6CCE-C6A6-45EB-A283-C6CCBF2FF0F9}",
         &CreatePlayEngine},
        {"uFluvPlayer3", "{F6849331-6DDD-4D09-9458-5858A31F6435}", "{7C4F723D-11BF-4C71-8E88-DDF0E0DDE3FA}",
         &CreatePlayer},
        {"cFluvRecord3", "{48406F9A-2C3B-4E5F-AF19-A3CB8F9AF2D0}", "{3F6A722C-3E5D-45EF-8531-F7993A3FC869}",
         &CreateRecordEngine},
        {"uFluvRecorder3", "{F31A2B83-C723-43F6-98E4-1BB220436ACD}", "{F1127355-939F-4EE0-B188-40DC21BD08C7}",
         &CreateRecorder},
    };
    return classes;
}

int32_t RegisterFluvaneClasses(const QString& strLibraryPath)
{
    // The identity is settled on first use rather than at load time.
    EnsureFluvaneIdentity();
    const QString library = strLibraryPath.isEmpty() ? FluvaneLibraryPath() : strLibraryPath;
    // Every write is still attempted after one fails. ok gathers the failures, so one failed write
    // anywhere yields frRegistrationFailed.
    bool ok = true;
    for (const FluvaneClassInfo& info : FluvaneClasses()) {
        // Declared-only entries get no registry keys at all.
        if (!info.Create)
            continue;
        const QString key = ClassKey(info);
        const QString id = QString::fromLatin1(info.ClassId);
        ok &= qdSettingsFunctions.WriteRegistryString(hkLocalMachine, key, QString(), ProgId(info));
        // The default value of InprocServer32 names the library file, and its ThreadingModel value
        // is set to Apartment.
        ok &= qdSettingsFunctions.WriteRegistryString(hkLocalMachine, key + QStringLiteral("\\InprocServer32"),
                                                      QString(), library);
        ok &= qdSettingsFunctions.WriteRegistryString(hkLocalMachine, key + QStringLiteral("\\InprocServer32"),
                                                      QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
        ok &= qdSettingsFunctions.WriteRegistryString(hkLocalMachine, key + QStringLiteral("\\ProgID"), QString(),
                                                      ProgId(info));
        // The reverse link: SOFTWARE\Classes\QDFluvane3.<Name>\CLSID holds the class id text.
        ok &= qdSettingsFunctions.WriteRegistryString(
            hkLocalMachine, kClassesKey + QLatin1Char('\\') + ProgId(info) + QStringLiteral("\\CLSID"), QString(), id);
    }
    return ok ? frOk : frRegistrationFailed;
}

// Unlike registration, this deletes both keys for every entry, with or without a creator. Any
// failed deletion makes the result frRegistrationFailed.
int32_t UnregisterFluvaneClasses()
{
    bool ok = true;
    for (const FluvaneClassInfo& info : FluvaneClasses()) {
        ok &= qdSettingsFunctions.DeleteRegistryKey(hkLocalMachine, ClassKey(info));
        ok &= qdSettingsFunctions.DeleteRegistryKey(hkLocalMachine, kClassesKey + QLatin1Char('\\') + ProgId(info));
    }
    return ok ? frOk : frRegistrationFailed;
}

int32_t GetFluvaneClassObject(const FluvaneGuid* rclsid, const FluvaneGuid* riid, void** ppv)
{
    // *ppv is nulled before the other pointer checks, so it is null on every failure whenever the
    // caller passed a place for it.
    if (!ppv)
        return frPointer;
    *ppv = nullptr;
    if (!rclsid || !riid)
        return frPointer;
    // Only the class factory id is accepted as riid; hosts then ask the factory for the class's
    // own interface.
    if (!(*riid == FluvaneClassFactoryId()))
        return frNoInterface;
    for (const FluvaneClassInfo& info : FluvaneClasses()) {
        FluvaneGuid id;
        // A class id that matches only a declared-only entry is treated as unknown and ends at
        // frClassNotAvailable.
        if (info.Create && FluvaneGuid::FromText(QString::fromLatin1(info.ClassId), id) && id == *rclsid) {
            *ppv = static_cast<IFluvaneClassFactory*>(new ClassFactory(info));
            return frOk;
        }
    }
    return frClassNotAvailable;
}

int32_t CanUnloadFluvane()
{
    // frFalse as long as any counted object is alive or any LockServer(true) has not been
    // released.
    return FluvaneObjectCount::Objects() == 0 && FluvaneObjectCount::Locks() == 0 ? frOk : frFalse;
}

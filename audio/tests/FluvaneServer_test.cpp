// The library's server face: class records in the registry store, class
// factories by identifier, the unload test, and the shared library's exports.
#include "audio/controls/uFluvPlayer3.h"
#include "audio/controls/uFluvRecorder3.h"
#include "audio/engines/cFluvRecord3.h"
#include "audio/device/AudioDeviceProvider.h"
#include "audio/engines/cFluvPlay3.h"
#include "audio/module/FluvaneClasses.h"
#include <QCoreApplication>
#include "audio/base/FluvaneObjectCount.h"
#include "audio/module/FluvaneServer.h"
#include "common/testsupport/LibrarySymbols.h"
#include "audio/module/cFluvSettings.h"
#include "common/helpers/cqdSettingsFunctions.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Class identifier of the settings class in the text form that FluvaneGuid::Text produces: upper
// case, in braces. The registry checks compare stored strings against it, so its exact case
// matters.
const QString kSettingsClass = QStringLiteral("{3C65627E-F4CD-4604-AD3E-81F8119D3F22}");

// Parses a literal into a FluvaneGuid. A literal that does not parse records a non-fatal failure
// naming the text, and the test goes on with whatever g then holds.
FluvaneGuid Guid(const QString& text)
{
    FluvaneGuid g;
    EXPECT_TRUE(FluvaneGuid::FromText(text, g)) << text.toStdString();
    return g;
}

// Input case does not matter, while Text() always gives upper case in braces. Each refused form
// returns false: no braces, one hex digit short, non-hex text and the empty string.
TEST(FluvaneGuidTest, TextFormIsUpperCaseInBraces)
{
    const FluvaneGuid g = Guid(QStringLiteral("{3c65627e-f4cd-4604-ad3e-81f8119d3f22}"));
    EXPECT_EQ(g.Text(), kSettingsClass);
    // Traced from the text: the first eight hex digits, 3c65627e, become Data1 as one 32-bit
    // value, and the last two digits, 22, become Data4[7].
    EXPECT_EQ(g.Data1, 0x3C65627Eu);
    EXPECT_EQ(g.Data4[7], 0x22);
    // Starts equal to g, so the check after the loop shows that a failed parse writes nothing into
    // its output.
    FluvaneGuid unchanged = g;
    for (const char* bad :
         {"3C65627E-F4CD-4604-AD3E-81F8119D3F22", "{3C65627E-F4CD-4604-AD3E-81F8119D3F2}", "{xyz}", ""})
        EXPECT_FALSE(FluvaneGuid::FromText(QString::fromLatin1(bad), unchanged)) << bad;
    EXPECT_EQ(unchanged, g);
}

TEST(FluvaneServerTest, RegisterRecordsCreatableClassesAndUnregisterRemovesThem)
{
    // The path given here is stored as it stands as the server location, which the InprocServer32
    // check below reads back.
    ASSERT_EQ(RegisterFluvaneClasses(QStringLiteral("/opt/quendra/lib/libQDFluvane3.so.3")), frOk);
    // The class record lives under the class identifier. Its default value is the program
    // identifier, and the program identifier's own CLSID subkey points back to the class
    // identifier.
    const QString key = QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + kSettingsClass;
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryString(hkLocalMachine, key, QString(), {}),
              QStringLiteral("QDFluvane3.cFluvSettings"));
    EXPECT_EQ(
        qdSettingsFunctions.ReadRegistryString(hkLocalMachine, key + QStringLiteral("\\InprocServer32"), QString(), {}),
        QStringLiteral("/opt/quendra/lib/libQDFluvane3.so.3"));
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryString(hkLocalMachine, key + QStringLiteral("\\InprocServer32"),
                                                     QStringLiteral("ThreadingModel"), {}),
              QStringLiteral("Apartment"));
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryString(
                  hkLocalMachine, QStringLiteral("SOFTWARE\\Classes\\QDFluvane3.cFluvSettings\\CLSID"), QString(), {}),
              kSettingsClass);
    // The record engine and the recorder are offered; a class the library does not know is not.
    for (const char* name : {"cFluvRecord3", "uFluvRecorder3"})
        EXPECT_EQ(qdSettingsFunctions
                      .ReadRegistryString(hkLocalMachine,
                                          QStringLiteral("SOFTWARE\\Classes\\QDFluvane3.") + QLatin1String(name) +
                                              QStringLiteral("\\CLSID"),
                                          QString(), {})
                      .size(),
                  38)
            << name;
    // In the loop above, 38 is the length of a braced identifier: 32 hex digits, four hyphens and
    // two braces. An identifier the library does not know has no record, and reading one gives an
    // empty string.
    EXPECT_FALSE(
        qdSettingsFunctions
            .ReadRegistryString(hkLocalMachine,
                                QStringLiteral("SOFTWARE\\Classes\\CLSID\\{00000000-1111-2222-3333-444444444444}"),
                                QString(), {})
            .size());

    // Unregistering removes both directions of the link: the class record and the program
    // identifier's CLSID record.
    ASSERT_EQ(UnregisterFluvaneClasses(), frOk);
    EXPECT_FALSE(qdSettingsFunctions.ReadRegistryString(hkLocalMachine, key, QString(), {}).size());
    EXPECT_FALSE(qdSettingsFunctions
                     .ReadRegistryString(hkLocalMachine,
                                         QStringLiteral("SOFTWARE\\Classes\\QDFluvane3.cFluvSettings\\CLSID"),
                                         QString(), {})
                     .size());
}

// CanUnloadFluvane answers frOk only while no factory is held, no object is alive and no server
// lock is taken. The error paths are checked first: a wrong interface id gives frNoInterface, an
// unknown class gives frClassNotAvailable, and a null output gives frPointer.
TEST(FluvaneServerTest, FactoryCreatesByClassAndUnloadWaitsForObjects)
{
    ASSERT_EQ(CanUnloadFluvane(), frOk);
    const FluvaneGuid settingsClass = Guid(kSettingsClass);
    const FluvaneGuid factoryId = FluvaneClassFactoryId();
    // Seeded with a non-null value, so the next check proves that a refused request clears the
    // caller's pointer.
    void* pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetFluvaneClassObject(&settingsClass, &settingsClass, &pv), frNoInterface);
    EXPECT_EQ(pv, nullptr);
    const FluvaneGuid unknownClass = Guid(QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
    EXPECT_EQ(GetFluvaneClassObject(&unknownClass, &factoryId, &pv), frClassNotAvailable);
    EXPECT_EQ(GetFluvaneClassObject(&settingsClass, &factoryId, nullptr), frPointer);

    // The handed-out factory counts as a live object by itself, before any instance is created.
    ASSERT_EQ(GetFluvaneClassObject(&settingsClass, &factoryId, &pv), frOk);
    auto* factory = static_cast<IFluvaneClassFactory*>(pv);
    EXPECT_EQ(CanUnloadFluvane(), frFalse) << "a factory handed out keeps the library";
    void* object = nullptr;
    // The factory's own identifier is not an interface it creates, so it is refused. The
    // identifier on the next line is the one accepted for the settings class.
    EXPECT_EQ(factory->CreateInstance(factoryId, &object), frNoInterface);
    ASSERT_EQ(factory->CreateInstance(Guid(QStringLiteral("{725DD18B-76D8-4608-B8DC-FF3B89743304}")), &object), frOk);
    auto* settings = static_cast<cFluvSettings*>(object);
    // A newly made settings object starts at 44100 Hz.
    EXPECT_EQ(settings->SampleRate(), 44100);
    // The server lock is counted apart from objects. The library stays held after the factory is
    // released and the settings object is deleted, until the lock itself goes.
    factory->LockServer(true);
    factory->Release();
    EXPECT_EQ(CanUnloadFluvane(), frFalse);
    delete settings;
    EXPECT_EQ(CanUnloadFluvane(), frFalse) << "locked";
    // The lock is dropped directly on the object counter because the factory that took it has
    // already been released.
    FluvaneObjectCount::ReleaseLock();
    EXPECT_EQ(CanUnloadFluvane(), frOk);
}

// Each class id is fetched through its own factory and asked for its paired interface id. The
// created object is then cast by which case it is and checked. A ManualDeviceProvider is set as
// current before any engine is built, and it is cleared at the end.
TEST(FluvaneServerTest, EnginesAndControlsAreCreatedByTheirClassIds)
{
    AudioDeviceProvider::SetCurrent(std::make_shared<ManualDeviceProvider>());
    const FluvaneGuid factoryId = FluvaneClassFactoryId();
    struct Case
    {
        const char* classId;
        const char* interfaceId;
    };
    // The order here matters: the branches below choose the cast by position. Index 0 is the play
    // engine, 2 the record engine, 3 the recorder, and the rest the player.
    const Case cases[] = {
        {"{A5DF9559-AFAB-46D8-A43C-498921092962}", "{882F6CCE-C6A6-45EB-A283-C6CCBF2FF0F9}"},
        {"{F6849331-6DDD-4D09-9458-5858A31F6435}", "{7C4F723D-11BF-4C71-8E88-DDF0E0DDE3FA}"},
        {"{48406F9A-2C3B-4E5F-AF19-A3CB8F9AF2D0}", "{3F6A722C-3E5D-45EF-8531-F7993A3FC869}"},
        {"{F31A2B83-C723-43F6-98E4-1BB220436ACD}", "{F1127355-939F-4EE0-B188-40DC21BD08C7}"},
    };
    for (const Case& c : cases) {
        const FluvaneGuid classId = Guid(QString::fromLatin1(c.classId));
        void* pv = nullptr;
        ASSERT_EQ(GetFluvaneClassObject(&classId, &factoryId, &pv), frOk) << c.classId;
        auto* factory = static_cast<IFluvaneClassFactory*>(pv);
        void* object = nullptr;
        ASSERT_EQ(factory->CreateInstance(Guid(QString::fromLatin1(c.interfaceId)), &object), frOk);
        ASSERT_NE(object, nullptr);
        factory->Release();
        // This compares pointers, not text. It works because c is an element of cases, so its
        // classId is the very same pointer.
        if (c.classId == cases[0].classId) {
            auto* engine = static_cast<cFluvPlay3*>(object);
            EXPECT_EQ(engine->EngineName(), QStringLiteral("FluvPlay3 (PCM)"));
            delete engine;
        } else if (c.classId == cases[2].classId) {
            auto* engine = static_cast<cFluvRecord3*>(object);
            EXPECT_EQ(engine->Status(), efsClosed);
            EXPECT_EQ(engine->NumberWaveBuffers(), 20);
            delete engine;
        } else if (c.classId == cases[3].classId) {
            auto* recorder = static_cast<uFluvRecorder3*>(object);
            EXPECT_NE(recorder->Engine(), nullptr);
            EXPECT_EQ(recorder->Status(), rsClosed);
            EXPECT_EQ(recorder->WaveBufferLengthms(), 50);
            delete recorder;
        } else {
            auto* player = static_cast<uFluvPlayer3*>(object);
            EXPECT_EQ(player->EngineType(), 0);
            EXPECT_NE(player->Engine(), nullptr) << "a created player has its engine";
            EXPECT_EQ(player->Status(), psClosed);
            delete player;
        }
    }
    // Runs the deferred deletions queued during object teardown, so they are finished before the
    // unload check counts what is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CanUnloadFluvane(), frOk);
    AudioDeviceProvider::SetCurrent(nullptr);
}

#ifdef QDFLUVANE_LIBRARY_FILE
// Loads the built library itself and calls it only through exported names. This shows that the
// object counting behaves the same across the library boundary. RTLD_NOW resolves every symbol at
// load time, so a missing dependency fails here, not later.
TEST(FluvaneServerTest, SharedLibraryExportsTheEntryPointsAndThePublicFaceOnly)
{
    void* library = dlopen(QDFLUVANE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The public settings class is there; the module's inner procedures are not.
    EXPECT_NE(dlsym(library, "_ZN13cFluvSettingsC1Ev"), nullptr);
    // dlsym returns null for a name absent from the dynamic symbol table, which is how a hidden
    // procedure shows up here.
    EXPECT_EQ(dlsym(library, "_Z18ReadEngineSettingsv"), nullptr);
    EXPECT_EQ(dlsym(library, "_Z10WriteDebugRK7QStringii"), nullptr) << "the common module stays inside";

    using CanUnload = int32_t (*)();
    using GetClass = int32_t (*)(const FluvaneGuid*, const FluvaneGuid*, void**);
    // The pointer types must match the entry points' signatures as declared above. Calling through
    // a mismatched type would be undefined behaviour.
    auto canUnload = reinterpret_cast<CanUnload>(dlsym(library, "DllCanUnloadNow"));
    auto getClass = reinterpret_cast<GetClass>(dlsym(library, "DllGetClassObject"));
    ASSERT_TRUE(canUnload && getClass);
    // A fresh load has nothing outstanding. Getting one factory holds the library, and releasing
    // it lets the library go again.
    EXPECT_EQ(canUnload(), frOk);
    const FluvaneGuid settingsClass = Guid(kSettingsClass);
    const FluvaneGuid factoryId = FluvaneClassFactoryId();
    void* pv = nullptr;
    ASSERT_EQ(getClass(&settingsClass, &factoryId, &pv), frOk);
    EXPECT_EQ(canUnload(), frFalse);
    static_cast<IFluvaneClassFactory*>(pv)->Release();
    EXPECT_EQ(canUnload(), frOk);
    // The factory was released first, so no pointer into the library outlives dlclose.
    dlclose(library);
}

// An empty symbol list means it could not be read; the reason is in strWhy, and the test is
// skipped rather than failed. Each defined dynamic symbol must be accepted by IsPublicSymbol
// against publicFace, and any other symbol fails with its name printed.
TEST(FluvaneServerTest, SharedLibraryShowsNoCopiesOfOtherLibrariesCode)
{
    QString strWhy;
    const QStringList symbols = DefinedDynamicSymbols(QStringLiteral(QDFLUVANE_LIBRARY_FILE), &strWhy);
    if (symbols.isEmpty())
        GTEST_SKIP() << strWhy.toStdString();
    // What the public headers declare.
    const QStringList publicFace = {QStringLiteral("DllRegisterServer"),      QStringLiteral("DllUnregisterServer"),
                                    QStringLiteral("DllGetClassObject"),      QStringLiteral("DllCanUnloadNow"),
                                    QStringLiteral("FluvaneClassFactoryId("), QStringLiteral("FluvaneGuid::"),
                                    QStringLiteral("FluvaneObjectToken::"),   QStringLiteral("IFluvaneClassFactory::"),
                                    QStringLiteral("AudioFormat::"),          QStringLiteral("cFluvSettings::"),
                                    QStringLiteral("_cFluvPlay3::"),          QStringLiteral("IFluvPlayCallback::"),
                                    QStringLiteral("IFluvRecordCallback::"),  QStringLiteral("iFluvPlayFrmCallback::"),
                                    QStringLiteral("cFluvPlay3::"),           QStringLiteral("uFluvPlayer3::"),
                                    QStringLiteral("cFluvRecord3::"),         QStringLiteral("uFluvRecorder3::"),
                                    QStringLiteral("IPropertyBag::"),         QStringLiteral("IniPropertyBag::")};
    // Makes sure the list really holds the library's entry point, so the loop below cannot pass
    // over an unrelated list.
    EXPECT_TRUE(symbols.contains(QStringLiteral("DllGetClassObject")));
    for (const QString& strSymbol : symbols)
        EXPECT_TRUE(IsPublicSymbol(strSymbol, publicFace)) << strSymbol.toStdString();
}
#endif
} // namespace

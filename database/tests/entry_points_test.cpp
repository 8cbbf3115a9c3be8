// The four entry points: registration in the registry store, class objects,
// and whether the library may be unloaded.
#include "database/entry/DbServer.h"
#include "common/testsupport/LibrarySymbols.h"
#include "common/helpers/RegistryStore.h"
#include "database/engine/cDBInfo.h"
#include "database/entry/cDbClassFactory.h"

#include <gtest/gtest.h>

namespace {
// The class key of cDBInfo's class id under the machine hive; the tests read it both after
// registering and after unregistering.
const QString kClassKey = QStringLiteral("SOFTWARE\\Classes\\CLSID\\{5465A272-6FA5-4A16-9F3D-6D301F2834B9}");

TEST(DbEntryPoints, RegistrationRecordsEveryClassAndUnregistrationRemovesIt)
{
    RegistryStore store;
    ASSERT_EQ(DllRegisterServer(), DbServerResult::Ok);
    // The class key records the ProgID, and InprocServer32 must hold a non-empty value.
    EXPECT_EQ(store.ReadString(RegistryHive::Machine, kClassKey, QStringLiteral("ProgID")).value_or(QString()),
              QStringLiteral("qdDb1.cDBInfo"));
    EXPECT_FALSE(store.ReadString(RegistryHive::Machine, kClassKey, QStringLiteral("InprocServer32"))
                     .value_or(QString())
                     .isEmpty());
    // The ProgID key points back to the class id. It is read here with a lowercase path and
    // checked below with SOFTWARE, so both spellings must reach the same key.
    EXPECT_EQ(store
                  .ReadString(RegistryHive::Machine, QStringLiteral("software\\classes\\qdDb1.cDBInfo"),
                              QStringLiteral("CLSID"))
                  .value_or(QString()),
              QStringLiteral("{5465A272-6FA5-4A16-9F3D-6D301F2834B9}"));
    EXPECT_EQ(DllRegisterServer(), DbServerResult::Ok) << "registering twice is harmless";

    ASSERT_EQ(DllUnregisterServer(), DbServerResult::Ok);
    // Unregistering removes both the class key and the ProgID key.
    EXPECT_FALSE(store.KeyExists(RegistryHive::Machine, kClassKey));
    EXPECT_FALSE(store.KeyExists(RegistryHive::Machine, QStringLiteral("SOFTWARE\\Classes\\qdDb1.cDBInfo")));
}

TEST(DbEntryPoints, ClassObjectsAreHandedOutByClassIdAndHoldTheLibrary)
{
    // The non-null seed shows that a failed lookup clears the out pointer.
    void* pObject = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject("{00000000-0000-0000-0000-000000000000}", nullptr, &pObject),
              DbServerResult::ClassNotAvailable);
    EXPECT_EQ(pObject, nullptr);
    // A null out pointer is refused before the class id matters.
    EXPECT_EQ(DllGetClassObject(cDBInfo::ClassId, nullptr, nullptr), DbServerResult::InvalidPointer);
    // Nothing from the library is alive yet, so it may unload.
    EXPECT_EQ(DllCanUnloadNow(), DbServerResult::Ok);

    // Class ids are compared without regard to case.
    void* pFactory = nullptr;
    ASSERT_EQ(DllGetClassObject("{5465a272-6fa5-4a16-9f3d-6d301f2834b9}", nullptr, &pFactory), DbServerResult::Ok);
    auto* factory = static_cast<cDbClassFactory*>(pFactory);
    ASSERT_NE(factory, nullptr);
    // A live factory keeps the library from unloading.
    EXPECT_EQ(DllCanUnloadNow(), DbServerResult::False);
    auto* info = static_cast<cDBInfo*>(factory->CreateInstance());
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->DBName.isEmpty());
    EXPECT_EQ(info->QDRDBType, 0);
    EXPECT_FALSE(info->ISSqlServer);
    // After the factory is released, the instance it made still counts as alive.
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), DbServerResult::False) << "an object of the library is still alive";
    factory = nullptr;
    delete info;
    // Only once that instance is deleted may the library unload.
    EXPECT_EQ(DllCanUnloadNow(), DbServerResult::Ok);
}

#ifdef QDDB1_LIBRARY_FILE
TEST(DbEntryPoints, SharedLibraryShowsOnlyThePublicFace)
{
    QString strWhy;
    // The symbols the library file exports. When none can be read, the test is skipped with the
    // reason given.
    const QStringList symbols = DefinedDynamicSymbols(QStringLiteral(QDDB1_LIBRARY_FILE), &strWhy);
    if (symbols.isEmpty())
        GTEST_SKIP() << strWhy.toStdString();
    // The four entry points by name, plus class-name prefixes that let any member of those classes
    // through.
    const QStringList publicFace = {QStringLiteral("DllRegisterServer"), QStringLiteral("DllUnregisterServer"),
                                    QStringLiteral("DllGetClassObject"), QStringLiteral("DllCanUnloadNow"),
                                    QStringLiteral("cDBInfo::"),         QStringLiteral("cDbClassFactory::"),
                                    QStringLiteral("DbFileLock::"),      QStringLiteral("cDBInfos::"),
                                    QStringLiteral("cDatabases::"),      QStringLiteral("iDBCallback::")};
    EXPECT_TRUE(symbols.contains(QStringLiteral("DllGetClassObject")));
    // Every exported symbol must pass IsPublicSymbol against that list.
    for (const QString& strSymbol : symbols)
        EXPECT_TRUE(IsPublicSymbol(strSymbol, publicFace)) << strSymbol.toStdString();
}
#endif
} // namespace

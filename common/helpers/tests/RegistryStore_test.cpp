// The registry store: two hives of case-insensitive keys below
// $QUENDRA_HOME/registry, values that read back exactly, and refused key names.
#include "common/helpers/QuendraPaths.h"
#include "common/helpers/RegistryStore.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Key paths use backslashes; their capitals and any leading or trailing backslash do not change
// which key is meant. Each key is a folder under its hive's folder, with its values in a ".values"
// file. The folder keeps the spelling of its first write, and later spellings reuse it.
TEST(RegistryStore, ValuesReadBackWhateverTheCaseOfKeyAndName)
{
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(RegistryHive::Machine, QStringLiteral("SOFTWARE\\Quendra"),
                                  QStringLiteral("DebugPath"), QStringLiteral("/var/log/q")));
    ASSERT_TRUE(
        store.WriteLong(RegistryHive::Machine, QStringLiteral("SOFTWARE\\Quendra"), QStringLiteral("DebugMode"), -1));
    EXPECT_EQ(store.ReadString(RegistryHive::Machine, QStringLiteral("software\\QUENDRA"), QStringLiteral("debugpath")),
              QStringLiteral("/var/log/q"));
    EXPECT_EQ(
        store.ReadLong(RegistryHive::Machine, QStringLiteral("\\Software\\Quendra\\"), QStringLiteral("DEBUGMODE")),
        -1);
    // The key is a folder of the machine hive below the root.
    EXPECT_TRUE(
        QFileInfo(QuendraPaths::RegistryFolder() + QStringLiteral("/machine/SOFTWARE/Quendra/.values")).isFile());
    // Only one folder for the key, however it was spelled.
    EXPECT_EQ(
        QDir(QuendraPaths::RegistryFolder() + QStringLiteral("/machine")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("SOFTWARE")});
}

// A value written to the User hive is missing from the Machine hive. The settings wrappers map
// hkCurrentUser and hkLocalMachine onto these two hives and return the given default when a value
// is missing.
TEST(RegistryStore, HivesAreSeparate)
{
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(RegistryHive::User, QStringLiteral("Software\\Hives"), QStringLiteral("V"),
                                  QStringLiteral("user")));
    EXPECT_FALSE(store.ReadString(RegistryHive::Machine, QStringLiteral("Software\\Hives"), QStringLiteral("V")));
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryString(hkCurrentUser, QStringLiteral("Software\\Hives"),
                                                     QStringLiteral("V"), QStringLiteral("d")),
              QStringLiteral("user"));
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryString(hkLocalMachine, QStringLiteral("Software\\Hives"),
                                                     QStringLiteral("V"), QStringLiteral("d")),
              QStringLiteral("d"));
}

// Names and values containing tabs, line breaks, braces, separators, quotes or non-ASCII text read
// back exactly. The empty text reads back as a stored empty value, not as the "<missing>" default.
TEST(RegistryStore, AwkwardTextsReadBackUnchanged)
{
    const QString texts[] = {QString(), QStringLiteral("  blanks  "), QStringLiteral("tab\tand\r\nlines"),
                             QStringLiteral("{7B} braces, commas | pipes = \"quotes\""), QStringLiteral("Ünïcödé €")};
    int i = 0;
    for (const QString& text : texts) {
        const QString name = QStringLiteral("Value %1\twith tab").arg(i++);
        ASSERT_TRUE(
            qdSettingsFunctions.WriteRegistryString(hkLocalMachine, QStringLiteral("Software\\Texts"), name, text));
        EXPECT_EQ(qdSettingsFunctions.ReadRegistryString(hkLocalMachine, QStringLiteral("Software\\Texts"), name,
                                                         QStringLiteral("<missing>")),
                  text);
    }
}

// One row of the number table. stored is written as text before the read, so the row tests how
// ReadRegistryLong parses a string value.
struct LongCase
{
    const char* name;
    const char* stored; // nullptr: nothing stored
    int32_t expected;   // with default 77
};

// ReadRegistryLong reads leading digits, so "12abc" gives 12. It returns the default when the
// value is missing, has no leading number, or does not fit 32 bits (99999999999). Each row uses
// its own key, so no row sees another row's value.
TEST(RegistryStore, NumbersAndDefaults)
{
    const LongCase cases[] = {
        {"missing value", nullptr, 77}, {"number", "42", 42},
        {"negative", "-5", -5},         {"leading digits of a text", "12abc", 12},
        {"no number", "abc", 77},       {"out of range", "99999999999", 77},
    };
    for (const LongCase& c : cases) {
        const QString key = QStringLiteral("Software\\Numbers\\") + QString::fromUtf8(c.name);
        if (c.stored)
            ASSERT_TRUE(qdSettingsFunctions.WriteRegistryString(hkLocalMachine, key, QStringLiteral("N"),
                                                                QString::fromUtf8(c.stored)));
        EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, key, QStringLiteral("N"), 77), c.expected)
            << c.name;
    }
    ASSERT_TRUE(qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, QStringLiteral("Software\\Numbers"),
                                                      QStringLiteral("Rate"), 48000, 44100));
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, QStringLiteral("Software\\Numbers"),
                                                   QStringLiteral("rate"), 0),
              48000);
}

// Deleting a key, named here in any capitals, removes its values and every key below it. Sibling
// keys are left alone.
TEST(RegistryStore, DeleteKeyRemovesEverythingBelow)
{
    const QString profile = QStringLiteral("SOFTWARE\\Quendra\\Hardware\\Profiles\\Studio");
    ASSERT_TRUE(qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, profile + QStringLiteral("\\Card1"),
                                                      QStringLiteral("Type"), 3));
    ASSERT_TRUE(qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, profile, QStringLiteral("Cards"), 1));
    ASSERT_TRUE(qdSettingsFunctions.WriteRegistryLong(
        hkLocalMachine, QStringLiteral("SOFTWARE\\Quendra\\Hardware\\Profiles\\Other"), QStringLiteral("Cards"), 2));
    ASSERT_TRUE(qdSettingsFunctions.DeleteRegistryKey(hkLocalMachine,
                                                      QStringLiteral("software\\quendra\\hardware\\profiles\\STUDIO")));
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, profile + QStringLiteral("\\Card1"),
                                                   QStringLiteral("Type"), -9),
              -9);
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, profile, QStringLiteral("Cards"), -9), -9);
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine,
                                                   QStringLiteral("SOFTWARE\\Quendra\\Hardware\\Profiles\\Other"),
                                                   QStringLiteral("Cards"), -9),
              2);
    // Deleting a missing key is no failure; the whole hive is never deleted.
    EXPECT_TRUE(qdSettingsFunctions.DeleteRegistryKey(hkLocalMachine, profile));
    // A path of a single backslash names the hive itself, and deleting it is refused.
    EXPECT_FALSE(qdSettingsFunctions.DeleteRegistryKey(hkLocalMachine, QStringLiteral("\\")));
}

// Keys containing "..", ".", a slash inside a name or a control character are refused for both
// writes and reads. The final checks confirm that no "escape" entry appeared beside the registry
// folder or the root.
TEST(RegistryStore, KeyNamesThatWouldLeaveTheHiveAreRefused)
{
    RegistryStore store;
    for (const char* key : {"Software\\..\\..\\escape", "Software\\a/b", "Software\\.", "Software\\x\x01y"}) {
        EXPECT_FALSE(
            store.WriteString(RegistryHive::User, QString::fromUtf8(key), QStringLiteral("V"), QStringLiteral("1")))
            << key;
        EXPECT_FALSE(store.ReadString(RegistryHive::User, QString::fromUtf8(key), QStringLiteral("V"))) << key;
    }
    EXPECT_FALSE(QFileInfo::exists(QuendraPaths::RegistryFolder() + QStringLiteral("/escape")));
    EXPECT_FALSE(QFileInfo::exists(QuendraPaths::Root() + QStringLiteral("/escape")));
}

// SubKeys sorts without regard to case ("a" before "B") and keeps each key's spelling. DeleteValue
// matches the value name without regard to case.
TEST(RegistryStore, ListsSubKeysAndValueNames)
{
    RegistryStore store;
    ASSERT_TRUE(store.WriteLong(RegistryHive::User, QStringLiteral("Software\\List\\B"), QStringLiteral("x"), 1));
    ASSERT_TRUE(store.WriteLong(RegistryHive::User, QStringLiteral("Software\\List\\a"), QStringLiteral("y"), 1));
    ASSERT_TRUE(store.WriteLong(RegistryHive::User, QStringLiteral("Software\\List"), QStringLiteral("First"), 1));
    ASSERT_TRUE(store.WriteLong(RegistryHive::User, QStringLiteral("Software\\List"), QStringLiteral("Second"), 2));
    EXPECT_EQ(store.SubKeys(RegistryHive::User, QStringLiteral("software\\list")),
              QStringList({QStringLiteral("a"), QStringLiteral("B")}));
    EXPECT_EQ(store.ValueNames(RegistryHive::User, QStringLiteral("Software\\List")),
              QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
    ASSERT_TRUE(store.DeleteValue(RegistryHive::User, QStringLiteral("Software\\List"), QStringLiteral("FIRST")));
    EXPECT_EQ(store.ValueNames(RegistryHive::User, QStringLiteral("Software\\List")),
              QStringList{QStringLiteral("Second")});
}

TEST(RegistryStore, WritersOnSeveralThreadsLoseNoValue)
{
    // Components of one process write their settings from their own threads;
    // each write reads, changes and replaces the key's values, so writers of
    // one key must take turns. They also race to make the key's folders.
    const QString key = QStringLiteral("Software\\Race\\Shared");
    // Four threads each write 60 distinct names to one key, so 240 names must remain. An update
    // lost between reading and replacing the key's values would show up as fewer names.
    constexpr int kThreads = 4;
    constexpr int kValues = 60;
    std::vector<std::thread> threads;
    // failures is atomic because any of the threads may increment it at the same time.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        // Each thread builds its own RegistryStore, so the turn-taking must hold across separate
        // store objects, not only within one.
        threads.emplace_back([&, t] {
            RegistryStore store;
            for (int i = 0; i < kValues; ++i)
                if (!store.WriteLong(RegistryHive::User, key, QStringLiteral("T%1V%2").arg(t).arg(i), i))
                    ++failures;
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    RegistryStore store;
    EXPECT_EQ(store.ValueNames(RegistryHive::User, key).size(), kThreads * kValues);
    // T3V59 is the last value written by the last thread, read back as 59.
    EXPECT_EQ(store.ReadLong(RegistryHive::User, key, QStringLiteral("T3V59")), 59);
}

} // namespace

// INI writes that drop defaults, and the update-information check by the
// file's modification time.
#include "common/UpdateInfo.h"
#include "common/WriteIniValue.h"
#include "common/helpers/IniFile.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One file in a fresh temporary folder serves every step, so each read sees what the write before
// it left. A nonzero return from WriteIniValue means success, and its last argument is the default
// value that deletes the key instead of writing it.
TEST(WriteIniValue, DefaultsAreRemovedOtherValuesWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Settings.ini"));
    // ReadString falls back to this marker, so an absent key can be told apart from a key that
    // holds an empty value.
    const QString none = QStringLiteral("<none>");
    ASSERT_NE(WriteIniValue(QStringLiteral("General"), QStringLiteral("PrioritySplit"), QStringLiteral("10.0.0.9"),
                            file, QString()),
              0);
    EXPECT_EQ(IniFile::ReadString(file, QStringLiteral("General"), QStringLiteral("PrioritySplit"), none),
              QStringLiteral("10.0.0.9"));
    // Equal to the default: the key goes.
    EXPECT_NE(WriteIniValue(QStringLiteral("General"), QStringLiteral("PrioritySplit"), QString(), file, QString()), 0);
    // An empty value against an empty default removes the key written above, so the read now gives
    // the marker.
    EXPECT_EQ(IniFile::ReadString(file, QStringLiteral("General"), QStringLiteral("PrioritySplit"), none), none);
    // Same letters in other capitals are not the default.
    EXPECT_NE(WriteIniValue(QStringLiteral("Presets"), QStringLiteral("Master1"), QStringLiteral("ABC"), file,
                            QStringLiteral("abc")),
              0);
    // The default is compared with case: "ABC" differs from the default "abc", so it is stored
    // exactly as given.
    EXPECT_EQ(IniFile::ReadString(file, QStringLiteral("Presets"), QStringLiteral("Master1"), none),
              QStringLiteral("ABC"));
    EXPECT_NE(WriteIniValue(QStringLiteral("Presets"), QStringLiteral("Master1"), QStringLiteral("abc"), file,
                            QStringLiteral("abc")),
              0);
    // Once the value equals the default, the key written just before is removed again.
    EXPECT_EQ(IniFile::ReadString(file, QStringLiteral("Presets"), QStringLiteral("Master1"), none), none);
    // A write that cannot be made reports 0.
    EXPECT_EQ(
        WriteIniValue(QStringLiteral("General"), QStringLiteral("K"), QStringLiteral("line\nbreak"), file, QString()),
        0);
}

// Fixture for the update-information check. Each test gets its own temporary folder for the file,
// and SetUp deletes the registry key first so that no earlier test's stored time can make the file
// look already read.
class UpdateInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = m_dir.filePath(QStringLiteral("UPDATES.RTF"));
        qdSettingsFunctions.DeleteRegistryKey(hkCurrentUser, m_key);
    }
    // Creates or empties the file, then sets its access and modification times to whole seconds,
    // so the stored time has no fraction.
    void Touch(time_t seconds)
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // The first entry is the access time and the second the modification time; utimensat
        // returns 0 on success.
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_file).constData(), times, 0), 0);
    }
    QString Stored() const
    {
        return qdSettingsFunctions.ReadRegistryString(
            hkCurrentUser, m_key, QStringLiteral("UpdateInformationFileDateUTC"), QStringLiteral("<none>"));
    }
    QTemporaryDir m_dir;
    QString m_file;
    const QString m_key = QStringLiteral("Software\\Quendra\\Velmar Network v3");
};

TEST_F(UpdateInfoTest, MissingFileIsNeverNewAndStoresNothing)
{
    EXPECT_FALSE(IsUpdateInfoNew(m_file, m_key));
    // Marking a missing file must leave the key untouched.
    MarkUpdateInfoRead(m_file, m_key);
    EXPECT_EQ(Stored(), QStringLiteral("<none>"));
}

TEST_F(UpdateInfoTest, NewUntilMarkedThenNewAgainWhenReplaced)
{
    // 2026-01-02 03:04:05 UTC
    const time_t first = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC).toSecsSinceEpoch();
    Touch(first);
    EXPECT_TRUE(IsUpdateInfoNew(m_file, m_key));
    MarkUpdateInfoRead(m_file, m_key);
    // The modification time is stored in UTC as date "T" time, with no zone suffix.
    EXPECT_EQ(Stored(), QStringLiteral("2026-01-02T03:04:05"));
    EXPECT_FALSE(IsUpdateInfoNew(m_file, m_key));
    // Reading the file (access time) changes nothing; writing it does.
    Touch(first + 10);
    // Ten seconds newer than the stored time counts as new.
    EXPECT_TRUE(IsUpdateInfoNew(m_file, m_key));
    // An older file than the one shown is not new.
    Touch(first - 3600);
    // An hour older than the stored time is not new, so the check asks "newer than stored", not
    // "different from stored".
    EXPECT_FALSE(IsUpdateInfoNew(m_file, m_key));
}

// A time of secs plus 123456789 ns is stored with two decimals, as ".12". The same file must then
// still read as not new, so the dropped digits must not count as a newer time.
TEST_F(UpdateInfoTest, FractionsOfTheFileTimeDoNotMakeItNewAgain)
{
    QFile f(m_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const time_t secs = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC).toSecsSinceEpoch();
    struct timespec times[2] = {{secs, 123456789}, {secs, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_file).constData(), times, 0), 0);
    MarkUpdateInfoRead(m_file, m_key);
    EXPECT_EQ(Stored(), QStringLiteral("2026-01-02T03:04:05.12"));
    EXPECT_FALSE(IsUpdateInfoNew(m_file, m_key));
}

} // namespace

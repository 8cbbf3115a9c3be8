// Unique temporary files: created exclusively under their final name, owner
// only, named from the module title.
#include "common/GetTempFile.h"
#include "common/ModuleIdentity.h"
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class GetTempFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The title has two blanks in a row, which must not reach the name prefix.
        SetModuleIdentity(QStringLiteral("VelmarNetMaster3"), QStringLiteral("Velmar  Network Master"), true);
    }
    // Lists only files, so the checks count what GetTempFile left in the folder.
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files); }
    QTemporaryDir m_dir;
};

TEST_F(GetTempFileTest, ExtensionsByTheTable)
{
    const struct
    {
        const char* extension;
        const char* ending;
    } cases[] = {{"", ".TMP"}, {"TMP", ".TMP"}, {"tmp", ".TMP"}, {"wav", ".wav"}, {"MDB", ".MDB"}};
    for (const auto& c : cases) {
        const QString name = GetTempFile(m_dir.path(), QString::fromUtf8(c.extension));
        ASSERT_FALSE(name.isEmpty()) << c.extension;
        EXPECT_TRUE(name.endsWith(QString::fromUtf8(c.ending))) << name.toStdString();
        const QFileInfo fi(name);
        // The file is made in the folder asked for, compared as absolute paths.
        EXPECT_EQ(fi.absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
        // Prefix: the title in capitals without blanks, as many letters as the system name takes.
        EXPECT_TRUE(fi.fileName().startsWith(QStringLiteral("VEL"))) << name.toStdString();
        // The file exists, is empty and only its owner may use it.
        EXPECT_TRUE(fi.isFile());
        EXPECT_EQ(fi.size(), 0);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        // Only the permission bits are compared: read and write for the owner, nothing for group
        // or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // No file of the temporary extension is left beside the others.
    int tmpFiles = 0;
    for (const QString& f : Files())
        if (f.endsWith(QStringLiteral(".TMP")))
            ++tmpFiles;
    // Three rows end in ".TMP" and there are five rows, so each call left exactly its own file and
    // nothing else.
    EXPECT_EQ(tmpFiles, 3);
    EXPECT_EQ(Files().size(), 5);
}

TEST_F(GetTempFileTest, NamesAreNeverHandedOutTwice)
{
    QSet<QString> names;
    // 200 calls in the same folder with the same extension.
    for (int i = 0; i < 200; ++i)
        names.insert(GetTempFile(m_dir.path(), QStringLiteral("WAV")));
    EXPECT_EQ(names.size(), 200);
    // Every returned name is distinct and backed by its own file.
    EXPECT_EQ(Files().size(), 200);
}

TEST_F(GetTempFileTest, EmptyFolderMeansTheUsersTemporaryFolder)
{
    const QString name = GetTempFile(QString(), QStringLiteral("TMP"));
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // This file sits in the system temporary folder, outside m_dir, so the test removes it itself.
    QFile::remove(name);
}

TEST_F(GetTempFileTest, FolderThatCannotHoldFilesGivesAnEmptyText)
{
    // A folder that does not exist gives an empty text instead of a name.
    EXPECT_TRUE(GetTempFile(m_dir.filePath(QStringLiteral("missing/folder")), QStringLiteral("TMP")).isEmpty());
}

TEST_F(GetTempFileTest, BlanksInTheTitleAreLeftOutOfThePrefix)
{
    SetModuleIdentity(QStringLiteral("x"), QStringLiteral("a  b c studio"), true);
    const QString name = GetTempFile(m_dir.path(), QStringLiteral("TMP"));
    // "a  b c studio" loses its blanks and goes to capitals, so the name starts with "ABC".
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("ABC"))) << name.toStdString();
}

TEST_F(GetTempFileTest, TitleWithoutLettersStillMakesAName)
{
    SetModuleIdentity(QStringLiteral("x"), QStringLiteral("../ /"), true);
    const QString name = GetTempFile(m_dir.path(), QString());
    ASSERT_FALSE(name.isEmpty());
    // Even a title of only dots, slashes and blanks yields a file directly inside the folder asked
    // for.
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
}

} // namespace

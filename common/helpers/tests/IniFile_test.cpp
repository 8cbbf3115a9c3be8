// INI files with the profile-file semantics: names without regard to case,
// trimmed raw values, defaults for anything missing, and writes that keep
// every other line of the file.
#include "common/helpers/IniFile.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The fixture holds a comment before any section, blanks around a name and its value, a value with
// a second '=', an empty line ending a section, and a '#' comment inside a section.
const char* const kFixture = "; settings of the studio\n"
                             "[General]\n"
                             "Name = Studio One  \n"
                             "GUID={ABC}\n"
                             "Command=a=b\n"
                             "\n"
                             "[Network]\n"
                             "# the listening port\n"
                             "Port=6931\n";

// Each test gets a fresh temporary folder with Settings.ini written from kFixture. Both are
// removed when the fixture is destroyed.
class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("Settings.ini"));
        Write(kFixture);
    }
    // Write truncates the file, so a test that changes it can call Write again to start over from
    // the fixture.
    void Write(const QByteArray& ba)
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ba);
    }
    // A missing or unreadable file gives an empty array rather than stopping the test, so the
    // comparison fails and shows the expected text.
    QByteArray Contents() const
    {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    QString m_file;
};

struct ReadCase
{
    const char* name;
    const char* section;
    const char* key;
    const char* expected;
};

// Section and key names match without regard to case. The value is everything after the first '=',
// with outer blanks trimmed. A key that exists only in another section, and a comment line, both
// give the default.
TEST_F(IniFileTest, ReadsValuesByTheRules)
{
    const ReadCase cases[] = {
        {"names without regard to case, value trimmed", "general", "NAME", "Studio One"},
        {"exact names", "General", "GUID", "{ABC}"},
        {"value runs past a second '='", "General", "Command", "a=b"},
        {"other section", "Network", "Port", "6931"},
        {"key of another section", "Network", "Name", "<default>"},
        {"missing key", "General", "Missing", "<default>"},
        {"missing section", "Nowhere", "Name", "<default>"},
        {"comment is no key", "Network", "# the listening port", "<default>"},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(IniFile::ReadString(m_file, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                      QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.name;
}

// Reads and a delete on a missing file leave it missing. The read gives the default, the section
// reads as empty, and deleting a key from it still counts as success.
TEST_F(IniFileTest, MissingFileGivesTheDefaultAndIsNotCreatedByReads)
{
    const QString missing = m_dir.filePath(QStringLiteral("none.ini"));
    EXPECT_EQ(IniFile::ReadString(missing, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_TRUE(IniFile::ReadSection(missing, QStringLiteral("A")).isEmpty());
    EXPECT_TRUE(IniFile::DeleteKey(missing, QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_FALSE(QFile::exists(missing));
}

struct WriteCase
{
    const char* name;
    std::function<bool(const QString&)> op;
    const char* expectedFile;
};

// Each row starts from the fixture and compares the whole file, so a change to any unrelated line
// fails the row. Replacing a key rewrites only its own line as "Name=value", keeping the file's
// capitals and dropping the padding. A new key goes before the blank line after the section's last
// entry, and a new section is appended after a blank line. Deleting a section also removes its
// comment lines.
TEST_F(IniFileTest, WritesKeepEveryOtherLine)
{
    // Rows for refused writes negate the call, so every op is expected to return true. These rows,
    // like the missing-key delete, must leave the file exactly as the fixture wrote it.
    const WriteCase cases[] = {
        {"replace a key written in other capitals",
         [](const QString& f) { return IniFile::WriteString(f, "GENERAL", "name", "Studio Two"); },
         "; settings of the studio\n[General]\nName=Studio Two\nGUID={ABC}\nCommand=a=b\n\n"
         "[Network]\n# the listening port\nPort=6931\n"},
        {"new key goes after the section's last entry",
         [](const QString& f) { return IniFile::WriteString(f, "General", "Priority", "10.0.0.5"); },
         "; settings of the studio\n[General]\nName = Studio One  \nGUID={ABC}\nCommand=a=b\nPriority=10.0.0.5\n\n"
         "[Network]\n# the listening port\nPort=6931\n"},
        {"new section is appended", [](const QString& f) { return IniFile::WriteString(f, "Serial", "Mode", "2"); },
         "; settings of the studio\n[General]\nName = Studio One  \nGUID={ABC}\nCommand=a=b\n\n"
         "[Network]\n# the listening port\nPort=6931\n\n[Serial]\nMode=2\n"},
        {"delete a key", [](const QString& f) { return IniFile::DeleteKey(f, "general", "GUID"); },
         "; settings of the studio\n[General]\nName = Studio One  \nCommand=a=b\n\n"
         "[Network]\n# the listening port\nPort=6931\n"},
        {"delete a missing key changes nothing",
         [](const QString& f) { return IniFile::DeleteKey(f, "General", "Nothing"); }, kFixture},
        {"delete a section with its comment lines",
         [](const QString& f) { return IniFile::DeleteSection(f, "NETWORK"); },
         "; settings of the studio\n[General]\nName = Studio One  \nGUID={ABC}\nCommand=a=b\n\n"},
        {"a value with a line break is refused",
         [](const QString& f) { return !IniFile::WriteString(f, "General", "Name", "a\n[Evil]\nx=1"); }, kFixture},
        {"a key with '=' is refused", [](const QString& f) { return !IniFile::WriteString(f, "General", "a=b", "1"); },
         kFixture},
    };
    for (const WriteCase& c : cases) {
        Write(kFixture);
        EXPECT_TRUE(c.op(m_file)) << c.name;
        EXPECT_EQ(QString::fromUtf8(Contents()), QString::fromUtf8(c.expectedFile)) << c.name;
    }
}

// Writing creates the missing folders and the file, and a new file gets "\n" line ends. Exactly
// one file is left in the folder after the write.
TEST_F(IniFileTest, WriteCreatesFileAndFoldersAndReadsBack)
{
    const QString file = m_dir.filePath(QStringLiteral("Profiles/Studio/Settings.ini"));
    ASSERT_TRUE(IniFile::WriteString(file, QStringLiteral("General"), QStringLiteral("GUID"), QStringLiteral("{X}")));
    EXPECT_EQ(IniFile::ReadString(file, QStringLiteral("general"), QStringLiteral("guid"), QString()),
              QStringLiteral("{X}"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[General]\nGUID={X}\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("Profiles/Studio"))).entryList(QDir::Files).size(), 1);
}

// The existing file uses CR LF line ends and stores 'é' as the single byte E9, which is read back
// as 'é'. After a write the line ends are still CR LF, and that character is stored as UTF-8 (C3
// A9).
TEST_F(IniFileTest, WindowsLineEndsAndCharacterSetAreKept)
{
    Write("[General]\r\nName=Caf\xE9\r\n");
    EXPECT_EQ(IniFile::ReadString(m_file, QStringLiteral("General"), QStringLiteral("Name"), QString()),
              QStringLiteral("Caf\u00E9"));
    ASSERT_TRUE(IniFile::WriteString(m_file, QStringLiteral("General"), QStringLiteral("Port"), QStringLiteral("1")));
    EXPECT_EQ(Contents(), QByteArray("[General]\r\nName=Caf\xC3\xA9\r\nPort=1\r\n"));
}

// ReadSection gives key and value pairs in file order, with trimmed values. ReadIniSection returns
// each "key=value" entry ended by a NUL character. SectionNames keeps the capitals used in the
// file.
TEST_F(IniFileTest, WholeSectionIsReadInOrder)
{
    const auto entries = IniFile::ReadSection(m_file, QStringLiteral("general"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], qMakePair(QStringLiteral("Name"), QStringLiteral("Studio One")));
    EXPECT_EQ(entries[2], qMakePair(QStringLiteral("Command"), QStringLiteral("a=b")));
    EXPECT_EQ(qdSettingsFunctions.ReadIniSection(QStringLiteral("Network"), m_file),
              QStringLiteral("Port=6931") + QChar(u'\0'));
    EXPECT_EQ(IniFile::SectionNames(m_file), QStringList({QStringLiteral("General"), QStringLiteral("Network")}));
}

} // namespace

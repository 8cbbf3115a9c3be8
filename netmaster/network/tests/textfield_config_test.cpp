// Reading and writing cTextField rules in INI files.
#include "netmaster/network/onair/cTextField.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory, so rules written by one test cannot be read by
// another; the directory and its rules.ini go away with the fixture.
class TextFieldConfig : public ::testing::Test
{
protected:
    // A failed temporary directory stops the test here, since every path that Write and Read use
    // lies inside it.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Truncates on each call, so the file holds exactly the given bytes. A failed open is only
    // recorded and the path is still returned, which leaves the read under test to find no file.
    QString Write(const QByteArray& baContent)
    {
        const QString strPath = m_dir.filePath(QStringLiteral("rules.ini"));
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(baContent);
        return strPath;
    }

    QByteArray Read(const QString& strPath) const
    {
        QFile file(strPath);
        // An unreadable file gives an empty array, so the contains checks that follow fail rather
        // than crash.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// Section "item" finds "[Item]" and key "title.start" counts for prefix "Title", so names match
// without regard to case. "Artist.Start" sits under another prefix and leaves Start at 3.
TEST_F(TextFieldConfig, ReadsEveryKeyUnderItsPrefix)
{
    const QString strFile = Write("[Item]\n"
                                  "Title.LineNumber=2\n"
                                  "title.start=3\n"
                                  "Title.Length=12abc\n"
                                  "Title.CorrectCase=3\n"
                                  "Title.HTMLCellNumber=4\n"
                                  "Title.Prefix=T{3A}\n"
                                  "Title.Suffix={7C}\n"
                                  "Artist.Start=9\n");
    cTextField field;
    field.ReadFromConfigFile(strFile, QStringLiteral("item"), QStringLiteral("Title"));
    EXPECT_EQ(field.LineNumber, 2);
    EXPECT_EQ(field.Start, 3);
    EXPECT_EQ(field.Length, 12) << "the leading number counts";
    EXPECT_EQ(field.CorrectCase, 3);
    EXPECT_EQ(field.HTMLCellNumber, 4);
    EXPECT_EQ(field.RawPrefix(), QStringLiteral("T{3A}"));
    EXPECT_EQ(field.Prefix(), QStringLiteral("T:"));
    EXPECT_EQ(field.Suffix(), QStringLiteral("|"));
}

// Reads First and then Second into the same field. The 0, the -3, the word and the empty prefix
// keep the values from First, and only the usable Suffix ";" is taken.
TEST_F(TextFieldConfig, OnlyUsableValuesChangeTheRule)
{
    const QString strFile = Write("[First]\n"
                                  "F.Start=4\nF.Length=6\nF.Prefix=ab\nF.LineNumber=2\n"
                                  "[Second]\n"
                                  "F.Start=0\nF.Length=-3\nF.LineNumber=junk\nF.Prefix=\nF.Suffix=;\n");
    cTextField field;
    field.ReadFromConfigFile(strFile, QStringLiteral("First"), QStringLiteral("F"));
    field.ReadFromConfigFile(strFile, QStringLiteral("Second"), QStringLiteral("F"));
    EXPECT_EQ(field.Start, 4);
    EXPECT_EQ(field.Length, 6);
    EXPECT_EQ(field.LineNumber, 2);
    EXPECT_EQ(field.RawPrefix(), QStringLiteral("ab"));
    EXPECT_EQ(field.RawSuffix(), QStringLiteral(";"));

    // Missing file, section or an empty argument: nothing changes.
    field.ReadFromConfigFile(m_dir.filePath(QStringLiteral("none.ini")), QStringLiteral("First"), QStringLiteral("F"));
    field.ReadFromConfigFile(strFile, QString(), QStringLiteral("F"));
    field.ReadFromConfigFile(strFile, QStringLiteral("First"), QString());
    EXPECT_EQ(field.Start, 4);
    EXPECT_EQ(field.RawPrefix(), QStringLiteral("ab"));
}

// A 300-character prefix is kept as its first 255 characters rather than dropped.
TEST_F(TextFieldConfig, TextsAreCutTo255Characters)
{
    const QByteArray baLong(300, 'p');
    const QString strFile = Write("[S]\nX.Prefix=" + baLong + "\n");
    cTextField field;
    field.ReadFromConfigFile(strFile, QStringLiteral("S"), QStringLiteral("X"));
    EXPECT_EQ(field.RawPrefix(), QString(255, QLatin1Char('p')));
}

// Start=1 gives the rule a step to cut with; without one GetField would return the default. The
// list splits at bare commas, so {2C} is an entry of its own, giving ",", "-", "" and "AND"; each
// match becomes a single blank.
TEST_F(TextFieldConfig, ReplaceWithSpacesTakesEscapedCommas)
{
    const QString strFile = Write("[S]\n"
                                  "X.Start=1\n"
                                  "X.ReplaceWithSpaces={2C},-,,AND\n");
    cTextField field;
    field.ReadFromConfigFile(strFile, QStringLiteral("S"), QStringLiteral("X"));
    // Commas and hyphens become blanks, the empty entry replaces nothing and
    // the texts are found without regard to case.
    EXPECT_EQ(field.GetField(QStringLiteral("Rock,Roll-Live and more"), QString()),
              QStringLiteral("Rock Roll Live   more"));
}

// Writing into an existing section keeps the lines it does not own and removes keys whose value is
// 0 or empty, so the old X.Start=5 and X.Prefix=old vanish instead of being read back.
TEST_F(TextFieldConfig, WrittenRuleReadsBackAndDropsEmptyKeys)
{
    const QString strFile = Write("[S]\n"
                                  "; kept comment\n"
                                  "X.Start=5\n"
                                  "X.Prefix=old\n"
                                  "Other=1\n");
    cTextField field;
    field.LineNumber = 2;
    field.Length = 4;
    field.CorrectCase = 1;
    field.SetRawSuffix(QStringLiteral("{2C}"));
    field.WriteToConfigFile(strFile, QStringLiteral("S"), QStringLiteral("X"));

    const QByteArray baWritten = Read(strFile);
    EXPECT_TRUE(baWritten.contains("; kept comment"));
    EXPECT_TRUE(baWritten.contains("Other=1"));
    EXPECT_FALSE(baWritten.contains("X.Start")) << "0 removes the key";
    EXPECT_FALSE(baWritten.contains("X.Prefix")) << "an empty text removes the key";
    EXPECT_FALSE(baWritten.contains("X.HTMLCellNumber"));
    EXPECT_FALSE(baWritten.contains("X.ReplaceWithSpaces"));

    cTextField copy;
    copy.ReadFromConfigFile(strFile, QStringLiteral("S"), QStringLiteral("X"));
    EXPECT_EQ(copy.LineNumber, 2);
    EXPECT_EQ(copy.Length, 4);
    EXPECT_EQ(copy.CorrectCase, 1);
    EXPECT_EQ(copy.Start, 0);
    EXPECT_EQ(copy.RawSuffix(), QStringLiteral("{2C}"));
    EXPECT_EQ(copy.GetField(QStringLiteral("x\nabc,d"), QString()), QStringLiteral("ABC"));
}

// Reading and then writing under another section and prefix must keep the escaped comma as one
// entry, so the copy still turns both "," and "-" in "a,b-c" into blanks.
TEST_F(TextFieldConfig, ReplacementListIsWrittenAsRead)
{
    const QString strFile = Write("[S]\nX.Start=1\nX.ReplaceWithSpaces={2C},-\n");
    cTextField field;
    field.ReadFromConfigFile(strFile, QStringLiteral("S"), QStringLiteral("X"));
    field.WriteToConfigFile(strFile, QStringLiteral("T"), QStringLiteral("Y"));
    cTextField copy;
    copy.ReadFromConfigFile(strFile, QStringLiteral("T"), QStringLiteral("Y"));
    EXPECT_EQ(copy.GetField(QStringLiteral("a,b-c"), QString()), QStringLiteral("a b c"));
}

} // namespace

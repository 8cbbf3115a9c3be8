// Language files in their three places and forms, the choice of the current
// language, hostile files, and the locale values.
#include "common/localisation/LanguageFile.h"
#include "common/localisation/LocalisationFN.h"

#include "common/testsupport/DebugLogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, so paths like Languages/lang-44.txt work in a fresh temporary
// folder. ASSERT_TRUE only returns from this helper, so the calling test carries on after a failed
// open.
void WriteFile(const QString& strPath, const QByteArray& baBytes)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(baBytes);
}

// A locale with code 44 and code page 1252; the native name is left empty.
LocaleValues UkLocale()
{
    LocaleValues values;
    values.CountryCode = 44;
    values.CountryName = QStringLiteral("United Kingdom");
    values.AnsiCodePage = QStringLiteral("1252");
    return values;
}

struct FileSpec
{
    const char* path; // below the program folder
    const char* content;
};

struct LoadCase
{
    const char* name;
    std::vector<FileSpec> files;
    // Expected table: "name=code" per record, in order.
    std::vector<std::string> records;
    int32_t currentCode;
    int32_t currentLanguage;
};

// One "name=code" string per record, from record 1 up, so whole tables compare in order.
std::vector<std::string> Records(const cLocalisation& loc)
{
    std::vector<std::string> out;
    for (int32_t i = 1; i <= loc.NumberLanguages(); ++i)
        out.push_back(
            (loc.Language(i)->Name + QStringLiteral("=") + QString::number(loc.Language(i)->Code)).toStdString());
    return out;
}

TEST(LanguageFiles, PlacesFormsAndChoice)
{
    // Each case gives the files, the expected table, and the current code and language after
    // InitLocalisation(true). The bad-codes case lists B, C, A because lang-0 and lang-99999 sort
    // before lang-abc. The one-field case loses lang-44 for lack of names and lang-45 for being
    // empty, which leaves only code 49, so the code turns to 1 with language 0.
    const LoadCase cases[] = {
        {"no files: empty table, code 1", {}, {}, 1, 0},
        {"two lang- files in Languages, codes from names",
         {{"Languages/lang-44.txt", "x\tEnglish\n1\tHello\n"}, {"Languages/lang-49-de.txt", "x\tDeutsch\n1\tHallo\n"}},
         {"English=44", "Deutsch=49"},
         44,
         1},
        {"Languages folder wins over files beside the program",
         {{"Languages/lang-49.txt", "x\tDeutsch\n"}, {"lang-44.txt", "x\tEnglish\n"}},
         {"Deutsch=49"},
         1,
         0},
        {"lang- files beside the program when Languages has none",
         {{"lang-44.txt", "x\tEnglish\tScots\n1\ta\tb\n"}, {"language.txt", "x\tFrancais (33)\n"}},
         {"English=44", "Scots=44"},
         44,
         1},
        {"language.txt: codes from the names, none gives 1",
         {{"language.txt", "x\tEnglish (44)\tDeutsch (49)\tPlain\n"}},
         {"English (44)=44", "Deutsch (49)=49", "Plain=1"},
         44,
         1},
        {"no 44 but a language of code 1",
         {{"language.txt", "x\tPlain\tDeutsch (49)\n"}},
         {"Plain=1", "Deutsch (49)=49"},
         1,
         1},
        {"two languages with the same code: the first wins",
         {{"Languages/lang-44-a.txt", "x\tFirst\n"}, {"Languages/lang-44-b.txt", "x\tSecond\n"}},
         {"First=44", "Second=44"},
         44,
         1},
        {"bad codes in file names give 1",
         {{"Languages/lang-abc.txt", "x\tA\n"},
          {"Languages/lang-0.txt", "x\tB\n"},
          {"Languages/lang-99999.txt", "x\tC\n"}},
         {"B=1", "C=1", "A=1"},
         1,
         1},
        {"a first line without a second field and an empty file add nothing",
         {{"Languages/lang-44.txt", "only one field\n1\tx\n"},
          {"Languages/lang-45.txt", ""},
          {"Languages/lang-49.txt", "x\tDeutsch\n"}},
         {"Deutsch=49"},
         1,
         0},
    };
    // A fresh temporary folder per case, so no case sees another's files.
    for (const LoadCase& c : cases) {
        QTemporaryDir dir;
        for (const FileSpec& f : c.files)
            WriteFile(dir.filePath(QString::fromUtf8(f.path)), QByteArray(f.content));
        // The temporary folder is the only one searched, so no language files outside it can enter
        // the table.
        cLocalisation loc({dir.path()}, UkLocale);
        loc.InitLocalisation(true);
        EXPECT_EQ(Records(loc), c.records) << c.name;
        EXPECT_EQ(loc.CurrentLanguageCode(), c.currentCode) << c.name;
        EXPECT_EQ(loc.CurrentLanguage(), c.currentLanguage) << c.name;
    }
}

struct TextCase
{
    const char* name;
    const char* content;
    int32_t language;
    int32_t number;
    const char* expected;
};

TEST(LanguageFiles, TextLines)
{
    // Two languages, English and Deutsch; the first field of the first line is not a name. Each
    // later line is a number, then one text per language. Number 5 is never given, and 13 carries
    // an extra field past the last language.
    const char* file = "ignored\tEnglish\tDeutsch\n"
                       "3\tThree\tDrei\n"
                       "  \t7\tSeven\n"
                       "x9\tnot read\tnicht\n"
                       "\n"
                       "12\tOnly English\n"
                       "13\tA\tB\tbeyond the last language\n"
                       "0\tzero is no text line\tnull\n";
    const TextCase cases[] = {
        {"text of the first column", file, 1, 3, "Three"},
        {"text of the second column", file, 2, 3, "Drei"},
        {"blanks and tabs before the number", file, 1, 7, "Seven"},
        {"fewer texts than languages leaves the rest empty", file, 2, 7, ""},
        {"numbers between leave empty texts", file, 1, 5, ""},
        {"a non-numeric first field is not read", file, 1, 9, ""},
        {"short line, first language", file, 1, 12, "Only English"},
        {"short line, second language", file, 2, 12, ""},
        {"texts beyond the last language are not read", file, 2, 13, "B"},
        {"text number 0 is no text line", file, 1, 0, ""},
    };
    for (const TextCase& c : cases) {
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("Languages/lang-44.txt")), QByteArray(c.content));
        cLocalisation loc({dir.path()}, UkLocale);
        loc.InitLocalisation(true);
        ASSERT_EQ(loc.NumberLanguages(), 2) << c.name;
        // Language numbers are 1-based, so 1 is the English column and 2 the Deutsch one.
        EXPECT_EQ(loc.Language(c.language)->Text(c.number), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(LanguageFiles, SecondFileWithFewerTextsKeepsTheFirstWhole)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("Languages/lang-44.txt")), "x\tEnglish\n1\tone\n50\tfifty\n");
    WriteFile(dir.filePath(QStringLiteral("Languages/lang-49.txt")), "x\tDeutsch\n2\tzwei\n");
    cLocalisation loc({dir.path()}, UkLocale);
    loc.InitLocalisation(true);
    ASSERT_EQ(loc.NumberLanguages(), 2);
    EXPECT_EQ(loc.Language(1)->Text(50), QStringLiteral("fifty"));
    // TextCount comes from each record's own file: highest number 50 gives 51 for English, and 2
    // gives 3 for Deutsch.
    EXPECT_EQ(loc.Language(1)->TextCount, 51);
    EXPECT_EQ(loc.Language(2)->Text(2), QStringLiteral("zwei"));
    EXPECT_EQ(loc.Language(2)->TextCount, 3);
}

TEST(LanguageFiles, HostileTextNumbersAreSkippedWithOneLogLineEach)
{
    DebugLogCapture log;
    QTemporaryDir dir;
    // Three numbers are rejected: 2147483647, one that overflows 32 bits, and 12abc. 999999 is
    // accepted, so TextCount reaches 1000000 while only two texts are stored.
    WriteFile(dir.filePath(QStringLiteral("language.txt")),
              "x\tEnglish (44)\n"
              "2147483647\thuge\n"
              "99999999999999999999\toverflow\n"
              "12abc\tjunk after the number\n"
              "999999\tlast allowed\n"
              "4\tfine\n");
    cLocalisation loc({dir.path()}, UkLocale);
    loc.InitLocalisation(true);
    ASSERT_EQ(loc.NumberLanguages(), 1);
    const LanguageRecord* pEnglish = loc.Language(1);
    EXPECT_EQ(pEnglish->Text(4), QStringLiteral("fine"));
    EXPECT_EQ(pEnglish->Text(999999), QStringLiteral("last allowed"));
    EXPECT_EQ(pEnglish->Texts.size(), 2u);
    EXPECT_EQ(pEnglish->TextCount, 1000000);
    EXPECT_EQ(log.Text().count(QStringLiteral("skipped: text number")), 3) << log.Text().toStdString();
}

TEST(LanguageFiles, ReadAtMostOncePerProcessAndLanguageChoice)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("Languages/lang-1.txt")), "x\tUS\n");
    WriteFile(dir.filePath(QStringLiteral("Languages/lang-44.txt")), "x\tUK\n");
    WriteFile(dir.filePath(QStringLiteral("Languages/lang-49.txt")), "x\tDE\n");
    cLocalisation loc({dir.path()}, UkLocale);
    loc.InitLocalisation(true);
    // The second call finds the table already loaded, so the three records are not added again.
    loc.InitLocalisation(true);
    EXPECT_EQ(loc.NumberLanguages(), 3);

    // The files sort as lang-1, lang-44, lang-49, so US, UK and DE are records 1, 2 and 3.
    loc.SetLanguage(49);
    EXPECT_EQ(loc.CurrentLanguageCode(), 49);
    EXPECT_EQ(loc.CurrentLanguage(), 3);
    loc.SetLanguage(33); // no French: the language of 44, the code stays 33
    EXPECT_EQ(loc.CurrentLanguageCode(), 33);
    EXPECT_EQ(loc.CurrentLanguage(), 2);
    EXPECT_EQ(loc.FindLanguage(7), 0);
}

TEST(LanguageFiles, WithoutCode44TheChoiceFor44FallsBackToCode1)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("Languages/lang-49.txt")), "x\tDE\n");
    WriteFile(dir.filePath(QStringLiteral("Languages/lang-1.txt")), "x\tUS\n");
    cLocalisation loc({dir.path()}, UkLocale);
    loc.InitLocalisation(true);
    // InitLocalisation has already fallen back to code 1; asking for 44 again keeps code 44 but
    // picks record 1, the code-1 language.
    loc.SetLanguage(44);
    EXPECT_EQ(loc.CurrentLanguageCode(), 44);
    EXPECT_EQ(loc.CurrentLanguage(), 1); // lang-1.txt lists first
}

TEST(LanguageFiles, WindowsAnsiFileIsRead)
{
    QTemporaryDir dir;
    // Bytes above 127 that are not valid UTF-8; the expectations below show them read as accented
    // Latin letters.
    WriteFile(dir.filePath(QStringLiteral("lang-33.txt")),
              QByteArray("x\tFran\xe7"
                         "ais\n1\tD\xe9j\xe0\n"));
    cLocalisation loc({dir.path()}, UkLocale);
    loc.InitLocalisation(true);
    ASSERT_EQ(loc.NumberLanguages(), 1);
    EXPECT_EQ(loc.Language(1)->Name, QStringLiteral("Fran\u00e7ais"));
    EXPECT_EQ(loc.Language(1)->Text(1), QStringLiteral("D\u00e9j\u00e0"));
}

TEST(LocaleValuesTest, CharacterSetsAndNul)
{
    // Code pages outside the table, 1252 included, give 0, as does an empty text.
    const std::pair<const char*, int16_t> cases[] = {
        {"932", 128}, {"1250", 238}, {"1251", 204}, {"1252", 0}, {"1257", 186}, {"437", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsetFromCodePage(QString::fromLatin1(c.first)), c.second) << c.first;
    EXPECT_EQ(CutAtNul(QStringLiteral("United Kingdom") + QChar(0) + QStringLiteral("junk")),
              QStringLiteral("United Kingdom"));

    // FromLocale fills CharacterSet itself, so 1251 yields 204 without InitLocalisation.
    const LocaleValues russia = LocaleValues::FromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(russia.CountryCode, 7);
    EXPECT_EQ(russia.AnsiCodePage, QStringLiteral("1251"));
    EXPECT_EQ(russia.CharacterSet, 204);
    const LocaleValues uk = LocaleValues::FromLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(uk.CountryCode, 44);
    EXPECT_EQ(uk.CountryName, QStringLiteral("United Kingdom"));
    EXPECT_EQ(uk.CharacterSet, 0);
}

} // namespace

// Serial profiles: the incoming code list, the decoding of codes, reading a
// profile into the network control, copying the shipped profiles and the
// removal of ignore sections from received text.

#include "netmaster/network/settings/SerialProfiles.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/settings/cSerialProfile.h"
#include "netmaster/network/settings/cSettings.h"

#include "common/helpers/QuendraPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Joins the entries into one block in which every entry, the last one included, ends with a NUL
// character; for example {"A=1", "B=2"} gives "A=1\0B=2\0", and an empty list gives an empty
// string.
QString Entries(std::initializer_list<const char*> entries)
{
    QString text;
    for (const char* e : entries)
        text += QString::fromUtf8(e) + QChar(0);
    return text;
}

// Parent folders are made first because QFile::open does not create directories, and Truncate
// makes a rewrite replace the old contents. ASSERT_TRUE in a void helper only leaves the helper,
// so the calling test goes on after a failed open.
void WriteFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The file is opened read-write because setFileTime works only on an open file. The copy test uses
// this to set which of two copies is newer.
void SetModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// A file that cannot be opened reads as an empty string, so a row that expects "" also shows that
// the file was never created.
QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Each "code=action" entry becomes "code=short " with a trailing blank. GROUP and CART become GR
// and CA plus a number, BREAK, KILL and TEST become two letters, the keywords match in any case,
// and any other action (STOP here) is kept as written.
TEST(SerialCodeList, EntriesBecomeActionCodes)
{
    struct Row
    {
        const char* name;
        QString entries;
        QString list;
    };
    // Number rules traced from the rows: "GROUP5" gives GR5, "GROUP" alone gives GR0, the S of
    // "GROUPS 5" stops the number at 0, and "CART 1 2" skips the blank to give CA12. Entries with
    // an empty code or no '=' are dropped, the walk stops at an empty entry, and text after the
    // last NUL is not used.
    const std::vector<Row> rows = {
        {"the five keywords and another action",
         Entries({"A1=GROUP 12", "A2=cart 7", "A3=Break", "A4=kill", "A5=Test", "A6=STOP"}),
         "A1=GR12 A2=CA7 A3=BR A4=KI A5=TE A6=STOP "},
        {"code is decoded before it is appended", Entries({"%02GO%03=GROUP 3"}),
         QString(QChar(2)) + "GO" + QChar(3) + "=GR3 "},
        {"plus is a blank in the code", Entries({"GO+NOW=BREAK"}), "GO NOW=BR "},
        {"number right after GROUP", Entries({"X=GROUP5"}), "X=GR5 "},
        {"GROUP alone", Entries({"X=GROUP"}), "X=GR0 "},
        {"the S of GROUPS stops the number", Entries({"X=GROUPS 5"}), "X=GR0 "},
        {"blanks inside the number are skipped", Entries({"X=CART 1 2"}), "X=CA12 "},
        {"entry without a code is skipped", Entries({"=GROUP 1", "noequals", "B=KILL"}), "B=KI "},
        {"empty section", QString(), ""},
        {"walk ends at an empty entry", Entries({"A=KILL", "", "B=TEST"}), "A=KI "},
        {"entry without its NUL is not used", Entries({"A=KILL"}) + "B=TEST", "A=KI "},
    };
    // Every row goes through the same EXPECT, so the trace names the row that failed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cSerialProfile::BuildIncomingCodeList(row.entries), row.list);
    }
}

TEST(SerialCodeList, OnlyTheFirst30000CharactersAreUsed)
{
    QString entries;
    int count = 0;
    // Entries are added until the text is at least 30000 characters long, so the loop stops
    // exactly at the limit.
    while (entries.size() < 30000) {
        // Width 5, base 10 and zero padding give fixed-length codes: count 7 becomes
        // "C00007=KILL".
        entries += QStringLiteral("C%1=KILL").arg(count, 5, 10, QLatin1Char('0')) + QChar(0);
        ++count;
    }
    // Every entry is 12 characters with its NUL: 2500 fit exactly.
    const QString list = cSerialProfile::BuildIncomingCodeList(entries);
    // The last entry that fits, number 2499, still appears in the list.
    EXPECT_TRUE(list.endsWith(QStringLiteral("C02499=KI ")));
    EXPECT_FALSE(list.contains(QStringLiteral("C02500")));
}

// '+' becomes a blank and %XX becomes one character. "%E9" gives U+00E9 but "%80" gives U+20AC, so
// byte values are mapped through a code page and are not copied straight to the same code point.
TEST(SerialCodeDecoding, PlusAndPercentEscapes)
{
    struct Row
    {
        QString in, out;
    };
    // More traces from the rows: "%2B" gives a literal '+' that is not turned into a blank again,
    // so decoding is one pass. "%%41" stays unchanged, so the %41 after a stray '%' is not
    // decoded. "end%4" decodes a single hex digit at the end of the text, while "%4z" and "%zz"
    // stay literal.
    const std::vector<Row> rows = {
        {"%02", QString(QChar(2))},
        {"a+b", "a b"},
        {"%41%62", "Ab"},
        {"100%", "100%"},
        {"%zz", "%zz"},
        {"%E9", QString(QChar(0xE9))},
        {"%80", QString(QChar(0x20AC))},
        {"", ""},
        {"%2B stays", "+ stays"},
        {"%%41", "%%41"},
        {"end%4", QStringLiteral("end") + QChar(4)},
        {"%4z", "%4z"},
        {"no escape", "no escape"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in.toStdString());
        EXPECT_EQ(cSerialProfile::DecodeCode(row.in), row.out);
    }
}

// Every test points the profile source folders at its own new temporary folder. TearDown resets
// the list to empty so no later test looks in a folder that QTemporaryDir has already deleted.
class SerialProfileFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shipped.isValid());
        SetSerialProfileSourceFolders({shipped.path()});
    }
    void TearDown() override { SetSerialProfileSourceFolders({}); }

    QTemporaryDir shipped;
};

// [CommandCodes] values go through the same decoding as the codes: %02 gives char 2, and %03%0D
// gives chars 3 and 13. [IncomingSerialCodes] is read as lines here, not as NUL-separated text,
// and still gives the same list form.
TEST_F(SerialProfileFiles, ProfileIsReadIntoTheNetworkControl)
{
    const QString file = shipped.path() + "/Full.ns3";
    WriteFile(file,
              "[General]\nProfileName=Full profile\nProfileMode=11\nMonitorPort=7000\n"
              "[CommandCodes]\nStartCode=%02\nEndCode=%03%0D\nPacketLength=12\n"
              "[IncomingSerialCodes]\nG1=GROUP 1\nK=KILL\n");
    cNetworkControl nc;
    ASSERT_TRUE(nc.ReadSerialProfile(file));
    EXPECT_EQ(nc.SerialProfileMode, 11);
    EXPECT_EQ(nc.SerialMonitorPort, 7000);
    EXPECT_EQ(nc.SerialStartCode, QString(QChar(2)));
    EXPECT_EQ(nc.SerialEndCode, QString(QChar(3)) + QChar(13));
    EXPECT_EQ(nc.SerialPacketLength, 12);
    EXPECT_EQ(nc.SerialControlString, QStringLiteral("G1=GR1 K=KI "));
}

// A profile that has only a name gives mode 1 and zero or empty for the other fields. The old
// control string is replaced, not kept.
TEST_F(SerialProfileFiles, MissingKeysGiveDefaults)
{
    const QString file = shipped.path() + "/Sparse.ns3";
    WriteFile(file, "[General]\nProfileName=Sparse\n");
    cNetworkControl nc;
    nc.SerialControlString = QStringLiteral("old ");
    ASSERT_TRUE(nc.ReadSerialProfile(file));
    EXPECT_EQ(nc.SerialProfileMode, 1);
    EXPECT_EQ(nc.SerialMonitorPort, 0);
    EXPECT_EQ(nc.SerialStartCode, QString());
    EXPECT_EQ(nc.SerialPacketLength, 0);
    EXPECT_EQ(nc.SerialControlString, QString());
    // No ignore sections: text passes unchanged.
    EXPECT_EQ(nc.SerialProcessString(QStringLiteral("x<ABC>y")), QStringLiteral("x<ABC>y"));
}

// An empty file and a missing file both return false, and every field keeps the value it had
// before the call.
TEST_F(SerialProfileFiles, MissingOrEmptyProfileChangesNothing)
{
    const QString empty = shipped.path() + "/Empty.ns3";
    WriteFile(empty, QString());
    cNetworkControl nc;
    nc.SerialProfileMode = 11;
    nc.SerialControlString = QStringLiteral("A=BR ");
    EXPECT_FALSE(nc.ReadSerialProfile(empty));
    EXPECT_FALSE(nc.ReadSerialProfile(shipped.path() + "/Nowhere.ns3"));
    EXPECT_EQ(nc.SerialProfileMode, 11);
    EXPECT_EQ(nc.SerialControlString, QStringLiteral("A=BR "));
}

// Rule under test: a shipped .ns3 is copied when the target lacks it or when the shipped copy is
// newer. A newer local copy stays as it is, files that exist only in the target stay, and files
// that are not .ns3 are not copied.
TEST_F(SerialProfileFiles, ShippedProfilesAreCopiedWhenNewer)
{
    const QString target = QuendraPaths::CommonAppData() + "/copytest";
    QDir().mkpath(target);
    // The base time is two days back, so both set times, the base time and one hour later, are in
    // the past.
    const QDateTime t0 = QDateTime::currentDateTime().addDays(-2);

    WriteFile(shipped.path() + "/New.ns3", "[General]\nProfileName=shipped new\n");
    WriteFile(shipped.path() + "/Newer.ns3", "[General]\nProfileName=shipped newer\n");
    WriteFile(shipped.path() + "/Older.ns3", "[General]\nProfileName=shipped older\n");
    WriteFile(shipped.path() + "/notaprofile.txt", "x");
    WriteFile(target + "/Newer.ns3", "[General]\nProfileName=copy of newer\n");
    WriteFile(target + "/Older.ns3", "[General]\nProfileName=local edit\n");
    WriteFile(target + "/Local.ns3", "[General]\nProfileName=local only\n");
    SetModified(shipped.path() + "/Newer.ns3", t0.addSecs(3600));
    SetModified(target + "/Newer.ns3", t0);
    SetModified(shipped.path() + "/Older.ns3", t0);
    SetModified(target + "/Older.ns3", t0.addSecs(3600));

    CopyShippedSerialProfiles(target);

    struct Row
    {
        const char* file;
        QString content;
    };
    const std::vector<Row> rows = {
        {"New.ns3", "[General]\nProfileName=shipped new\n"},
        {"Newer.ns3", "[General]\nProfileName=shipped newer\n"},
        {"Older.ns3", "[General]\nProfileName=local edit\n"},
        {"Local.ns3", "[General]\nProfileName=local only\n"},
        {"notaprofile.txt", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(ReadAll(target + "/" + row.file), row.content);
    }

    // Only the four .ns3 files are listed, and Local.ns3 comes first with its ProfileName as the
    // display name.
    const std::vector<SerialProfileEntry> listed = ListSerialProfiles(target);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].FileName, QStringLiteral("Local.ns3"));
    EXPECT_EQ(listed[0].DisplayName, QStringLiteral("local only"));
}

// A profile with no [General] ProfileName key is still listed, under the fixed text "No Name
// Found".
TEST_F(SerialProfileFiles, ProfileWithoutANameIsListedAsNoNameFound)
{
    const QString target = QuendraPaths::CommonAppData() + "/listtest";
    WriteFile(target + "/Anon.ns3", "[Logging]\nIgnoreSectionCount=0\n");
    const auto listed = ListSerialProfiles(target);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].DisplayName, QStringLiteral("No Name Found"));
}

// cSettings::ReadSettings copies the shipped profiles into the folder of this settings profile and
// reads the serial profile named by [Serial] ProfileName in that folder's Settings.ini.
TEST_F(SerialProfileFiles, SettingsReadCopiesAndReadsTheChosenProfileFromOneFolder)
{
    WriteFile(shipped.path() + "/Studio.ns3", "[General]\nProfileMode=11\n[IncomingSerialCodes]\nP=BREAK\n");
    const QString profile = QStringLiteral("SerialRead");
    const QString folder = cNetworkControl::SerialProfileFolderOf(profile);
    WriteFile(folder + "/Settings.ini", "[Serial]\nProfileName=Studio.ns3\n");

    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(profile));
    const cNetworkControl& nc = *settings.NetworkControl;
    EXPECT_EQ(nc.SerialProfileFolder(), folder);
    EXPECT_TRUE(QFile::exists(folder + "/Studio.ns3"));
    EXPECT_EQ(nc.SerialProfileMode, 11);
    EXPECT_EQ(nc.SerialControlString, QStringLiteral("P=BR "));
    // The dialog lists the same folder the read used.
    const auto listed = ListSerialProfiles(nc.SerialProfileFolder());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].FileName, QStringLiteral("Studio.ns3"));
}

TEST_F(SerialProfileFiles, SerialProfileNameThatIsNoFileNameIsNotRead)
{
    // A profile outside the serial-profile folder that a bad name would reach.
    const QString profile = QStringLiteral("Escape");
    const QString folder = cNetworkControl::SerialProfileFolderOf(profile);
    // cleanPath resolves the "..", so the file is written in the parent of the serial profile
    // folder.
    WriteFile(QDir::cleanPath(folder + "/../Evil.ns3"), "[General]\nProfileMode=99\n");
    WriteFile(folder + "/Settings.ini", "[Serial]\nProfileName=../Evil.ns3\n");
    cNetworkControl nc;
    // The settings read still succeeds. Only the serial profile with a path in its name is
    // refused, so the mode keeps its initial value of 0 rather than taking the file's 99.
    ASSERT_TRUE(nc.ReadSettings(profile));
    EXPECT_EQ(nc.SerialProfileMode, 0);
}

// The leading signed number is taken: "12abc" gives 12 and "abc" or an empty value gives 0, not
// the default. A value too large for int32 and a missing key both give the default of 5.
TEST(SerialProfileNumbers, IniIntegerReadTakesTheLeadingNumber)
{
    const QString file = QuendraPaths::CommonAppData() + "/numbers.ini";
    WriteFile(file, "[N]\nplain=42\nneg=-7\njunk=abc\ntail=12abc\nhuge=99999999999\nempty=\n");
    struct Row
    {
        const char* key;
        int32_t value;
    };
    const std::vector<Row> rows = {
        {"plain", 42}, {"neg", -7}, {"junk", 0}, {"tail", 12}, {"huge", 5}, {"empty", 0}, {"missing", 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(ReadIniInteger(file, "N", row.key, 5), row.value);
    }
}

// Every text from a prefix through its suffix is removed, the markers included, so "x<ABC>y<ABC>"
// gives "xy".
TEST_F(SerialProfileFiles, IgnoreSectionsAreCutFromReceivedText)
{
    const QString file = shipped.path() + "/Ignore.ns3";
    WriteFile(file, "[Logging]\nIgnoreSectionCount=1\nIgnoreSection1.Prefix=<\nIgnoreSection1.Suffix=>\n");
    cNetworkControl nc;
    ASSERT_TRUE(nc.ReadSerialProfile(file));
    EXPECT_EQ(nc.SerialProcessString(QStringLiteral("x<ABC>y<ABC>")), QStringLiteral("xy"));
    EXPECT_EQ(nc.SerialProcessString(QStringLiteral("plain")), QStringLiteral("plain"));

    // A second profile with fewer sections leaves only its own.
    const QString none = shipped.path() + "/NoIgnore.ns3";
    WriteFile(none, "[General]\nProfileMode=1\n");
    // Reading another profile replaces the ignore sections rather than adding to them, so none
    // remain.
    ASSERT_TRUE(nc.ReadSerialProfile(none));
    EXPECT_EQ(nc.SerialProcessString(QStringLiteral("x<ABC>y")), QStringLiteral("x<ABC>y"));
}

// A count far above the sections present does not make the read fail, and section 1 still applies.
TEST_F(SerialProfileFiles, WildIgnoreSectionCountIsHeld)
{
    const QString file = shipped.path() + "/Wild.ns3";
    WriteFile(file, "[Logging]\nIgnoreSectionCount=2000000000\nIgnoreSection1.Prefix=<\nIgnoreSection1.Suffix=>\n");
    cNetworkControl nc;
    ASSERT_TRUE(nc.ReadSerialProfile(file));
    EXPECT_EQ(nc.SerialProcessString(QStringLiteral("a<B>c")), QStringLiteral("ac"));
}

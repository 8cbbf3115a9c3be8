// Reading on-air information files into log items with cZorbaneFileSource.
#include "common/testsupport/DebugLogCapture.h"
#include "netmaster/network/onair/cZorbaneFileSource.h"
#include "netmaster/contracts/qdLogItem.h"
#include "netmaster/contracts/qdLogItems.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// There is one row per log item, with length in seconds.
struct Expected
{
    QString type;
    QString title;
    QString artist;
    QString hdReference;
    float length;
};

// Each test gets its own temporary directory and a fresh source, so nothing read or written
// carries over between tests.
class OnAirSource : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A failed open is recorded but does not stop the test, and the path is returned either way.
    QString WriteFile(const QString& strName, const QByteArray& baContent)
    {
        const QString strPath = m_dir.filePath(strName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(baContent);
        return strPath;
    }

    // The file gets a last-modified time of its own, so a rewrite within the
    // same instant still counts as a change.
    void Touch(const QString& strPath, int lSecondsAgo)
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // CheckSource compares this time with the one it stored on its last read, so distinct
        // times decide whether a rewrite counts as new.
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-lSecondsAgo), QFileDevice::FileModificationTime));
    }

    // Items are numbered from 1, so expected[i] is compared with Item(i + 1).
    void ExpectItems(const std::vector<Expected>& expected)
    {
        const auto items = m_source.LogItems();
        // The count must match exactly before any item is indexed.
        ASSERT_EQ(items->Count(), static_cast<int32_t>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("item " + std::to_string(i + 1));
            const auto item = items->Item(static_cast<int32_t>(i + 1));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->Type, expected[i].type);
            EXPECT_EQ(item->Title, expected[i].title);
            EXPECT_EQ(item->Artist, expected[i].artist);
            EXPECT_EQ(item->HDReference, expected[i].hdReference);
            EXPECT_FLOAT_EQ(item->Length, expected[i].length);
        }
    }

    // Fields separated by "|": status|type|title|artist|reference|length.
    QString LinePerItemProfile()
    {
        // Each field is cut between its prefix and suffix, with Start giving a character position.
        // For example, "P|SONG|Big Song||Joe|ref=A1|len=3:25" gives type SONG, title Big Song,
        // artist Joe, reference A1 and length 205.
        return WriteFile(QStringLiteral("lines.ns3"),
                         "[ZorbaneSourceSettings]\n"
                         "LinePerItem=1\n"
                         "[ZorbaneItem.Current]\n"
                         "Status.Start=1\nStatus.Length=1\n"
                         "Type.Prefix={7C}\nType.Suffix={7C}\n"
                         "Title.Start=3\nTitle.Prefix={7C}\nTitle.Suffix={7C}\n"
                         "Artist.Start=3\nArtist.Prefix={7C}{7C}\nArtist.Suffix={7C}\n"
                         "HDReference.Prefix=ref{3D}\nHDReference.Suffix={7C}\n"
                         "Length.Prefix=len{3D}\n"
                         "[ZorbaneItem.Next01]\n"
                         "Title.Start=1\n");
    }

    QTemporaryDir m_dir;
    cZorbaneFileSource m_source;
};

TEST_F(OnAirSource, LinePerItemCutsEveryLineWithTheFirstTemplate)
{
    ASSERT_TRUE(m_source.ReadFromConfigFile(LinePerItemProfile()));
    // Lengths are turned into seconds: 3:25 is 3*60+25 = 205, 0:07.5 is 7.5, and a bare 30 is 30.
    m_source.SourceLocation = WriteFile(QStringLiteral("onair.txt"),
                                        "P|SONG|Big Song||Joe|ref=A1|len=3:25\r\n"
                                        "P|JINGLE|Station ID||Voice|ref=J7|len=0:07.5\n"
                                        "P|AD|Spot||Client|ref=X|len=30\n");
    ASSERT_TRUE(m_source.CheckSource(false));
    // Three lines ended by a line break give four entries, the last empty.
    ExpectItems(
        {{QStringLiteral("SONG"), QStringLiteral("Big Song"), QStringLiteral("Joe"), QStringLiteral("A1"), 205.0f},
         {QStringLiteral("JINGLE"), QStringLiteral("Station ID"), QStringLiteral("Voice"), QStringLiteral("J7"), 7.5f},
         {QStringLiteral("AD"), QStringLiteral("Spot"), QStringLiteral("Client"), QStringLiteral("X"), 30.0f},
         {QString(), QString(), QString(), QString(), 0.0f}});
}

TEST_F(OnAirSource, CuedFirstLineGivesABlankItemOnAir)
{
    ASSERT_TRUE(m_source.ReadFromConfigFile(LinePerItemProfile()));
    m_source.SourceLocation = WriteFile(QStringLiteral("onair.txt"),
                                        "c|SONG|Next Song||Ann|ref=B2|len=4:00\nC|SONG|Later||Bob|ref=B3|len=1:00");
    ASSERT_TRUE(m_source.CheckSource(false));
    ExpectItems(
        {{QString(), QString(), QString(), QString(), 0.0f},
         {QStringLiteral("SONG"), QStringLiteral("Next Song"), QStringLiteral("Ann"), QStringLiteral("B2"), 240.0f},
         {QStringLiteral("SONG"), QStringLiteral("Later"), QStringLiteral("Bob"), QStringLiteral("B3"), 60.0f}});
}

TEST_F(OnAirSource, FixedLayoutCutsOneItemPerTemplate)
{
    // HTMLCellNumber counts table cells across rows: cells 1 to 3 are in the first row and cells 4
    // to 5 in the second. Tags inside a cell are dropped, &amp; is decoded, and " 2:30 " becomes
    // 150; with CorrectCase=3, "NEXT SONG" reads as "Next Song".
    const QString strProfile = WriteFile(QStringLiteral("html.ns3"),
                                         "[ZorbaneSourceSettings]\n"
                                         "LinePerItem=0\n"
                                         "[ZorbaneItem.Current]\n"
                                         "Title.HTMLCellNumber=1\n"
                                         "Artist.HTMLCellNumber=2\n"
                                         "Length.HTMLCellNumber=3\n"
                                         "[ZorbaneItem.Next01]\n"
                                         "Title.HTMLCellNumber=4\n"
                                         "Title.CorrectCase=3\n"
                                         "Artist.HTMLCellNumber=5\n"
                                         "[ZorbaneItem.Next03]\n"
                                         "Title.HTMLCellNumber=6\n");
    ASSERT_TRUE(m_source.ReadFromConfigFile(strProfile));
    m_source.SourceLocation = WriteFile(QStringLiteral("onair.html"),
                                        "<html><body><table>"
                                        "<tr><td><b>Now Song</b></td><td><i>Ann &amp; Bob</i></td><td> 2:30 </td></tr>"
                                        "<tr><td>NEXT SONG</td><td class=\"a\">Cy</td><td>ignored</td></tr>"
                                        "</table></body></html>");
    ASSERT_TRUE(m_source.CheckSource(false));
    // Next02 is missing, so Next03 is never read: two templates, two items.
    ExpectItems({{QString(), QStringLiteral("Now Song"), QStringLiteral("Ann & Bob"), QString(), 150.0f},
                 {QString(), QStringLiteral("Next Song"), QStringLiteral("Cy"), QString(), 0.0f}});
}

TEST_F(OnAirSource, UnchangedFileIsReadOnlyInPreview)
{
    DebugLogCapture log;
    ASSERT_TRUE(m_source.ReadFromConfigFile(LinePerItemProfile()));
    const QString strFile = WriteFile(QStringLiteral("onair.txt"), "P|SONG|One||A|ref=1|len=1:00");
    // Setting the time 60 s back, and 30 s back on the rewrite, gives two distinct times even when
    // both writes fall in the same second.
    Touch(strFile, 60);
    m_source.SourceLocation = strFile;
    ASSERT_TRUE(m_source.CheckSource(false));
    const QDateTime dtFirst = m_source.SourceLastModified;
    EXPECT_TRUE(dtFirst.isValid());

    m_source.LogItems()->Clear();
    // The time is unchanged and this is not a preview, so the check returns false without reading.
    EXPECT_FALSE(m_source.CheckSource(false));
    EXPECT_EQ(m_source.LogItems()->Count(), 0) << "a failed check leaves the items alone";
    EXPECT_TRUE(log.Text().contains(QStringLiteral("Exit CheckSource as file has not changed")));

    // Preview reads even an unchanged file and leaves SourceLastModified as it was.
    EXPECT_TRUE(m_source.CheckSource(true));
    EXPECT_EQ(m_source.LogItems()->Count(), 1);
    EXPECT_EQ(m_source.SourceLastModified, dtFirst);

    WriteFile(QStringLiteral("onair.txt"), "P|SONG|Two||B|ref=2|len=2:00");
    Touch(strFile, 30);
    ASSERT_TRUE(m_source.CheckSource(false));
    EXPECT_EQ(m_source.LogItems()->Item(1)->Title, QStringLiteral("Two"));
    EXPECT_NE(m_source.SourceLastModified, dtFirst);
}

TEST_F(OnAirSource, FailedChecksSayWhyAndKeepTheItems)
{
    ASSERT_TRUE(m_source.ReadFromConfigFile(LinePerItemProfile()));
    m_source.SourceLocation = WriteFile(QStringLiteral("onair.txt"), "P|SONG|Kept||A|ref=1|len=1:00");
    ASSERT_TRUE(m_source.CheckSource(true));

    struct Case
    {
        const char* name;
        QString location;
        QString logLine;
    };
    // Each failure leaves the earlier "Kept" item alone, and a folder or a drive-letter path that
    // does not exist counts as a file not found.
    const Case cases[] = {
        {"no location", QString(), QStringLiteral("Exit CheckSource as no SourceLocation")},
        {"missing file", m_dir.filePath(QStringLiteral("gone.txt")),
         QStringLiteral("Exit CheckSource as file not found")},
        {"a folder", m_dir.path(), QStringLiteral("Exit CheckSource as file not found")},
        {"missing drive path", QStringLiteral("Q:\\onair\\now.txt"),
         QStringLiteral("Exit CheckSource as file not found")},
    };
    for (const Case& c : cases) {
        // A new capture for each case means each log check sees only that case's lines.
        DebugLogCapture log;
        m_source.SourceLocation = c.location;
        EXPECT_FALSE(m_source.CheckSource(true)) << c.name;
        EXPECT_TRUE(log.Text().contains(c.logLine)) << c.name;
        ASSERT_EQ(m_source.LogItems()->Count(), 1) << c.name;
        EXPECT_EQ(m_source.LogItems()->Item(1)->Title, QStringLiteral("Kept")) << c.name;
    }
}

TEST_F(OnAirSource, UnreadableFileEndsTheCheck)
{
    ASSERT_TRUE(m_source.ReadFromConfigFile(LinePerItemProfile()));
    QString strFile;
    // Root ignores permission bits, so a write-only file would still be readable.
    if (::geteuid() == 0) {
        // Root reads any file whatever its permissions; this one exists but
        // fails at the first read.
        strFile = QStringLiteral("/proc/self/mem");
    } else {
        strFile = WriteFile(QStringLiteral("locked.txt"), "P|SONG|X||A|ref=1|len=1:00");
        // With only owner-write permission the file exists and its time can be read, but reading
        // its contents fails.
        ASSERT_TRUE(QFile::setPermissions(strFile, QFileDevice::WriteOwner));
    }
    DebugLogCapture log;
    m_source.SourceLocation = strFile;
    EXPECT_FALSE(m_source.CheckSource(false));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("Exit CheckSource as failed to read contents of file. Error:")));
    EXPECT_EQ(m_source.LogItems()->Count(), 0);
    // The time was taken before the read failed: the next check sees no change.
    EXPECT_FALSE(m_source.CheckSource(false));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("Exit CheckSource as file has not changed")));
}

TEST_F(OnAirSource, WebAddressIsNotReadAndParsesAnEmptyText)
{
    ASSERT_TRUE(m_source.ReadFromConfigFile(LinePerItemProfile()));
    // The web address is not fetched and is parsed as empty text, which gives one empty item and a
    // successful check.
    m_source.SourceLocation = QStringLiteral("http://127.0.0.1:1/onair.txt");
    ASSERT_TRUE(m_source.CheckSource(false));
    ExpectItems({{QString(), QString(), QString(), QString(), 0.0f}});
}

TEST_F(OnAirSource, LaterProfileReadsOnlyAddToTheTemplates)
{
    const QString strFirst = WriteFile(QStringLiteral("first.ns3"),
                                       "[ZorbaneSourceSettings]\nLinePerItem=0\n"
                                       "[ZorbaneItem.Current]\nTitle.LineNumber=1\nTitle.Suffix={0A}\n"
                                       "[ZorbaneItem.Next01]\nTitle.LineNumber=2\n");
    const QString strSecond = WriteFile(QStringLiteral("second.ns3"),
                                        "[ZorbaneSourceSettings]\nLinePerItem=0\n"
                                        "[ZorbaneItem.Current]\nArtist.LineNumber=2\n");
    ASSERT_TRUE(m_source.ReadFromConfigFile(strFirst));
    // The second read adds an artist rule to the Current template and does not replace the title
    // rule or drop Next01.
    ASSERT_TRUE(m_source.ReadFromConfigFile(strSecond));
    m_source.SourceLocation = WriteFile(QStringLiteral("onair.txt"), "Title One\nSecond");
    ASSERT_TRUE(m_source.CheckSource(false));
    // Template 1 keeps its title rule and gains an artist rule; template 2 stays.
    ExpectItems({{QString(), QStringLiteral("Title One"), QStringLiteral("Second"), QString(), 0.0f},
                 {QString(), QStringLiteral("Second"), QString(), QString(), 0.0f}});
}

TEST_F(OnAirSource, MissingOrEmptyProfileIsRefused)
{
    EXPECT_FALSE(m_source.ReadFromConfigFile(m_dir.filePath(QStringLiteral("none.ns3"))));
    // A missing file and an empty file are both refused.
    EXPECT_FALSE(m_source.ReadFromConfigFile(WriteFile(QStringLiteral("empty.ns3"), QByteArray())));
}

TEST_F(OnAirSource, CheckLogsItsSteps)
{
    DebugLogCapture log;
    ASSERT_TRUE(m_source.ReadFromConfigFile(LinePerItemProfile()));
    m_source.SourceLocation = WriteFile(QStringLiteral("onair.txt"), "a\nb");
    ASSERT_TRUE(m_source.CheckSource(false));
    const QString strLog = log.Text();
    // The two-line text "a\nb" gives Min=0 Max=1 and one "Process item" line for each index.
    const QString lines[] = {QStringLiteral("Start CheckSource PreviewMode=False"),
                             QStringLiteral("SourceLocation=") + m_source.SourceLocation,
                             QStringLiteral("Reading FileDateTime of ") + m_source.SourceLocation,
                             QStringLiteral("LastModified="),
                             QStringLiteral("Min=0 Max=1"),
                             QStringLiteral("Process item 0"),
                             QStringLiteral("Process item 1"),
                             QStringLiteral("Finished CheckSource")};
    // lFrom moves past each match, so each line must come after the one before it. A missing line
    // leaves lFrom where it was, so the lines after it are still checked.
    qsizetype lFrom = 0;
    for (const QString& strLine : lines) {
        const qsizetype lAt = strLog.indexOf(strLine, lFrom);
        EXPECT_GE(lAt, 0) << "missing or out of order: " << strLine.toStdString();
        if (lAt >= 0)
            lFrom = lAt + strLine.size();
    }
}

} // namespace

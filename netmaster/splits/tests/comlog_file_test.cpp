// The day's communication-log file: where each line goes, what is written,
// and what happens without a playout interface.

#include "netmaster/contracts/EventBatch.h"
#include "netmaster/splits/tests/comlog_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Checks, through the fixture's settable clock and temporary folder, how cComLogFile fills the
// daily communication-log file. It covers which file a line goes to (one per local day, reopened
// after a rename), the exact bytes written (UTF-8 text, one trailing CR LF pair dropped, one
// appended), and when nothing is written at all. Lines written inside an EventBatch::Scope are
// held back and reach the file in order only when the outermost scope closes, even if the log
// object is destroyed first. A per-file byte bound ends the day's file with one notice line.
TEST_F(ComLogFixture, LinesOfOneDayGoToThatDaysFileInOrder)
{
    Log.WriteToComLogFile(QStringLiteral("MsgOut:[T:3] LOG GO"));
    // One hour later is still the same local day, so the second line must join the first file and
    // no second file may appear.
    Now = Now.addSecs(3600);
    Log.WriteToComLogFile(QStringLiteral("PrcMsg: LOG PLAYED 2026-12-14T10:00:00"));

    EXPECT_EQ(ReadAll(DayFile("2026-12-14")),
              QByteArray("MsgOut:[T:3] LOG GO\r\nPrcMsg: LOG PLAYED 2026-12-14T10:00:00\r\n"));
    // LogFiles lists the log folder, so a wrongly named second file would make this 2.
    EXPECT_EQ(LogFiles().size(), 1);
}

TEST_F(ComLogFixture, LinesAreAddedToWhatTheFileAlreadyHolds)
{
    // A run earlier that day, and another writer between two lines: each line
    // goes to the end as it is at that moment.
    {
        // Stands for an earlier run's file, which the log must extend and not truncate.
        QFile f(DayFile("2026-12-14"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier run\r\n");
    }
    Log.WriteToComLogFile(QStringLiteral("first"));
    // This handle stays open across the next write, so the log must append at the file's current
    // end rather than at an end it remembered.
    QFile other(DayFile("2026-12-14"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Append));
    other.write("other writer\r\n");
    // Flushing puts the other writer's bytes on disk before "second" is written.
    other.flush();
    Log.WriteToComLogFile(QStringLiteral("second"));

    EXPECT_EQ(ReadAll(DayFile("2026-12-14")), QByteArray("earlier run\r\nfirst\r\nother writer\r\nsecond\r\n"));
}

TEST_F(ComLogFixture, LocalMidnightStartsTheNextDaysFile)
{
    struct Case
    {
        const char* name;
        QDateTime before;
        QDateTime after;
        const char* dayBefore;
        const char* dayAfter;
    };
    // Each pair sits just either side of one local midnight, down to a millisecond, including a
    // year change and a leap day.
    const Case cases[] = {
        {"midnight", Local(2026, 12, 14, 23, 59, 59, 990), Local(2026, 12, 15, 0, 0, 0), "2026-12-14", "2026-12-15"},
        {"new year", Local(2026, 12, 31, 23, 59, 59, 999), Local(2027, 1, 1, 0, 0, 0, 1), "2026-12-31", "2027-01-01"},
        {"leap day", Local(2028, 2, 28, 23, 59, 59), Local(2028, 2, 29, 0, 0, 0), "2028-02-28", "2028-02-29"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Now = c.before;
        Log.WriteToComLogFile(QStringLiteral("before ") + QLatin1String(c.name));
        Now = c.after;
        Log.WriteToComLogFile(QStringLiteral("after ") + QLatin1String(c.name));
        // Each file holds exactly its one line, so the "before" line must not spill into the next
        // day's file.
        EXPECT_EQ(ReadAll(DayFile(c.dayBefore)), QByteArray("before ") + c.name + "\r\n");
        EXPECT_EQ(ReadAll(DayFile(c.dayAfter)), QByteArray("after ") + c.name + "\r\n");
    }
}

TEST_F(ComLogFixture, AfterTheDaysFileIsRenamedAwayTheLinesGoToANewFileOfThatName)
{
    // Rotation: the day's file is moved aside; the lines of the next second
    // start a new file under the day's name.
    Log.WriteToComLogFile(QStringLiteral("before rotation"));
    const QString strRotated = Folder4.path() + QStringLiteral("/rotated.log");
    ASSERT_TRUE(QFile::rename(DayFile("2026-12-14"), strRotated));
    // The clock Now is unchanged; only more than one real second passes before the next write.
    QThread::msleep(1100);
    Log.WriteToComLogFile(QStringLiteral("after rotation"));

    EXPECT_EQ(ReadAll(strRotated), QByteArray("before rotation\r\n"));
    EXPECT_EQ(ReadAll(DayFile("2026-12-14")), QByteArray("after rotation\r\n"));
}

TEST_F(ComLogFixture, OnlyTheLastCrLfIsDroppedAndEveryLineEndsInOne)
{
    struct Case
    {
        const char* name;
        QString text;
        QByteArray written;
    };
    // Only one final CR LF pair is removed before one is added: two pairs lose one and gain one,
    // so they come out unchanged, while a lone CR gains a full pair and becomes CR CR LF.
    const Case cases[] = {
        {"plain", QStringLiteral("NewCon: 10.0.0.5"), "NewCon: 10.0.0.5\r\n"},
        {"one pair", QStringLiteral("RecMsg: *\r\n"), "RecMsg: *\r\n"},
        {"two pairs", QStringLiteral("RecMsg: *\r\n\r\n"), "RecMsg: *\r\n\r\n"},
        {"lone CR kept", QStringLiteral("RecMsg: *\r"), "RecMsg: *\r\r\n"},
        {"lone LF kept", QStringLiteral("RecMsg: *\n"), "RecMsg: *\n\r\n"},
        {"LF CR kept", QStringLiteral("RecMsg: *\n\r"), "RecMsg: *\n\r\r\n"},
        {"empty", QString(), "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no file, so the read-back shows only that case's bytes.
        QFile::remove(DayFile("2026-12-14"));
        Log.WriteToComLogFile(c.text);
        EXPECT_EQ(ReadAll(DayFile("2026-12-14")), c.written);
    }
}

TEST_F(ComLogFixture, TheTextIsWrittenAsItCameInUtf8WithoutATimeStamp)
{
    // The brace sequences are literal text, not control bytes, and the accented letters and the
    // dash check the UTF-8 encoding.
    const QString strLine = QStringLiteral("Msg-In:[F:Serial]Zo\u00EB \u2013 caf\u00E9{09}{0D}{0A}{1B} ,|\"={}");
    Log.WriteToComLogFile(strLine);
    EXPECT_EQ(ReadAll(DayFile("2026-12-14")), strLine.toUtf8() + "\r\n");
}

TEST_F(ComLogFixture, WithoutAPlayoutInterfaceNothingIsWritten)
{
    // A folder provider returning nullopt means there is no playout interface.
    cComLogFile noPlayout{[]() -> std::optional<QString> { return std::nullopt; }, [this]() { return Now; }};
    noPlayout.WriteToComLogFile(QStringLiteral("NewCon: 10.0.0.5"));
    // An empty folder would put the file at the top of the file system.
    cComLogFile emptyFolder{[]() -> std::optional<QString> { return QString(); }, [this]() { return Now; }};
    emptyFolder.WriteToComLogFile(QStringLiteral("NewCon: 10.0.0.5"));

    EXPECT_TRUE(LogFiles().isEmpty());
    // Both logs also report an empty file name, not merely skip the write.
    EXPECT_TRUE(noPlayout.ComLogFileName(Now).isEmpty());
    EXPECT_TRUE(emptyFolder.ComLogFileName(Now).isEmpty());
}

TEST_F(ComLogFixture, AMissingLogFolderIsNotCreatedHere)
{
    // Removes the log folder that SetUp created.
    ASSERT_TRUE(QDir(Folder4.path() + QStringLiteral("/Velmar Network Master")).removeRecursively());
    Log.WriteToComLogFile(QStringLiteral("NewCon: 10.0.0.5"));
    EXPECT_FALSE(QDir(Folder4.path() + QStringLiteral("/Velmar Network Master")).exists());
}

TEST_F(ComLogFixture, LinesOfOneEventReachTheFileTogetherWhenTheEventEnds)
{
    Log.WriteToComLogFile(QStringLiteral("before"));
    QByteArray expected("before\r\n");
    {
        // The outer scope stands for one event; lines are held until it closes.
        EventBatch::Scope event;
        {
            // A handler inside the event opens a scope of its own.
            EventBatch::Scope inner;
            for (int i = 0; i < 200; ++i)
                Log.WriteToComLogFile(QStringLiteral("MsgOut:[T:%1] LOG GO").arg(i));
        }
        // Closing the inner scope alone must not release the held lines.
        EXPECT_EQ(ReadAll(DayFile("2026-12-14")), expected) << "written before the event ended";
        // Its trailing CR LF pair is dropped and one is added again, so the expected text ends
        // with a single pair.
        Log.WriteToComLogFile(QStringLiteral("PrcMsg: last\r\n"));
        EXPECT_EQ(ReadAll(DayFile("2026-12-14")), expected);
    }
    for (int i = 0; i < 200; ++i)
        expected += QStringLiteral("MsgOut:[T:%1] LOG GO\r\n").arg(i).toUtf8();
    expected += "PrcMsg: last\r\n";
    // All 201 held lines arrive in write order after "before".
    EXPECT_EQ(ReadAll(DayFile("2026-12-14")), expected);

    // Outside any scope a line is written at once.
    Log.WriteToComLogFile(QStringLiteral("after"));
    EXPECT_EQ(ReadAll(DayFile("2026-12-14")), expected + "after\r\n");
}

TEST(ComLogFile, LinesWaitingWhenTheLogGoesAwayAreWrittenNotLost)
{
    QTemporaryDir folder4;
    ASSERT_TRUE(QDir(folder4.path()).mkpath(QStringLiteral("Velmar Network Master")));
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0), Qt::LocalTime);
    const QString file = folder4.path() + QStringLiteral("/Velmar Network Master/2026-12-14-") +
        qdSystemFunctions.ComputerName() + QStringLiteral(".log");
    {
        EventBatch::Scope event;
        {
            // This log is destroyed while the event is still open.
            cComLogFile log([&]() -> std::optional<QString> { return folder4.path(); }, [&] { return now; });
            log.WriteToComLogFile(QStringLiteral("one"));
            log.WriteToComLogFile(QStringLiteral("two"));
        }
        // Its held lines are already in the file after destruction, before the event ends.
        EXPECT_EQ(ReadAll(file), QByteArray("one\r\ntwo\r\n"));
    }
    // Closing the event afterwards does not write them a second time.
    EXPECT_EQ(ReadAll(file), QByteArray("one\r\ntwo\r\n"));
}

} // namespace

namespace {

TEST_F(ComLogFixture, TheDaysFileStopsAtItsBoundWithOneLineAndTheNextDayStartsAgain)
{
    // With the 100-byte lines, ten lines make exactly the 1000-byte bound.
    Log.SetMaxFileBytes(1000);
    const QString line = QString(98, QLatin1Char('x')); // 100 bytes with CR LF
    for (int i = 0; i < 50; ++i)
        Log.WriteToComLogFile(line);

    const QByteArray today = ReadAll(DayFile("2026-12-14"));
    // Ten whole lines fit; then one line says why the log stops, and nothing more comes.
    EXPECT_EQ(today.count(QByteArray(98, 'x') + "\r\n"), 10);
    EXPECT_EQ(today.count("Communication log stopped"), 1);
    EXPECT_TRUE(today.endsWith("next day's file\r\n"));
    // The notice line may pass the bound, but only by less than 200 bytes.
    EXPECT_LT(today.size(), 1000 + 200);

    Now = Local(2026, 12, 15, 0, 0, 1);
    Log.WriteToComLogFile(QStringLiteral("PrcMsg: a new day"));
    EXPECT_EQ(ReadAll(DayFile("2026-12-15")), QByteArray("PrcMsg: a new day\r\n"));
    // Writing to the new day leaves the stopped file unchanged.
    EXPECT_EQ(ReadAll(DayFile("2026-12-14")), today);
}

} // namespace

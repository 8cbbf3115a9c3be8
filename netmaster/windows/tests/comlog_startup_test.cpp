// The program's communication-log file follows the playout interface that
// start-up opens: nothing is written before it is there.

#include "netmaster/windows/IPlayoutGeneral.h"
#include "netmaster/windows/VelmarStartup.h"
#include "netmaster/splits/cComLogFile.h"
#include "common/helpers/qdHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& strFile)
{
    QFile f(strFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime Local(int y, int m, int d, int h, int n, int s, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s, ms), Qt::LocalTime);
}

// A playout interface's folder 4 with the communication-log folder in it,
// as start-up leaves it, and a clock the test sets.
struct ComLogFixture : ::testing::Test
{
    QTemporaryDir Folder4;
    QDateTime Now = Local(2026, 12, 14, 10, 0, 0);
    cComLogFile Log{[this]() -> std::optional<QString> { return Folder4.path(); }, [this]() { return Now; }};

    void SetUp() override { ASSERT_TRUE(QDir(Folder4.path()).mkpath(QStringLiteral("Velmar Network Master"))); }

    QString DayFile(const char* pszDay) const
    {
        return Folder4.path() + QStringLiteral("/Velmar Network Master/") + QLatin1String(pszDay) + QLatin1Char('-') +
            qdSystemFunctions.ComputerName() + QStringLiteral(".log");
    }
    QStringList LogFiles() const
    {
        return QDir(Folder4.path() + QStringLiteral("/Velmar Network Master")).entryList(QDir::Files);
    }
};

// The playout interface opened at start-up, giving only its folders.
class FoldersOnlyPlayout : public IPlayoutGeneral
{
public:
    explicit FoldersOnlyPlayout(QString strFolder4) : m_strFolder4(std::move(strFolder4)) { }
    void SetDebugMode(int) override { }
    void SetEnterpriseMode(bool) override { }
    bool OpenProfile(const QString&, bool, bool) override { return true; }
    bool SetApplication(QObject*, bool) override { return true; }
    IPlayoutAudio* Audio() override { return nullptr; }
    QString ProfileFolder(int lNumber) const override
    {
        return lNumber == 4 ? m_strFolder4 : QStringLiteral("/nowhere/%1").arg(lNumber);
    }
    bool ShowFileLocations(bool, int, const QColor&, QWidget*) override { return false; }
    bool ApplyFileLocations(const QString&, bool) override { return false; }
    QStringList CommandList() const override { return {}; }
    bool Close() override { return true; }

private:
    QString m_strFolder4;
};

TEST_F(ComLogFixture, TheProgramsSourceIsFolderFourOfTheStartUpPlayoutInterface)
{
    FoldersOnlyPlayout playout(Folder4.path() + QLatin1Char('/'));
    cComLogFile startupLog{StartupPlayoutFolder4, [this]() { return Now; }};

    gPlayoutGeneral = nullptr;
    startupLog.WriteToComLogFile(QStringLiteral("before start-up"));
    gPlayoutGeneral = &playout;
    startupLog.WriteToComLogFile(QStringLiteral("after start-up"));
    gPlayoutGeneral = nullptr;

    EXPECT_EQ(startupLog.ComLogFileName(Now), QString());
    EXPECT_EQ(ReadAll(DayFile("2026-12-14")), QByteArray("after start-up\r\n"));
}

} // namespace

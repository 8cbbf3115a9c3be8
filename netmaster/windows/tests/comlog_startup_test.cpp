// The program's communication-log file follows the playout interface that
// start-up opens: nothing is written before it is there.

#include "netmaster/windows/IPlayoutGeneral.h"
#include "netmaster/windows/VelmarStartup.h"
#include "netmaster/splits/tests/comlog_fixture.h"

#include <gtest/gtest.h>

namespace {

// The playout interface opened at start-up, giving only its folders.
class FoldersOnlyPlayout : public IPlayoutGeneral
{
public:
    // Holds the folder returned for number 4, the only number that the log is expected to ask for.
    explicit FoldersOnlyPlayout(QString strFolder4) : m_strFolder4(std::move(strFolder4)) { }
    void SetDebugMode(int) override { }
    void SetEnterpriseMode(bool) override { }
    bool OpenProfile(const QString&, bool, bool) override { return true; }
    bool SetApplication(QObject*, bool) override { return true; }
    IPlayoutAudio* Audio() override { return nullptr; }
    QString ProfileFolder(int lNumber) const override
    {
        // Other numbers give a path that does not exist, so asking for the wrong folder number
        // would not reach the test's folder.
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
    // The trailing slash matches the form of folder path the log expects.
    FoldersOnlyPlayout playout(Folder4.path() + QLatin1Char('/'));
    // The log takes folder 4 from the start-up playout interface, and its clock always returns the
    // fixture's fixed Now.
    cComLogFile startupLog{StartupPlayoutFolder4, [this]() { return Now; }};

    // With no interface set, the first write has no folder and must be dropped.
    gPlayoutGeneral = nullptr;
    startupLog.WriteToComLogFile(QStringLiteral("before start-up"));
    gPlayoutGeneral = &playout;
    startupLog.WriteToComLogFile(QStringLiteral("after start-up"));
    // Cleared again so that the global does not point at the local playout after the test ends.
    gPlayoutGeneral = nullptr;

    // With the interface cleared, the log can no longer name a file.
    EXPECT_EQ(startupLog.ComLogFileName(Now), QString());
    // Only the write made after start-up reached the day file, ended with CR LF.
    EXPECT_EQ(ReadAll(DayFile("2026-12-14")), QByteArray("after start-up\r\n"));
}

} // namespace

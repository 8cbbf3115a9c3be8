// The exact texts of problem reports, the box (unless silent) and the log line.
#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"
#include "common/ProblemReport.h"
#include "common/helpers/QuendraPaths.h"
#include "common/RunTimeErrors.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "common/helpers/OverridePointer.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Every report follows one pattern: the lead and the context; when there is a description, the
// join, the description and a closing quote follow.
const QString kLead = QStringLiteral("There was a problem ");
const QString kJoin = QStringLiteral(" and the error's description was reported as : \n\n\"");

class ProblemReportTest : public ::testing::Test
{
protected:
    // The module name, a clock fixed at 10:00 local time on one day, level 5 and an emptied debug
    // folder make the log file name and each line's time prefix known in advance. The prompter and
    // any pending error left by other tests are cleared too.
    void SetUp() override
    {
        SetModuleIdentity(QStringLiteral("ReportTest"), QStringLiteral("Velmar Network Master"), true);
        SetDebugLogClock([] { return QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::LocalTime); });
        qdGeneralFunctions.SetDebugMode(5);
        QDir(QuendraPaths::DebugFolder()).removeRecursively();
        TestPrompter().Reset();
        ClearPendingError();
    }
    // The debug level and the log clock are process-wide settings, so they are put back for the
    // tests that run after these.
    void TearDown() override
    {
        qdGeneralFunctions.SetDebugMode(0);
        SetDebugLogClock(nullptr);
    }
    // Reads the day's log, whose name comes from the module name and the fixed clock's date; a
    // missing file reads as empty text.
    static QString Log()
    {
        QFile f(QuendraPaths::DebugFolder() + QStringLiteral("/ReportTest.20260304.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// One row: what ReportProblem is given, and the exact text it must return, show in the box and
// write to the log.
struct ProblemCase
{
    const char* name;
    QString context;
    QString description;
    QString expected;
};

TEST_F(ProblemReportTest, TextsByTheTable)
{
    const ProblemCase cases[] = {
        {"context alone", QStringLiteral("reading the settings file"), QString(),
         kLead + QStringLiteral("reading the settings file")},
        {"with a description", QStringLiteral("opening Serial Port 3 for serial I/O card"),
         QStringLiteral("Port in use"),
         kLead + QStringLiteral("opening Serial Port 3 for serial I/O card") + kJoin + QStringLiteral("Port in use\"")},
        {"blanks around both are trimmed", QStringLiteral("   while printing.  "), QStringLiteral("  Paper out  "),
         kLead + QStringLiteral("while printing.") + kJoin + QStringLiteral("Paper out\"")},
        {"all-blank description gives the short form", QStringLiteral("saving"), QStringLiteral("    "),
         kLead + QStringLiteral("saving")},
    };
    for (const ProblemCase& c : cases) {
        // Resetting per row leaves ShownItems with only this row's box.
        TestPrompter().Reset();
        EXPECT_EQ(ReportProblem(c.context, c.description, false), c.expected) << c.name;
        ASSERT_EQ(TestPrompter().ShownItems().size(), 1) << c.name;
        const ScriptedPrompter::Shown& box = TestPrompter().ShownItems()[0];
        EXPECT_EQ(box.text, c.expected) << c.name;
        EXPECT_EQ(box.title, QStringLiteral("Velmar Network Master")) << c.name;
        EXPECT_EQ(box.icon, Prompter::Icon::Warning) << c.name;
        EXPECT_EQ(box.buttons, Prompter::Buttons::Ok) << c.name;
        // The log grows across rows in the same file, so only this row's line is looked for,
        // ending in the hundredths of the time stamp.
        EXPECT_TRUE(Log().contains(QStringLiteral("00.00 ") + c.expected + QStringLiteral("\r\n"))) << c.name;
    }
}

// With silent set to true no box appears, but the returned text is still logged with the clock's
// full "hh:mm:ss.hh" prefix.
TEST_F(ProblemReportTest, SilentShowsNoBoxButStillLogsAtLevelFive)
{
    const QString text = ReportProblem(QStringLiteral("reading x"), QStringLiteral("gone"), true);
    EXPECT_TRUE(TestPrompter().ShownItems().isEmpty());
    EXPECT_EQ(Log(), QStringLiteral("10:00:00.00 ") + text + QStringLiteral("\r\n"));
}

// Notes the pointer shape each box is shown under.
class PointerNotingPrompter : public ScriptedPrompter
{
public:
    // Notes the shape of the override cursor, or -1 when none is set, at the moment the box is
    // asked for, then answers like the scripted prompter.
    Answer MessageBox(const QString& strText, const QString& strTitle, Icon icon, Buttons buttons, bool bModal,
                      QWidget* pOwner) override
    {
        const QCursor* pCursor = QGuiApplication::overrideCursor();
        m_Shapes.append(pCursor ? int(pCursor->shape()) : -1);
        return ScriptedPrompter::MessageBox(strText, strTitle, icon, buttons, bModal, pOwner);
    }
    QList<int> m_Shapes;
};

// A busy pointer is pushed for the inner scope. The box must be shown under the arrow, the wait
// cursor must be on top again once ReportProblem returns, and no override may remain after the
// scope ends.
TEST_F(ProblemReportTest, BoxShowsTheArrowOverABusyPointerWhichComesBackAfter)
{
    PointerNotingPrompter prompter;
    // Install returns the prompter it replaces; that one is put back afterwards so later tests use
    // the test prompter again.
    Prompter* pBefore = Prompter::Install(&prompter);
    {
        const OverridePointer busy(OverridePointer::Shape::Busy);
        ReportProblem(QStringLiteral("writing the cards"), QStringLiteral("disk full"), false);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    Prompter::Install(pBefore);
    EXPECT_EQ(prompter.m_Shapes, QList<int>{int(Qt::ArrowCursor)});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// One row: the number passed in, the pending error set beforehand, and the expected text.
struct NumberCase
{
    const char* name;
    int32_t number;
    int32_t pendingNumber;
    QString pendingDescription;
    QString expected;
};

TEST_F(ProblemReportTest, ErrorNumbersByTheTable)
{
    const NumberCase cases[] = {
        {"number 0 reports the context alone", 0, 0, QString(), kLead + QStringLiteral("connecting")},
        {"number from the table", 53, 0, QString(),
         kLead + QStringLiteral("connecting") + kJoin + QStringLiteral("File not found\"")},
        {"unknown number of the pending error", 10061, 10061, QStringLiteral("Connection refused"),
         kLead + QStringLiteral("connecting") + kJoin + QStringLiteral("Connection refused (10061)\"")},
        {"unknown number, another pending error", 10061, 5, QStringLiteral("Other"),
         kLead + QStringLiteral("connecting")},
    };
    for (const NumberCase& c : cases) {
        // The rows show the rule. Number 0 gives the context alone. A number with a table text
        // uses that text. A number without one uses the pending error's description followed by
        // the number in brackets, but only when the pending error has that same number; otherwise
        // the context stands alone.
        SetPendingError(c.pendingNumber, c.pendingDescription);
        EXPECT_EQ(ReportErrorNumber(QStringLiteral("connecting"), c.number, true), c.expected) << c.name;
    }
    // Every call is silent, so no box was recorded across all the rows.
    EXPECT_TRUE(TestPrompter().ShownItems().isEmpty());
}

} // namespace

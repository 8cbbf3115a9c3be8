// The diagnostics dump of the split state and the window that shows it.
#include "netmaster/splits/tests/SplitsNetwork.h"
#include "netmaster/windows/DiagnosticsDump.h"
#include "netmaster/windows/frmDiagnostics.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Formats a date with style 2, the same way the dump formats its dates, so expected lines can be
// built from values.
QString D2(const SerialDate& sd)
{
    return qdDateFunctions.SerialDateToText(sd, 2);
}

// GroupName captures net by reference, so net must outlive the sources. When no map is given,
// Connection stays unset. A reference missing from the map gives an empty ConnectionInfo, which
// the dump shows as an empty GUID.
DiagnosticsSources SourcesOf(Network& net, std::map<int32_t, ConnectionInfo>* pConnections = nullptr)
{
    DiagnosticsSources sources;
    sources.Splits = &net.Splits;
    sources.GroupName = [&net](int16_t g) { return net.Settings.CartGroupName(g); };
    if (pConnections) {
        sources.Connection = [pConnections](int32_t lRef) {
            const auto it = pConnections->find(lRef);
            return it == pConnections->end() ? ConnectionInfo() : it->second;
        };
    }
    return sources;
}

TEST(DiagnosticsDump, NoSplitShowsOnlyTheSummaryAndNamedGroups)
{
    Network net;
    net.Settings.GroupNames[7] = QStringLiteral("Sport");
    // With no splits, the range shows two default dates. Named group 7 is still listed with zero
    // times, and its number is padded to three digits.
    const QString strExpected = QStringLiteral("Number Splits: \t0\r\n") + QStringLiteral("Range: \t\t") +
        D2(SerialDate{}) + QStringLiteral(" to ") + D2(SerialDate{}) + QStringLiteral("\r\n") +
        QStringLiteral("Current: \t") + D2(net.Splits.GetCurrentBreakDate()) +
        QStringLiteral("\r\n\r\nCurrent Information: \r\n-------------------\r\n"
                       "\r\n"
                       "Cart Groups: \r\n-------------------\r\n"
                       "Group (007): \tSport                (00:00.00->00:00.00)\r\n");
    EXPECT_EQ(BuildDiagnosticsDump(SourcesOf(net)), strExpected);
    // Sources without a split collection produce an empty dump, not just a summary.
    EXPECT_TRUE(BuildDiagnosticsDump(DiagnosticsSources{}).isEmpty());
}

TEST(DiagnosticsDump, StatusLinesAndSplitBlocks)
{
    Network net;
    net.ThreeCuedSplits();
    // The split lines in the dump depend on the break cued in the players, so the test stops if
    // cueing fails.
    ASSERT_TRUE(net.Splits.BreakCueInPlayers(false, crAll));
    std::map<int32_t, ConnectionInfo> connections;
    ConnectionInfo info;
    info.GUID = QStringLiteral("{0A1B2C3D-0000-1111-2222-333344445555}");
    info.LastHealthReply = Date("2026-03-02T10:29:58");
    info.RoundTrip = 0.25;
    info.NumHealthPending = 1;
    // Only reference 4 has a record. The other two splits have none, which is why two blank
    // "Remote GUID" lines are expected below.
    connections[4] = info;
    const QString strDump = BuildDiagnosticsDump(SourcesOf(net, &connections));
    // Splitting on CR LF lets each expected line be matched whole, tabs and padding included.
    const QStringList lines = strDump.split(QStringLiteral("\r\n"));

    struct Case
    {
        const char* name;
        QString line;
    };
    const Case cases[] = {
        {"count", QStringLiteral("Number Splits: \t3")},
        {"current break", QStringLiteral("Current: \t2026-03-02T10:30:00")},
        {"heading", QStringLiteral("Split Name : BrkStat : GP1 : Status : GP2 : Status")},
        {"cued split holding the break, free players",
         QStringLiteral("Split 4    : 11 B--- : 0   : 18 --- : 0   : 18 ---")},
        {"block heading", QStringLiteral("Split 2")},
        {"name", QStringLiteral("Split Name: \t\tSplit 4")},
        {"guid from the connection", QStringLiteral("Remote GUID: \t\t{0A1B2C3D-0000-1111-2222-333344445555}")},
        {"last health", QStringLiteral("Last Health: \t\t2026-03-02T10:29:58")},
        {"round trip", QStringLiteral("Round Trip: \t\t00:00.25")},
        {"pending", QStringLiteral("Num Health Pending : \t1")},
        {"three breaks", QStringLiteral("Number Breaks: \t\t3\t(10:00:00,10:30:00,11:00:00)")},
        {"groups", QStringLiteral("Number Groups: \t\t0")},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(lines.contains(c.line)) << c.name << "\n" << strDump.toStdString();
    // There is one status heading per split, so three splits give it three times.
    EXPECT_EQ(lines.count(QStringLiteral("Split Name : BrkStat : GP1 : Status : GP2 : Status")), 3);
    EXPECT_EQ(lines.count(QStringLiteral("Remote GUID: \t\t")), 2) << "references without a record show empty";
    // The dump ends with the bare "Cart Groups" heading because no group has a name here.
    EXPECT_TRUE(strDump.endsWith(QStringLiteral("Cart Groups: \r\n-------------------\r\n")));
}

TEST(DiagnosticsDump, CartGroupLines)
{
    Network net;
    cSplit* pSplit = net.Add(3, kFullList);
    // Times are in seconds. For example, 5.5 s is shown as 00:05.50, and 3725.5 s is shown with
    // hours as 1:02:05.50 once it passes 3600.
    pSplit->SetCartGroupInfo(12, QStringLiteral("Jingles"), 5.5f, 7.25f, -1.0f);
    pSplit->SetCartGroupInfo(123, QStringLiteral("Long"), 3600.0f, 3725.5f, -1.0f);
    const QStringList lines = BuildDiagnosticsDump(SourcesOf(net)).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Group (012): \tJingles              (00:05.50->00:07.25)")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Group (123): \tLong                 (1:00:00.00->1:02:05.50)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Number Groups: \t\t2")));
}

TEST(DiagnosticsWindow, RefreshesOnlyWhenTheDumpChanged)
{
    Network net;
    net.Add(3, kFullList);
    // The window calls this function each time it refreshes, so it sees later changes to net.
    frmDiagnostics window([&net]() { return SourcesOf(net); });
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmar Network Master Diagnostics"));
    window.show();
    EXPECT_TRUE(window.Timer()->isActive());
    EXPECT_EQ(window.Timer()->interval(), 500);
    EXPECT_TRUE(window.TextBox()->toPlainText().startsWith(QStringLiteral("Number Splits: \t1\n")));
    // The text box holds the dump with bare line feeds, without the CR that the dump string uses.
    EXPECT_FALSE(window.TextBox()->toPlainText().contains(QLatin1Char('\r')));

    // Unchanged: the text box is left alone, selection and all.
    QTextCursor cursor = window.TextBox()->textCursor();
    // Positions 3 to 9 of "Number Splits" select "ber Sp". An unchanged dump must not reset this
    // selection.
    cursor.setPosition(3);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    window.TextBox()->setTextCursor(cursor);
    EXPECT_FALSE(window.UpdateDump());
    EXPECT_EQ(window.TextBox()->textCursor().selectedText(), QStringLiteral("ber Sp"));

    // A second split changes the first line of the dump, so UpdateDump replaces the text and
    // returns true.
    net.Add(4, kFullList);
    EXPECT_TRUE(window.UpdateDump());
    EXPECT_TRUE(window.TextBox()->toPlainText().startsWith(QStringLiteral("Number Splits: \t2\n")));

    window.close();
    // Closing the window stops the timer, so no refresh runs once the window is closed.
    EXPECT_FALSE(window.Timer()->isActive());
}

TEST(DiagnosticsWindow, NothingHappensWithoutACollection)
{
    frmDiagnostics window([]() { return DiagnosticsSources{}; });
    window.show();
    // Without a split collection the dump is empty, so nothing is ever written to the box.
    EXPECT_FALSE(window.UpdateDump());
    EXPECT_TRUE(window.TextBox()->toPlainText().isEmpty());
}

} // namespace

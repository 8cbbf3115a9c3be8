// The network master window: loaded hidden, its close box only hides it
// (the links stay open), the loop panel, and the log box showing the
// communication log.
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/tests/comm_test_wait.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/windows/frmNetworkMaster.h"
#include "netmaster/network/links/uComm3.h"

#include <QLabel>
#include <algorithm>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Slave connections are switched on so that loading has a remote link to open, and the Listening
// checks below have something to observe.
TEST(NetwinWindow, HiddenUntilShownAndTheCloseBoxOnlyHides)
{
    cSettings settings;
    settings.NetworkControl->AllowSlaveConnections = true;
    frmNetworkMaster window;
    // The settings must be attached before LoadSettings runs, because LoadSettings is what reads
    // them and sets the window up.
    window.Network().SetSettings(&settings);
    ASSERT_TRUE(window.LoadSettings());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    window.show();
    // Closing after a show must leave the network running: the remote link checked next is still
    // listening afterwards.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.Network().CommRemote().Listening());

    // Unload is the step that takes the remote link down; close() alone did not.
    window.Unload();
    EXPECT_FALSE(window.Network().CommRemote().Listening());
}

TEST(NetwinWindow, LoopPanelShowsTheWindowAndReopeningHidesIt)
{
    cSettings settings;
    frmNetworkMaster window;
    window.Network().SetSettings(&settings);
    // The result is not checked here; this test is only about the loop panel.
    window.LoadSettings();
    EXPECT_TRUE(window.LoopPanel()->isHidden());

    // Reporting a loop does two things: it shows the panel, and it brings up the window that
    // loading left hidden.
    window.Network().ShowLoopDetected();
    EXPECT_FALSE(window.LoopPanel()->isHidden());
    EXPECT_EQ(window.LoopPanel()->text(), QStringLiteral("Network Disabled - Loop Detected!"));
    EXPECT_TRUE(window.isVisible());

    // Setting the sockets up again clears the loop report, so the panel hides once more.
    window.InitialiseNetworkSockets();
    EXPECT_TRUE(window.LoopPanel()->isHidden());
}

TEST(NetwinWindow, LogBoxShowsABurstOfLinesOnce)
{
    frmNetworkMaster window;
    int shown = 0;
    // The handler counts how many times the box is shown, so a burst that is drawn more than once
    // would be caught.
    window.SetLogShownHandler([&] { ++shown; });
    for (int i = 0; i < 50; ++i)
        window.AddToCommLog(QStringLiteral("MsgOut:[T:10.0.0.%1]:LOG GO").arg(i));
    // AddToCommLog only queues its line, so nothing is shown before the event loop runs the log
    // timer.
    EXPECT_EQ(shown, 0);
    ASSERT_TRUE(WaitFor([&] { return shown > 0; }));
    // Settle leaves time for any second showing, so that a count of exactly 1 proves the 50 lines
    // went in as one batch.
    Settle(50);
    EXPECT_EQ(shown, 1);
    const QString text = window.LogBox()->toPlainText();
    // The first and last lines of the burst are checked, so neither end of the batch was dropped.
    EXPECT_TRUE(text.contains(QLatin1String("MsgOut:[T:10.0.0.0]:LOG GO")));
    EXPECT_TRUE(text.contains(QLatin1String("MsgOut:[T:10.0.0.49]:LOG GO")));
}

} // namespace

namespace {

// The text of each line of the box, after the time stamp the log adds.
QStringList BoxLines(const QPlainTextEdit& box)
{
    // SkipEmptyParts drops the empty piece after a trailing newline, so it is not counted as a
    // line. The time stamp stays at the front of each line, which is why the checks use endsWith.
    return box.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(NetwinWindow, LogBoxTakesABurstInOrderAndKeepsItsBound)
{
    struct Burst
    {
        int lines;
        bool waitForTimer;
        int before = 0; // lines the box already holds
    };
    // Each case gives the new lines, whether the timer or an explicit FlushLog shows them, and how
    // many lines come first. For example, {300, true, 1000} makes 1300 lines in all.
    for (const Burst burst : {Burst{1000, false}, Burst{1000, true}, Burst{3000, false}, Burst{3000, true},
                              Burst{700, false, 700}, Burst{300, true, 1000}, Burst{1000, false, 1000}}) {
        SCOPED_TRACE(testing::Message() << burst.lines << " lines, timer " << burst.waitForTimer << ", " << burst.before
                                        << " before");
        frmNetworkMaster window;
        const int bound = LogBoxFeeder::DefaultMaxLines;
        for (int i = 0; i < burst.before; ++i)
            window.AddToCommLog(QStringLiteral("MsgOut:[T:%1] LOG GO").arg(i));
        // The lines already in the box are flushed before the handler is set, so they do not count
        // toward largest.
        window.FlushLog();
        int largest = 0;
        // The handler records the block count every time the box is shown, to catch the box
        // growing past the bound in the middle of a flush.
        window.SetLogShownHandler([&] { largest = std::max(largest, window.LogBox()->blockCount()); });
        for (int i = burst.before; i < burst.before + burst.lines; ++i)
            window.AddToCommLog(QStringLiteral("MsgOut:[T:%1] LOG GO").arg(i));
        if (burst.waitForTimer)
            ASSERT_TRUE(WaitFor([&] { return largest > 0; }));
        else
            window.FlushLog();
        // The final count is also sampled, so the FlushLog path is covered even if the handler
        // recorded nothing.
        largest = std::max(largest, window.LogBox()->blockCount());

        const QStringList lines = BoxLines(*window.LogBox());
        const int total = burst.before + burst.lines;
        // With bound B and 2000 lines in all, where 2000 > B, kept is B and the first line left is
        // number 2000 - B.
        const int kept = std::min(total, bound);
        ASSERT_EQ(lines.size(), kept);
        EXPECT_LE(largest, bound);
        // The newest lines, oldest first, none missing.
        for (int k = 0; k < kept; ++k) {
            const int number = total - kept + k;
            ASSERT_TRUE(lines[k].endsWith(QStringLiteral("MsgOut:[T:%1] LOG GO").arg(number)))
                << "line " << k << ": " << lines[k].toStdString();
        }
    }
}
TEST(NetwinWindow, AFullLogBoxAtItsEndTakesNewLinesWithoutMovingItsScrollBar)
{
    // Cutting the oldest lines and adding the new ones one after the other
    // made the bar shrink and grow again on every flush, so it was painted
    // each time, at the network's expense.
    frmNetworkMaster window;
    // The window is sized and shown so that a full box has a real scroll range, with a maximum
    // above 0.
    window.resize(900, 600);
    window.show();
    const int bound = LogBoxFeeder::DefaultMaxLines;
    // Filling the box to exactly the bound leaves it full, with its bar at the end.
    for (int i = 0; i < bound; ++i)
        window.AddToCommLog(QStringLiteral("MsgOut:[T:%1] LOG GO").arg(i));
    window.FlushLog();
    QScrollBar* bar = window.LogBox()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), bar->maximum());
    const int maximum = bar->maximum();

    int rangeChanges = 0;
    int valueChanges = 0;
    // Any range or value signal would mean the bar changed and was repainted.
    QObject::connect(bar, &QScrollBar::rangeChanged, [&] { ++rangeChanges; });
    QObject::connect(bar, &QScrollBar::valueChanged, [&] { ++valueChanges; });
    // The bursts run from a single line up to three times the bound, and each is flushed once.
    // After every flush the box must still hold exactly the bound.
    for (const int lines : {1, 300, bound, 3 * bound}) {
        SCOPED_TRACE(lines);
        for (int i = 0; i < lines; ++i)
            window.AddToCommLog(QStringLiteral("MsgOut:[T:%1] LOG PLAYCOMPLETE").arg(i));
        window.FlushLog();
        EXPECT_EQ(rangeChanges, 0);
        EXPECT_EQ(valueChanges, 0);
        EXPECT_EQ(bar->maximum(), maximum);
        EXPECT_EQ(bar->value(), maximum);
        EXPECT_EQ(window.LogBox()->blockCount(), bound);
        EXPECT_TRUE(BoxLines(*window.LogBox())
                        .constLast()
                        .endsWith(QStringLiteral("MsgOut:[T:%1] LOG PLAYCOMPLETE").arg(lines - 1)));
    }
}
} // namespace

// The split row: what it shows of its split, its health icon, its lamps,
// where its mouse-up reports the position, and how its widgets follow a
// burst of reports with the window's refresh.

#include "netmaster/windows/Renderer.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/windows/uSplit.h"
#include "netmaster/windows/DisplayRefresh.h"
#include "netmaster/windows/tests/ui_fakes.h"

#include <QLabel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {
// Members are built in declaration order, so the renderer exists before the row that takes its
// address, and it is destroyed after the row. The row passes no refresh, so it uses the shared
// one.
struct SplitRowFixture : ::testing::Test
{
    Renderer renderer;
    std::shared_ptr<cSplit> split = std::make_shared<cSplit>(nullptr, nullptr);
    uSplit row{&renderer};
    void SetUp() override
    {
        row.resize(600, 19);
        split->SetSplitAddress(QStringLiteral("10.1.1.7"));
        split->SetSplitName(QStringLiteral("Coast FM"));
    }
};
} // namespace

TEST_F(SplitRowFixture, BreakRangeText)
{
    row.SetSplit(split);
    // The name is the address, one space, then the split's name.
    EXPECT_EQ(row.NameText(), QStringLiteral("10.1.1.7 Coast FM"));

    split->BreaksRequested = true;
    row.UpdateDisplay();
    // While breaks are being requested, that text wins over any break count, and unlike the other
    // two forms it has no leading space.
    EXPECT_EQ(row.BreakRangeText(), QStringLiteral("(Requesting...)"));

    split->SetBreaksRange({QStringLiteral("SET LOG BLSR")});
    // There is no UpdateDisplay call here, so the new text relies on SetBreaksRange reaching the
    // row as a listener event that marks its cached texts stale. A list holding only its first
    // line yields no breaks.
    EXPECT_EQ(row.BreakRangeText(), QStringLiteral(" (No Breaks)"));

    split->SetBreaksRange({QStringLiteral("SET LOG BLSR"), QStringLiteral("2026-03-10T10:00:00|30|60"),
                           QStringLiteral("2026-03-10T11:00:00|20|45")});
    // Two break lines give the first break's date, an arrow, the last break's date, and the count
    // 2 in brackets.
    EXPECT_EQ(row.BreakRangeText(), QStringLiteral(" 10 Mar 2026 10:00:00 -> 10 Mar 2026 11:00:00 (2)"));
    EXPECT_EQ(row.CartGroupsText(), QStringLiteral("0"));
}

TEST_F(SplitRowFixture, HealthIconFollowsTheSplitAndARedrawShowsPending)
{
    // The constructor's UpdateDisplay has no split, so it sets the bad health, 0.
    EXPECT_EQ(row.HealthShown(), 0); // no split: the "bad" icon
    row.SetSplit(split);
    EXPECT_EQ(row.HealthShown(), 1);
    split->SetHealthStatus(2);
    EXPECT_EQ(row.HealthShown(), 2);
    split->SetHealthStatus(3);
    // 3 is outside the bad to good range, so SetHealth ignores it and good (2) stays.
    EXPECT_EQ(row.HealthShown(), 2);
    split->SetSplitName(QStringLiteral("Renamed"));
    // A rename reaches the row as an UpdateDisplay, which resets the health to pending (1).
    EXPECT_EQ(row.HealthShown(), 1);
}

TEST_F(SplitRowFixture, LampColoursByPlayStatus)
{
    row.SetSplit(split);
    struct Case
    {
        enSplitPlayStatus Status;
        QColor Expected;
    };
    const Case cases[] = {
        {spsCued, QColor(255, 255, 0)},       {spsPlaying, QColor(0, 0, 255)},
        {spsNearEnd, QColor(0, 255, 0)},      {spsReachedExtro, QColor(255, 0, 255)},
        {spsFailed, QColor(255, 0, 0)},       {spsCompleted, renderer.IdleLampColour()},
        {spsIdle, renderer.IdleLampColour()},
    };
    for (const Case& c : cases) {
        row.BreakPlayStatusChange(c.Status);
        EXPECT_EQ(row.BreakLampColour(), c.Expected) << int(c.Status);
        // The group number 17 is ignored, and player 2 maps to the second group lamp.
        row.CartGroupPlayStatusChange(2, 17, c.Status);
        EXPECT_EQ(row.GroupLampColour(2), c.Expected) << int(c.Status);
    }
    row.BreakPlayStatusChange(spsPlaying);
    // 9 matches no status, so SetLamp returns without change and the lamp stays the blue of
    // playing.
    row.BreakPlayStatusChange(static_cast<enSplitPlayStatus>(9));
    EXPECT_EQ(row.BreakLampColour(), QColor(0, 0, 255));
    // The lamps keep their colour through a redraw.
    row.UpdateDisplay();
    EXPECT_EQ(row.BreakLampColour(), QColor(0, 0, 255));
}

TEST_F(SplitRowFixture, MouseUpOnALabelGivesThePositionInTheRow)
{
    row.SetSplit(split);
    row.show();
    // Flushing runs the refresh that SetSplit requested, so the name label holds the text it is
    // searched by below.
    DisplayRefresh::Shared().Flush();
    struct Up
    {
        int Button, Shift;
        float X, Y;
    };
    std::vector<Up> spy;
    QObject::connect(&row, &uSplit::MouseUp, [&](int b, int sh, float x, float y) { spy.push_back({b, sh, x, y}); });
    QLabel* pName = nullptr;
    for (QLabel* pLabel : row.findChildren<QLabel*>()) {
        if (pLabel->text() == QStringLiteral("10.1.1.7 Coast FM"))
            pName = pLabel;
    }
    ASSERT_NE(pName, nullptr);
    // A right-button release with Ctrl held, at (3, 5) inside the name label. It reaches the row
    // through the row's event filter on that label.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 5), pName->mapToGlobal(QPointF(3, 5)), Qt::RightButton,
                        Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(pName, &release);
    ASSERT_EQ(spy.size(), 1u);
    // Right button maps to 2, and Ctrl alone to shift value 2.
    EXPECT_EQ(spy[0].Button, 2);
    EXPECT_EQ(spy[0].Shift, 2);
    // The label's position is added to the local point, so X and Y are given in the row's pixels.
    EXPECT_FLOAT_EQ(spy[0].X, float(pName->x() + 3));
    EXPECT_FLOAT_EQ(spy[0].Y, float(pName->y() + 5));
}

namespace {
// The colour of the row's picture at the centre of a lamp.
QColor ColourOnScreen(uSplit& row, const char* lamp)
{
    // The lamp is found by its object name. grab() paints the row from the colours it has on
    // screen, not its stored state, and the centre is scaled by the image's device pixel ratio
    // because the image holds device pixels.
    const QWidget* pLamp = row.findChild<QWidget*>(QString::fromLatin1(lamp));
    const QImage picture = row.grab().toImage();
    return picture.pixelColor(pLamp->geometry().center() * picture.devicePixelRatio());
}
} // namespace

TEST_F(SplitRowFixture, WidgetsShowTheLastStateOnlyOnceTheRefreshRan)
{
    // With a one-minute interval, this refresh runs only when Flush is called.
    DisplayRefresh refresh(60 * 1000); // never on its own during the test
    uSplit own(&renderer, nullptr, &refresh);
    own.resize(600, 19);
    own.show();
    own.SetSplit(split);
    refresh.Flush();
    QLabel* pName = nullptr;
    for (QLabel* pLabel : own.findChildren<QLabel*>())
        if (pLabel->text() == QStringLiteral("10.1.1.7 Coast FM"))
            pName = pLabel;
    ASSERT_NE(pName, nullptr);
    // The idle colour as painted, used to prove that nothing was repainted before the flush.
    const QColor idle = ColourOnScreen(own, "picBreak");

    // A break's play up to its extro and a new name arrive in one burst.
    for (enSplitPlayStatus status : {spsCued, spsPlaying, spsNearEnd, spsReachedExtro})
        own.BreakPlayStatusChange(status);
    split->SetSplitName(QStringLiteral("Harbour FM"));
    split->SetHealthStatus(shGood);
    // Known at once, not yet on the widgets.
    EXPECT_EQ(own.BreakLampColour(), QColor(255, 0, 255));
    EXPECT_EQ(own.NameText(), QStringLiteral("10.1.1.7 Harbour FM"));
    EXPECT_EQ(own.HealthShown(), int(shGood));
    // State is known at once, but the label keeps the old name until the refresh sets it.
    EXPECT_EQ(pName->text(), QStringLiteral("10.1.1.7 Coast FM"));
    EXPECT_EQ(ColourOnScreen(own, "picBreak"), idle);

    refresh.Flush();
    EXPECT_EQ(pName->text(), QStringLiteral("10.1.1.7 Harbour FM"));
    EXPECT_EQ(ColourOnScreen(own, "picBreak"), QColor(255, 0, 255));
    // The status icon is the row's first QLabel child, since the constructor creates it before the
    // other labels.
    const QLabel* pIcon = own.findChildren<QLabel*>().value(0);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->toolTip(), QStringLiteral("Connection good"));
}

TEST(SplitRowRefresh, ABurstOfReportsFor200SplitsRefreshesEachRowOnce)
{
    Renderer renderer;
    // A 50 ms interval, so the refresh comes from the event loop below rather than from Flush.
    DisplayRefresh refresh(50);
    QWidget panel;
    panel.resize(600, 200 * 21);
    std::vector<std::shared_ptr<cSplit>> splits;
    std::vector<uSplit*> rows;
    for (int i = 0; i < 200; ++i) {
        splits.push_back(std::make_shared<cSplit>(nullptr, nullptr));
        splits.back()->SetSplitName(QStringLiteral("Split %1").arg(i + 1));
        auto* pRow = new uSplit(&renderer, &panel, &refresh);
        pRow->setGeometry(0, i * 21, 600, 19);
        pRow->SetSplit(splits.back());
        rows.push_back(pRow);
    }
    panel.show();
    refresh.Flush();
    std::vector<int> before;
    for (uSplit* pRow : rows)
        before.push_back(pRow->WidgetRefreshes());
    const int lRefreshesBefore = refresh.Refreshes();

    // Every split reports every stage of a break and its health, as fast as
    // the reports are read.
    for (enSplitPlayStatus status : {spsCued, spsPlaying, spsNearEnd, spsReachedExtro, spsCompleted})
        for (uSplit* pRow : rows)
            pRow->BreakPlayStatusChange(status);
    for (auto& pSplit : splits)
        pSplit->SetHealthStatus(shGood);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->WidgetRefreshes(), before[i]) << "row " << i + 1 << " set its widgets in the burst";

    QElapsedTimer clock;
    clock.start();
    // Events are processed until the refresh has run, with a limit of 5 seconds so a refresh that
    // never runs fails the test instead of hanging it.
    while (refresh.HasPending() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(refresh.HasPending()) << "the refresh did not run on its own";
    // A single refresh run covers all 200 rows, and each row's widgets are set exactly once.
    EXPECT_EQ(refresh.Refreshes(), lRefreshesBefore + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->WidgetRefreshes(), before[i] + 1) << "row " << i + 1;
        EXPECT_EQ(rows[i]->HealthShown(), int(shGood)) << "row " << i + 1;
        // The last status reported was completed, which shows the idle colour.
        EXPECT_EQ(rows[i]->BreakLampColour(), renderer.IdleLampColour()) << "row " << i + 1;
    }
}

TEST(SplitRowRefresh, ARowGoneBeforeTheRefreshIsLeftOut)
{
    Renderer renderer;
    DisplayRefresh refresh(60 * 1000);
    auto split = std::make_shared<cSplit>(nullptr, nullptr);
    auto* pGone = new uSplit(&renderer, nullptr, &refresh);
    uSplit kept(&renderer, nullptr, &refresh);
    pGone->SetSplit(split);
    kept.SetSplit(split);
    // Both rows requested a refresh through SetSplit.
    ASSERT_TRUE(refresh.HasPending());
    const int lKeptBefore = kept.WidgetRefreshes();
    delete pGone;
    // The deleted row must be left out of the flush; only the kept row is refreshed, and nothing
    // stays pending.
    refresh.Flush();
    EXPECT_EQ(kept.WidgetRefreshes(), lKeptBefore + 1);
    EXPECT_FALSE(refresh.HasPending());
}

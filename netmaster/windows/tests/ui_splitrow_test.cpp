// The split row: what it shows of its split, its health icon, its lamps and
// where its mouse-up reports the position.

#include "netmaster/windows/Renderer.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/windows/uSplit.h"
#include "netmaster/windows/tests/ui_fakes.h"

#include <QLabel>
#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {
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
    EXPECT_EQ(row.NameText(), QStringLiteral("10.1.1.7 Coast FM"));

    split->BreaksRequested = true;
    row.UpdateDisplay();
    EXPECT_EQ(row.BreakRangeText(), QStringLiteral("(Requesting...)"));

    split->SetBreaksRange({QStringLiteral("SET LOG BLSR")});
    EXPECT_EQ(row.BreakRangeText(), QStringLiteral(" (No Breaks)"));

    split->SetBreaksRange({QStringLiteral("SET LOG BLSR"), QStringLiteral("2026-03-10T10:00:00|30|60"),
                           QStringLiteral("2026-03-10T11:00:00|20|45")});
    EXPECT_EQ(row.BreakRangeText(), QStringLiteral(" 10 Mar 2026 10:00:00 -> 10 Mar 2026 11:00:00 (2)"));
    EXPECT_EQ(row.CartGroupsText(), QStringLiteral("0"));
}

TEST_F(SplitRowFixture, HealthIconFollowsTheSplitAndARedrawShowsPending)
{
    EXPECT_EQ(row.HealthShown(), 0); // no split: the "bad" icon
    row.SetSplit(split);
    EXPECT_EQ(row.HealthShown(), 1);
    split->SetHealthStatus(2);
    EXPECT_EQ(row.HealthShown(), 2);
    split->SetHealthStatus(3);
    EXPECT_EQ(row.HealthShown(), 2);
    split->SetSplitName(QStringLiteral("Renamed"));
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
        row.CartGroupPlayStatusChange(2, 17, c.Status);
        EXPECT_EQ(row.GroupLampColour(2), c.Expected) << int(c.Status);
    }
    row.BreakPlayStatusChange(spsPlaying);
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
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 5), pName->mapToGlobal(QPointF(3, 5)), Qt::RightButton,
                        Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(pName, &release);
    ASSERT_EQ(spy.size(), 1u);
    EXPECT_EQ(spy[0].Button, 2);
    EXPECT_EQ(spy[0].Shift, 2);
    EXPECT_FLOAT_EQ(spy[0].X, float(pName->x() + 3));
    EXPECT_FLOAT_EQ(spy[0].Y, float(pName->y() + 5));
}

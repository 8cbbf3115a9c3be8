// The network master's network layer in-process on loopback sockets: a
// higher network master plays cart group 12 on two splits, each split is
// cued and played in the same player, and the master hears each stage of
// the group's play once, after both splits reached it. Runs also with a
// split that leaves in the middle of the play and with a second play of the
// same group.
#include "netmaster/app/tests/e2e_rig.h"
#include "netmaster/splits/cSplit.h"

#include <gtest/gtest.h>

namespace {

// Lines each split is sent for one "CG PLAY 12" of the higher master: the
// group is cued in the chosen player first, then played.
const QStringList kSplitLines = {QStringLiteral("CG CUE 12"), QStringLiteral("CG PLAY 12")};

// The network master with its split collection, a higher network master and
// two splits that answered the questions of the handshake: both hold cart
// group 12 and both of their players are free.
class E2eCartGroup : public E2eNetworkMasterRig<2>
{
protected:
    void SetUp() override
    {
        ConfigureNetworkMaster(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
        JoinSplitCollection();

        ASSERT_TRUE(LinkToMaster());
        const QString groupLists[2] = {QStringLiteral("SET CG INS,12|30|32|Jingles|31"),
                                       QStringLiteral("SET CG INS,12|28|33|Jingles|-1,14|10|12|News")};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(JoinSplit(Splits[i], SplitPort(),
                                  QStringLiteral("{0000000%1-0000-0000-0000-000000000000}").arg(i + 1),
                                  QStringLiteral("GET CG STATUS")));
            Splits[i].Send(groupLists[i]);
            Splits[i].Send(QStringLiteral("SET CG STATUS,1,18,0,0,0,0"));
            Splits[i].Send(QStringLiteral("SET CG STATUS,2,18,0,0,0,0"));
        }
        ASSERT_TRUE(WaitFor([&] { return Collection->NumberSplits() == 2; }));
        // Each split's cart-group list tells the higher master that the
        // groups changed.
        ASSERT_TRUE(WaitFor([&] { return Master.Lines.count(QStringLiteral("CG EDITED")) == 2; }));
        for (int16_t n = 1; n <= 2; ++n) {
            const cCartGroupSplit* group = Collection->Split(n)->CartGroupSplit(12);
            ASSERT_NE(group, nullptr);
            ASSERT_GT(group->ShortestLength, 0.0f) << "split " << n << " does not hold group 12";
        }
        Settle(300);
        ClearLines();
    }

    // The higher master plays group 12; every split gets the cue and the play.
    void PlayGroup12()
    {
        Master.Send(QStringLiteral("CG PLAY 12"));
        for (LoopbackSplit& split : Splits)
            ASSERT_TRUE(split.WaitForLine(QStringLiteral("CG PLAY 12"))) << split.Address().toStdString();
        Settle(200);
    }

    void Report(int i, const QString& line) { Splits[i].Send(line); }

    // Waits for the master's line; then lets the event loop run on so that a
    // second copy of it, or a line that should not come, shows up too.
    ::testing::AssertionResult MasterGets(const QString& line)
    {
        if (!Master.WaitForLine(line))
            return ::testing::AssertionFailure() << "no \"" << line.toStdString() << "\"; master got: \""
                                                 << Master.Lines.join(QStringLiteral("\" \"")).toStdString() << '"';
        Settle(200);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(E2eCartGroup, BothSplitsPlayTheGroupInPlayerOneAndTheMasterHearsEachStageOnce)
{
    PlayGroup12();
    for (LoopbackSplit& split : Splits)
        EXPECT_EQ(split.Lines, kSplitLines) << split.Address().toStdString();
    // The play itself is not reported upward and is not refused.
    EXPECT_EQ(Master.Lines, QStringList());

    // Player 1 carries the group on every split, and the network reports it
    // playing there (status 5) with player 2 free and stopped (18).
    Master.Send(QStringLiteral("GET CG STATUS"));
    ASSERT_TRUE(WaitFor([&] { return Master.Lines.size() >= 2; }));
    Settle(200);
    EXPECT_EQ(
        Master.Lines,
        (QStringList{QStringLiteral("SET CG STATUS,1,5,12,0,0,0"), QStringLiteral("SET CG STATUS,2,18,0,0,0,0")}));
    Master.Lines.clear();
    for (int16_t n = 1; n <= 2; ++n) {
        EXPECT_EQ(Collection->Split(n)->CGActive(1), 12) << "split " << n;
        EXPECT_EQ(Collection->Split(n)->CGActive(2), 0) << "split " << n;
    }

    Report(0, QStringLiteral("CG PLAYENDING 12,5.5"));
    Settle(200);
    EXPECT_EQ(Master.Lines, QStringList()) << "near end before the second split reached it";
    Report(1, QStringLiteral("CG PLAYENDING 12,4.25"));
    ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYENDING ")));
    EXPECT_EQ(Master.Lines, QStringList{QStringLiteral("CG PLAYENDING 12,4.25")});

    Report(1, QStringLiteral("CG PLAYED 12"));
    Settle(200);
    EXPECT_EQ(Master.Lines.size(), 1) << "extro before the first split reached it";
    Report(0, QStringLiteral("CG PLAYED 12"));
    ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYED ")));

    Report(0, QStringLiteral("CG PLAYCOMPLETE 12"));
    Settle(200);
    EXPECT_EQ(Master.Lines.size(), 2) << "completion before the second split completed";
    Report(1, QStringLiteral("CG PLAYCOMPLETE 12"));
    ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYCOMPLETE ")));

    EXPECT_EQ(Master.Lines,
              (QStringList{QStringLiteral("CG PLAYENDING 12,4.25"), QStringLiteral("CG PLAYED 12"),
                           QStringLiteral("CG PLAYCOMPLETE 12")}));
    // The splits were told nothing more than the cue and the play.
    for (LoopbackSplit& split : Splits)
        EXPECT_EQ(split.Lines, kSplitLines) << split.Address().toStdString();
}

TEST_F(E2eCartGroup, SecondPlayOfTheGroupIsReportedAgain)
{
    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE(play);
        ClearLines();
        PlayGroup12();
        // The first play freed player 1 on both splits, so it is used again.
        for (LoopbackSplit& split : Splits)
            EXPECT_EQ(split.Lines, kSplitLines) << split.Address().toStdString();
        for (int i = 0; i < 2; ++i)
            Report(i, QStringLiteral("CG PLAYCOMPLETE 12"));
        ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYCOMPLETE ")));
        // A completion stands for the near end (0.1 seconds left) and the
        // extro as well.
        EXPECT_EQ(Master.Lines,
                  (QStringList{QStringLiteral("CG PLAYENDING 12,0.1"), QStringLiteral("CG PLAYED 12"),
                               QStringLiteral("CG PLAYCOMPLETE 12")}));
    }
}

TEST_F(E2eCartGroup, SplitLeavingBeforeItsReportsDoesNotHoldUpTheOther)
{
    PlayGroup12();
    Splits[1].Disconnect();
    ASSERT_TRUE(WaitFor([&] { return Collection->NumberSplits() == 1; }));
    Settle(200);
    // The remaining split has reached no stage yet.
    EXPECT_EQ(Master.Lines, QStringList());

    Report(0, QStringLiteral("CG PLAYENDING 12,3"));
    ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYENDING ")));
    Report(0, QStringLiteral("CG PLAYED 12"));
    ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYED ")));
    Report(0, QStringLiteral("CG PLAYCOMPLETE 12"));
    ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYCOMPLETE ")));

    EXPECT_EQ(Master.Lines,
              (QStringList{QStringLiteral("CG PLAYENDING 12,3"), QStringLiteral("CG PLAYED 12"),
                           QStringLiteral("CG PLAYCOMPLETE 12")}));
    EXPECT_EQ(Splits[0].Lines, kSplitLines);
}

TEST_F(E2eCartGroup, SplitLeavingMidPlayCompletesTheStagesItOwes)
{
    PlayGroup12();
    Report(0, QStringLiteral("CG PLAYENDING 12,6"));
    Report(0, QStringLiteral("CG PLAYED 12"));
    Settle(200);
    EXPECT_EQ(Master.Lines, QStringList());

    // The leaving split counts as near end (0.1 seconds left), at its extro
    // and completed; the other split already reached near end and extro.
    Splits[1].Disconnect();
    ASSERT_TRUE(WaitFor([&] { return Collection->NumberSplits() == 1; }));
    ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYED ")));
    EXPECT_EQ(Master.Lines, (QStringList{QStringLiteral("CG PLAYENDING 12,0.1"), QStringLiteral("CG PLAYED 12")}));

    Report(0, QStringLiteral("CG PLAYCOMPLETE 12"));
    ASSERT_TRUE(MasterGets(QStringLiteral("CG PLAYCOMPLETE ")));
    EXPECT_EQ(Master.Lines,
              (QStringList{QStringLiteral("CG PLAYENDING 12,0.1"), QStringLiteral("CG PLAYED 12"),
                           QStringLiteral("CG PLAYCOMPLETE 12")}));
    EXPECT_EQ(Splits[0].Lines, kSplitLines);
}

} // namespace

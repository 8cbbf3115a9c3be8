// Keep-alive questions to the network peers, split health graded from the
// unanswered ones (with a clock stepped by hand), the serial-silence rule
// and the pauses between reconnection attempts.
#include "netmaster/network/links/ReconnectBackoff.h"
#include "netmaster/network/links/SerialSilence.h"
#include "netmaster/network/protocol/SplitHealth.h"
#include "netmaster/network/protocol/cKeepAlive.h"
#include "common/helpers/cqdDateFunctions.h"
#include "netmaster/network/tests/netwin_fakes.h"

#include <gtest/gtest.h>

namespace {

// A clock that only moves when told.
struct ManualClock
{
    // Date counts whole days and Time the seconds into the day; the clock starts 36000 seconds,
    // ten hours, into its day.
    SerialDate Now{46000, 36000.0f};
    void Advance(double seconds)
    {
        double time = Now.Time + seconds;
        // The sum is kept in double and carried into Date each time it reaches 86400 seconds, so
        // 86399 plus 2 becomes 1 second into the next day.
        while (time >= 86400.0) {
            time -= 86400.0;
            ++Now.Date;
        }
        Now.Time = float(time);
    }
};

// Adds a hand-moved clock and the keep-alive, built on the rig's shared state and messenger, to
// the connection rig; questions go out through the recording links and grades through the
// recording splits.
struct KeepAliveRig : ConnectionsRig
{
    ManualClock Clock;
    cKeepAlive KeepAlive{State, Messenger};

    KeepAliveRig()
    {
        // The keep-alive reads the time only through this callback, so the test decides every
        // instant it sees.
        KeepAlive.SetClock([this] { return Clock.Now; });
    }
    int Questions(int32_t reference) const { return SentTo(reference).count(QStringLiteral("?\r\n")); }
    // One 2-second tick of the timer.
    void Tick()
    {
        // The keep-alive runs before the clock moves, so the first tick sees the start time and
        // tick n sees 2 times n seconds later.
        KeepAlive.Tick();
        Clock.Advance(2.0);
    }
    // Only the split-health grades the keep-alive reported, as "SetSplitHealth(reference,grade)";
    // the silent-peer test shows grade 2 for good, 1 for pending and 0 for bad.
    QStringList HealthCalls() const { return Splits.Calls.filter(QStringLiteral("SetSplitHealth")); }
};

TEST(NetwinHealth, GradeFromUnansweredQuestions)
{
    // The boundaries: nothing outstanding is good, one or two are pending, three is bad, and 10
    // checks that the grade stays bad well past the edge.
    const std::pair<int16_t, enSplitHealth> cases[] = {
        {0, shGood}, {1, shPending}, {2, shPending}, {3, shBad}, {10, shBad},
    };
    for (const auto& [pending, health] : cases)
        EXPECT_EQ(GradeSplitHealth(pending), health) << pending;
}

TEST(NetwinHealth, OnlyNetworkPeersAreAsked)
{
    KeepAliveRig rig;
    // Join puts each split on comm reference index plus 2, so index 1 is asked on reference 3 and
    // index 4 on reference 6.
    rig.Join(1, QStringLiteral("10.0.0.7"), QStringLiteral("{A}"));    // split
    rig.Connections.ConnectionAccepted(2, QStringLiteral("10.0.0.8")); // no handshake
    rig.Connections.ConnectionAccepted(3, QStringLiteral("10.0.0.9")); // director
    // The director's handshake arrives on reference 5, the one accepted as index 3.
    rig.Connections.DataReceived(SplitHandshake(QStringLiteral("{D}"), QStringLiteral("VelmarNetDir3")), 5);
    rig.Connections.LinkConnected();                                 // client link
    rig.Join(4, QStringLiteral("10.0.0.10"), QStringLiteral("{S}")); // slave master
    // A second handshake on reference 6 names a network master application, and that peer is asked
    // too.
    rig.Connections.DataReceived(SplitHandshake(QStringLiteral("{S2}"), QStringLiteral("VelmarNetMaster3")), 6);

    // A single tick at the start time asks every eligible peer once.
    rig.Tick();
    EXPECT_EQ(rig.Questions(3), 1);
    EXPECT_EQ(rig.Questions(6), 1);
    // The reference that never shook hands, the director and the remaining references get no
    // question.
    for (int32_t reference : {0, 1, 2, 4, 5})
        EXPECT_EQ(rig.Questions(reference), 0) << reference;
    // The question itself is not written to the communication log.
    EXPECT_TRUE(rig.Splits.ComLogFile.filter(QStringLiteral("]:?")).isEmpty());
}

TEST(NetwinHealth, AskedEverySixSecondsWithTheTwoSecondTick)
{
    KeepAliveRig rig;
    rig.Join(1, QStringLiteral("10.0.0.7"), QStringLiteral("{A}"));
    std::vector<int> askedAtTick;
    for (int tick = 0; tick < 10; ++tick) {
        const int before = rig.Questions(3);
        rig.Tick();
        if (rig.Questions(3) > before)
            askedAtTick.push_back(tick);
    }
    // Ticks are 2 seconds apart and questions 6 seconds apart: one at the start, then one every
    // third tick.
    EXPECT_EQ(askedAtTick, (std::vector<int>{0, 3, 6, 9}));
}

TEST(NetwinHealth, AnsweringPeerStaysGood)
{
    KeepAliveRig rig;
    rig.Join(1, QStringLiteral("10.0.0.7"), QStringLiteral("{A}"));
    for (int tick = 0; tick < 12; ++tick) {
        const int before = rig.Questions(3);
        rig.Tick();
        if (rig.Questions(3) > before)
            rig.Connections.DataReceived(QStringLiteral("*\r\n"), 3);
    }
    const QStringList health = rig.HealthCalls();
    EXPECT_FALSE(health.isEmpty());
    for (const QString& call : health)
        EXPECT_EQ(call, QStringLiteral("SetSplitHealth(3,2)"));
    EXPECT_EQ(rig.Connections.GetConnectionInfo(3).NumHealthPending, 0);
    // The answer stamps the reply time from the hand-moved clock, whose date starts above zero.
    EXPECT_GT(rig.Connections.GetConnectionInfo(3).LastHealthReply.Date, 0);
}

TEST(NetwinHealth, SilentPeerGoesPendingThenBadAndBackToGood)
{
    KeepAliveRig rig;
    rig.Join(1, QStringLiteral("10.0.0.7"), QStringLiteral("{A}"));
    QStringList atQuestion; // the grade set just before each question
    for (int tick = 0; tick < 15; ++tick) {
        const int callsBefore = rig.HealthCalls().size();
        const int before = rig.Questions(3);
        rig.Tick();
        if (rig.Questions(3) > before) {
            const QStringList calls = rig.HealthCalls();
            // "-" stands for no new grade in the tick that sent the question; otherwise the latest
            // grade is kept.
            atQuestion << (calls.size() > callsBefore ? calls.last() : QStringLiteral("-"));
        }
    }
    // Questions 1..5: nothing outstanding at the first; then 1, 2, 3, 4 unanswered.
    EXPECT_EQ(
        atQuestion,
        (QStringList{QStringLiteral("-"), QStringLiteral("SetSplitHealth(3,1)"), QStringLiteral("SetSplitHealth(3,1)"),
                     QStringLiteral("SetSplitHealth(3,0)"), QStringLiteral("SetSplitHealth(3,0)")}));
    // One late answer clears all four outstanding questions at once and the grade returns to good.
    rig.Connections.DataReceived(QStringLiteral("*\r\n"), 3);
    EXPECT_EQ(rig.HealthCalls().last(), QStringLiteral("SetSplitHealth(3,2)"));
    EXPECT_EQ(rig.Connections.GetConnectionInfo(3).NumHealthPending, 0);
}

TEST(NetwinHealth, PeerSilentForDaysStaysBad)
{
    KeepAliveRig rig;
    rig.Join(1, QStringLiteral("10.0.0.7"), QStringLiteral("{A}"));
    // About 54 hours of unanswered questions, every 6 seconds.
    rig.State.Connections[3].NumHealthPending = INT16_MAX;
    // 32767 questions six seconds apart is 196602 seconds, about 54.6 hours; six ticks ask twice,
    // at ticks 0 and 3, and the count must stay at INT16_MAX rather than grow past it.
    for (int tick = 0; tick < 6; ++tick)
        rig.Tick();
    EXPECT_EQ(rig.HealthCalls(),
              (QStringList{QStringLiteral("SetSplitHealth(3,0)"), QStringLiteral("SetSplitHealth(3,0)")}));
    EXPECT_EQ(rig.Connections.GetConnectionInfo(3).NumHealthPending, INT16_MAX);
}

TEST(NetwinHealth, ClosedConnectionIsNotAskedAgain)
{
    KeepAliveRig rig;
    rig.Join(1, QStringLiteral("10.0.0.7"), QStringLiteral("{A}"));
    rig.Tick();
    // Closing goes by the accepted index 1, while the questions went to reference 3; the question
    // from the first tick stays the only one.
    rig.Connections.ConnectionClosed(1);
    for (int tick = 0; tick < 5; ++tick)
        rig.Tick();
    EXPECT_EQ(rig.Questions(3), 1);
}

// --- silence of a serial master -------------------------------------------------------

TEST(NetwinSerialSilence, OnlyASerialMasterOfTheXmlProfileThatSpokeAndStopped)
{
    const SerialDate t0{46000, 3600.0f};
    // Seconds are added to Time without carrying into the date; from 3600 seconds the largest
    // offset used, 500, stays within the day.
    const auto at = [&](double seconds) { return SerialDate{t0.Date, float(t0.Time + seconds)}; };

    struct Case
    {
        const char* Name;
        int32_t Mode;
        int32_t Profile;
        bool Spoke;
        double SecondsLater;
        bool Silent;
    };
    // 41 seconds after the last data is past the period and 40 is still within it; each other case
    // changes one condition of the silent one.
    const Case cases[] = {
        {"silent", mmSerial, 11, true, 41, true},        {"withinPeriod", mmSerial, 11, true, 40, false},
        {"codeProfile", mmSerial, 1, true, 100, false},  {"otherMasterMode", mmNetworkMaster, 11, true, 100, false},
        {"neverSpoke", mmSerial, 11, false, 100, false},
    };
    for (const Case& c : cases) {
        SerialSilence silence;
        if (c.Spoke)
            silence.DataArrived(t0);
        EXPECT_EQ(silence.IsSilent(at(c.SecondsLater), c.Mode, c.Profile), c.Silent) << c.Name;
    }
}

TEST(NetwinSerialSilence, ReopeningWaitsAWholePeriodAndLinkEventsReset)
{
    const SerialDate t0{46000, 3600.0f};
    const auto at = [&](double seconds) { return SerialDate{t0.Date, float(t0.Time + seconds)}; };
    SerialSilence silence;
    silence.DataArrived(t0);
    ASSERT_TRUE(silence.IsSilent(at(41), mmSerial, 11));
    // Reopening restarts the period from 41 seconds: 81 is 40 seconds later and not yet silent, 82
    // is.
    silence.Reopened(at(41));
    EXPECT_FALSE(silence.IsSilent(at(43), mmSerial, 11));
    EXPECT_FALSE(silence.IsSilent(at(81), mmSerial, 11));
    EXPECT_TRUE(silence.IsSilent(at(82), mmSerial, 11));
    // New data restarts it again, so 125 is only 35 seconds after it.
    silence.DataArrived(at(90));
    EXPECT_FALSE(silence.IsSilent(at(125), mmSerial, 11));
    // A link event clears the state, so even 410 seconds of quiet after the data is not silence.
    silence.LinkEvent();
    EXPECT_FALSE(silence.IsSilent(at(500), mmSerial, 11));
}

// --- pauses between reconnection attempts -----------------------------------------------

TEST(NetwinReconnect, PausesGrowFromOneToThirtySeconds)
{
    ReconnectBackoff backoff;
    std::vector<int32_t> pauses;
    for (int i = 0; i < 8; ++i)
        pauses.push_back(backoff.NextPauseMs());
    // Each pause doubles from 1 second, and 16 seconds doubled, 32, is held at the 30-second
    // ceiling; Attempts counts every pause handed out, and Reset starts again from 1 second.
    EXPECT_EQ(pauses, (std::vector<int32_t>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    EXPECT_EQ(backoff.Attempts(), 8);
    backoff.Reset();
    EXPECT_EQ(backoff.NextPauseMs(), 1000);
}

} // namespace

// The player's timed volume changes and position notifications, driven by
// the manual-clock device with a clock run after every 10 ms of play: the
// ramp follows its line and notifies once at start, at its notify volume and
// at its end; notifications come at their positions and again after a seek
// back; slots are taken, replaced, normalised and refused as they should be.
#include "AudioTestSupport.h"
#include "PlayTestSupport.h"
#include "audio/base/Fluvane3_FN.h"
#include "audio/controls/uFluvPlayer3.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>
#include <cstdio>

namespace {

// The rate of both the written files and the soundcard format, so one 10 ms step in PlayTo is
// kRate / 100 = 80 frames.
constexpr int kRate = 8000;

// Writes lSeconds of a mono 440 Hz tone at 0.1 amplitude at kRate, e.g. 25 s gives 200000 samples.
// A failed write is recorded as a test failure, but the path is still returned.
QString WriteSilence(const char* name, int lSeconds)
{
    const QString path = audiotest::TestFolder(QStringLiteral("events")) + QLatin1Char('/') + QString::fromLatin1(name);
    const std::vector<int16_t> samples = audiotest::Sine(440, kRate, 1, int64_t(lSeconds) * kRate, 0.1);
    EXPECT_TRUE(audiotest::WriteBytes(path, audiotest::WaveBytes(kRate, 1, samples)));
    return path;
}

// Builds a volume change from a reference, a start and duration in seconds, and start and end
// volumes. Fields not named here keep the values tyVolChangeEvent starts with.
tyVolChangeEvent Ramp(int16_t ref, float start, float duration, float from, float to, float notify = -1)
{
    tyVolChangeEvent e;
    e.Reference = ref;
    e.StartTime = start;
    e.Duration = duration;
    e.StartVolume = from;
    e.EndVolume = to;
    e.NotifyVolume = notify;
    return e;
}

class PlayerEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPrompter().Reset();
        player = std::make_unique<uFluvPlayer3>();
        player->InitProperties();
        EngineSettings().FadeModePCM = fmNormal; // volumes read back as set
        player->SetWaveBufferLengthms(50);
        player->SetNumberWaveBuffers(4);
        player->SetSoundcardFormat(kRate, 1);
        // Each entry is the position, right-aligned to width 6, then the event. For example 10 s
        // gives " 10.00 start 1" and 0.75 s gives "  0.75 position 7/2". Pos is read when the
        // signal fires, so the entry carries the position at which the player raised it.
        auto at = [this](const QString& what) { timeline << QStringLiteral("%1 %2").arg(Pos(), 6).arg(what); };
        QObject::connect(player.get(), &uFluvPlayer3::VolumeChangeStartNotifyEvent,
                         [at](tyVolChangeEvent& e) { at(QStringLiteral("start %1").arg(e.Reference)); });
        QObject::connect(player.get(), &uFluvPlayer3::VolumeChangeNotifyEvent,
                         [at](tyVolChangeEvent& e) { at(QStringLiteral("notify %1").arg(e.Reference)); });
        QObject::connect(player.get(), &uFluvPlayer3::VolumeChangeEndNotifyEvent,
                         [at](tyVolChangeEvent& e) { at(QStringLiteral("end %1").arg(e.Reference)); });
        QObject::connect(player.get(), &uFluvPlayer3::PositionNotifyEvent, [at](tyPositionNotifyEvent& e) {
            at(QStringLiteral("position %1/%2").arg(e.Reference).arg(e.UserData));
        });
        // Pairs each volume the player sets with the position at that moment; VolumeAt searches
        // these pairs.
        QObject::connect(player.get(), &uFluvPlayer3::VolumeChangedEvent, [this](int32_t v) {
            volumes.push_back({player->SecondsPlayed(), v});
        });
    }
    void TearDown() override
    {
        // Cut before reset so that no handler writing into timeline or volumes runs while the
        // player is being destroyed.
        QObject::disconnect(player.get(), nullptr, nullptr, nullptr);
        player.reset();
        // Handles what the destruction posted while the provider installed by devices is still in
        // place.
        playtest::Settle();
    }
    QString Pos() const { return QString::number(double(player->SecondsPlayed()), 'f', 2); }
    // Plays in 10 ms steps with a clock run after each, up to the position.
    void PlayTo(double dSeconds)
    {
        // The 1 ms margin lets a float position such as 23.999 count as reached. Leaving
        // psPlaying, e.g. at the file's end, also stops the loop.
        while (player->SecondsPlayed() < dSeconds - 0.001 && player->Status() == psPlaying) {
            devices.Play(kRate / 100, kRate / 100);
            player->PositionTick();
        }
    }
    // The volume the clock set last at or before the position.
    int32_t VolumeAt(double dSeconds) const
    {
        // -1 means no volume was set at or before the position. The 1e-4 margin keeps a change
        // stored as a float just below 10.0 counted at 10 s.
        int32_t v = -1;
        for (const auto& [pos, vol] : volumes)
            if (pos <= dSeconds + 1e-4)
                v = vol;
        return v;
    }

    playtest::ManualDevices devices;
    std::unique_ptr<uFluvPlayer3> player;
    QStringList timeline;
    std::vector<std::pair<float, int32_t>> volumes;
};

TEST_F(PlayerEventsTest, ARampFromTenToTwentySecondsFollowsItsLineAndNotifiesOnce)
{
    // The same ramp runs once with SetVolumePermanently 0 and once with -1; the file is closed at
    // the end of each pass and reopened.
    for (bool permanent : {false, true}) {
        timeline.clear();
        volumes.clear();
        ASSERT_EQ(player->OpenAudio(WriteSilence("ramp.wav", 25)), 0);
        player->SetPlayVolume(80);
        // 100 to 0 between 10 and 20 s falls by 10 per second, so the notify volume 50 is reached
        // at 15 s.
        tyVolChangeEvent ramp = Ramp(1, 10, 10, 100, 0, 50);
        ramp.SetVolumePermanently = permanent ? -1 : 0;
        ASSERT_TRUE(player->AddVolumeChangeEvent(ramp));
        // Drops any volume raised by SetPlayVolume(80) above, so that VolumeAt(9.99) can show
        // nothing was set before the ramp.
        volumes.clear();
        ASSERT_TRUE(player->PlayAudio());
        // One second short of the 25 s file, so the player is still playing when the loop stops.
        PlayTo(24);
        std::printf("ramp timeline (%s):\n", permanent ? "permanent" : "not permanent");
        for (const QString& line : timeline)
            std::printf("  %s\n", qPrintable(line));
        std::printf("  volume at 5/10/12.5/15/17.5/19.99/20/22 s: %d %d %d %d %d %d %d %d\n", VolumeAt(5), VolumeAt(10),
                    VolumeAt(12.5), VolumeAt(15), VolumeAt(17.5), VolumeAt(19.99), VolumeAt(20), VolumeAt(22));
        EXPECT_EQ(timeline,
                  (QStringList{QStringLiteral(" 10.00 start 1"), QStringLiteral(" 15.00 notify 1"),
                               QStringLiteral(" 20.00 end 1")}));
        EXPECT_EQ(VolumeAt(9.99), -1); // 80 all along: nothing to set
        EXPECT_EQ(VolumeAt(10), 100);
        // 12.5 s is a quarter of the way through: 100 - 100 * 0.25 = 75.
        EXPECT_EQ(VolumeAt(12.5), 75);
        EXPECT_EQ(VolumeAt(15), 50);
        EXPECT_EQ(VolumeAt(17.5), 25);
        EXPECT_EQ(VolumeAt(20), 0);
        // Without the permanent flag the stored 80 comes back after the ramp; with it the ramp's
        // end volume 0 stays, as PlayVolume shows too.
        EXPECT_EQ(VolumeAt(22), permanent ? 0 : 80);
        EXPECT_NEAR(player->PlayVolume(), permanent ? 0.0f : 80.0f, 0.01);
        player->CloseAudio();
    }
}

TEST_F(PlayerEventsTest, AStepStartsAndEndsInOneRunAndOverlapsFollowTheLatestEnd)
{
    ASSERT_EQ(player->OpenAudio(WriteSilence("step.wav", 8)), 0);
    // A zero duration makes a step: it jumps to 30 at 1 s.
    tyVolChangeEvent step = Ramp(1, 1, 0, 0, 30);
    tyVolChangeEvent longer = Ramp(2, 2, 4, 100, 0);
    tyVolChangeEvent shorter = Ramp(3, 3, 1, 0, 100);
    ASSERT_TRUE(player->AddVolumeChangeEvent(step));
    ASSERT_TRUE(player->AddVolumeChangeEvent(longer));
    ASSERT_TRUE(player->AddVolumeChangeEvent(shorter));
    ASSERT_TRUE(player->PlayAudio());
    PlayTo(1);
    EXPECT_EQ(timeline, (QStringList{QStringLiteral("  1.00 start 1"), QStringLiteral("  1.00 end 1")}));
    EXPECT_EQ(VolumeAt(1), 30);
    // At 3.4 s ref 2 is 1.4 s of 4 s in: 100 - 100 * 0.35 = 65. Ref 3 (0 -> 100 over 3..4 s) would
    // give 40.
    PlayTo(3.4);
    // Both ramps run; the one ending last (ref 2: 100 -> 0 over 2..6 s) wins.
    EXPECT_EQ(VolumeAt(3.4), 65);
    PlayTo(7);
    EXPECT_EQ(VolumeAt(6), 0);
    EXPECT_EQ(VolumeAt(7), 100); // past every change: the stored volume
}

TEST_F(PlayerEventsTest, NotificationsComeAtTheirPositionsAndAgainAfterASeekBack)
{
    ASSERT_EQ(player->OpenAudio(WriteSilence("marks.wav", 6)), 0);
    EXPECT_EQ(player->FirstPositionNotifyEventTime(), -1.0f);
    // Added out of order, with two events sharing reference 7 but differing in UserData.
    for (auto [ref, data, pos] : {std::tuple{7, 1, 1.5f}, std::tuple{7, 2, 0.75f}, std::tuple{9, 0, 3.0f}}) {
        tyPositionNotifyEvent e;
        e.Reference = ref;
        e.UserData = data;
        e.Position = pos;
        ASSERT_TRUE(player->AddPositionNotifyEvent(e));
        // The add writes Active back into the caller's event.
        EXPECT_EQ(e.Active, -1);
    }
    EXPECT_EQ(player->FirstPositionNotifyEventTime(), 0.0f); // free slots count as 0
    EXPECT_EQ(player->LastPositionNotifyEventTime(), 3.0f);
    tyPositionNotifyEvent got;
    ASSERT_TRUE(player->GetPositionNotifyEvent(7, got));
    EXPECT_EQ(got.UserData, 1); // the first of the two with reference 7
    ASSERT_TRUE(player->PlayAudio());
    PlayTo(3.5);
    // The notifications come in position order, not in the order they were added.
    EXPECT_EQ(timeline,
              (QStringList{QStringLiteral("  0.75 position 7/2"), QStringLiteral("  1.50 position 7/1"),
                           QStringLiteral("  3.00 position 9/0")}));
    timeline.clear();
    // Seeking back to 1.0 s arms the 1.5 s notification again; the one at 0.75 s lies before the
    // seek and is not repeated.
    ASSERT_TRUE(player->SeekTime(1.0f));
    PlayTo(2);
    EXPECT_EQ(timeline, QStringList{QStringLiteral("  1.50 position 7/1")});
    // Removal matches reference and UserData; the second call finds nothing left.
    EXPECT_TRUE(player->RemovePositionNotifyEvent(7, 1));
    EXPECT_FALSE(player->RemovePositionNotifyEvent(7, 1));
}

TEST_F(PlayerEventsTest, SlotsAreTakenReplacedNormalisedAndRefused)
{
    tyVolChangeEvent none = Ramp(1, 1, 1, 0, 0);
    EXPECT_FALSE(player->AddVolumeChangeEvent(none)); // no file open
    ASSERT_EQ(player->OpenAudio(WriteSilence("slots.wav", 10)), 0);
    player->SetAudioStart(1.0f);
    player->SetAudioEnd(9.0f);
    // Both kinds of event have ten slots.
    EXPECT_EQ(player->NumberVolumeChangeEvents(), 10);
    EXPECT_EQ(player->NumberPositionNotifyEvents(), 10);

    // Every value is out of range. The start is before AudioStart, the duration is negative, and
    // the volumes and the notify volume lie outside 0..100.
    tyVolChangeEvent raw = Ramp(5, 0.5f, -2, -10, 150, 120);
    // Set to -1 so the check below shows that the add clears them.
    raw.Notified = raw.NotifiedStart = raw.NotifiedEnd = -1;
    ASSERT_TRUE(player->AddVolumeChangeEvent(raw));
    EXPECT_EQ(raw.Active, -1);
    EXPECT_EQ(raw.StartTime, 1.0f); // moved to AudioStart
    EXPECT_EQ(raw.Duration, 0.0f);
    EXPECT_EQ(raw.StartVolume, 0.0f);
    EXPECT_EQ(raw.EndVolume, 100.0f);
    EXPECT_EQ(raw.NotifyVolume, 100.0f);
    EXPECT_EQ(raw.Notified | raw.NotifiedStart | raw.NotifiedEnd, 0);
    tyVolChangeEvent late = Ramp(6, 9.5f, 1, 0, 0);
    EXPECT_FALSE(player->AddVolumeChangeEvent(late)); // after AudioEnd

    // The same reference replaces; reference 0 takes a slot of its own that
    // no later addition overwrites.
    tyVolChangeEvent again = Ramp(5, 4, 1, 10, 20);
    ASSERT_TRUE(player->AddVolumeChangeEvent(again));
    tyVolChangeEvent got;
    ASSERT_TRUE(player->GetVolumeChangeEvent(5, got));
    EXPECT_EQ(got.StartTime, 4.0f);
    // Nine reference-0 events at 2, 2.5 … 6 s, each 0.25 s long. With ref 5 they fill all ten
    // slots.
    for (int i = 0; i < 9; ++i) {
        tyVolChangeEvent anon = Ramp(0, float(2 + i * 0.5), 0.25f, 50, 60);
        EXPECT_TRUE(player->AddVolumeChangeEvent(anon)) << i;
    }
    tyVolChangeEvent full = Ramp(0, 2, 1, 0, 0);
    EXPECT_FALSE(player->AddVolumeChangeEvent(full)); // all ten in use
    // The earliest start is 2 s. The latest end is the last anonymous event: 6 + 0.25 = 6.25 s.
    EXPECT_FLOAT_EQ(player->FirstVolumeChangeEventTime(), 2.0f);
    EXPECT_FLOAT_EQ(player->LastVolumeChangeEventTime(), 6.25f);
    // Ref 5 (4..5 s) lies inside that span, so removing it leaves the latest end unchanged.
    EXPECT_TRUE(player->RemoveVolumeChangeEvent(5));
    EXPECT_FALSE(player->GetVolumeChangeEvent(5, got));
    EXPECT_FLOAT_EQ(player->LastVolumeChangeEventTime(), 6.25f);
    player->CloseAudio();
    ASSERT_EQ(player->OpenAudio(WriteSilence("slots.wav", 10)), 0);
    EXPECT_FALSE(player->GetVolumeChangeEvent(0, got)); // closing emptied the slots
    EXPECT_EQ(player->FirstVolumeChangeEventTime(), -1.0f);
}

TEST_F(PlayerEventsTest, AHandlerRemovingItsChangeAtStartStillGetsThatRunsVolume)
{
    ASSERT_EQ(player->OpenAudio(WriteSilence("remove.wav", 4)), 0);
    player->SetPlayVolume(80);
    // A step to 20 at 1 s that the handler below removes as soon as it starts.
    tyVolChangeEvent step = Ramp(3, 1, 0, 0, 20);
    ASSERT_TRUE(player->AddVolumeChangeEvent(step));
    QObject::connect(player.get(), &uFluvPlayer3::VolumeChangeStartNotifyEvent,
                     [this](tyVolChangeEvent& e) { player->RemoveVolumeChangeEvent(e.Reference); });
    ASSERT_TRUE(player->PlayAudio());
    PlayTo(1);
    EXPECT_EQ(VolumeAt(1), 20); // the clock's copy still counted in that run
    tyVolChangeEvent got;
    EXPECT_FALSE(player->GetVolumeChangeEvent(3, got));
    EXPECT_EQ(player->FirstVolumeChangeEventTime(), -1.0f);
    PlayTo(1.1);
    // With the step gone, the run at 1.1 s restores the stored 80.
    EXPECT_EQ(VolumeAt(1.1), 80);
}

} // namespace

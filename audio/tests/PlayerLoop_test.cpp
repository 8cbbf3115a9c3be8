// The player's buffer pipeline on the manual-clock device: loops come out
// sample-exact and raise their events when the loop end is heard, a file
// shorter than one buffer plays and ends once, a buffer longer than the
// engine takes is split and not lost, and playing never stalls on a read
// that gave nothing.
#include "AudioTestSupport.h"
#include "PlayTestSupport.h"
#include "audio/base/Fluvane3_FN.h"
#include "audio/controls/uFluvPlayer3.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>
#include <random>

namespace {

std::vector<int16_t> Noise(int64_t lSamples, uint32_t lSeed)
{
    std::mt19937 gen(lSeed);
    std::uniform_int_distribution<int> dist(-20000, 20000);
    std::vector<int16_t> v(static_cast<size_t>(lSamples));
    for (int16_t& s : v)
        s = int16_t(dist(gen));
    return v;
}

QString WriteWave(const char* name, uint32_t lRate, uint16_t lChannels, const std::vector<int16_t>& samples)
{
    const QString path = audiotest::TestFolder(QStringLiteral("loops")) + QLatin1Char('/') + QString::fromLatin1(name);
    EXPECT_TRUE(audiotest::WriteBytes(path, audiotest::WaveBytes(lRate, lChannels, samples)));
    return path;
}

// Stereo frames [from, to) of an interleaved array.
std::vector<int16_t> Frames(const std::vector<int16_t>& v, int64_t from, int64_t to)
{
    return std::vector<int16_t>(v.begin() + from * 2, v.begin() + to * 2);
}

void Append(std::vector<int16_t>& out, const std::vector<int16_t>& part)
{
    out.insert(out.end(), part.begin(), part.end());
}

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPrompter().Reset();
        player = std::make_unique<uFluvPlayer3>();
        player->InitProperties();
        player->SetWaveBufferLengthms(50);
        player->SetNumberWaveBuffers(4);
        player->SetSoundcardFormat(44100, 2);
        EngineSettings().FlushBuffers = true;
        QObject::connect(player.get(), &uFluvPlayer3::AudioEndReachedEvent, [this] { Note("End"); });
        QObject::connect(player.get(), &uFluvPlayer3::LoopRestartEvent, [this] { Note("Restart"); });
        QObject::connect(player.get(), &uFluvPlayer3::LoopCompletedEvent, [this] { Note("Completed"); });
    }
    void TearDown() override
    {
        player.reset();
        playtest::Settle();
    }
    // An event with the frames heard when it came.
    void Note(const char* name)
    {
        names << QString::fromLatin1(name);
        heardAt.push_back(devices.Device() ? devices.Device()->PlayedFrames() : 0);
    }
    void PlayToEnd(double dLimitSeconds = 20)
    {
        for (int i = 0; i < int(dLimitSeconds * 100) && !names.contains(QStringLiteral("End")); ++i)
            devices.Play(441, 441);
    }

    playtest::ManualDevices devices;
    std::unique_ptr<uFluvPlayer3> player;
    QStringList names;
    std::vector<int64_t> heardAt;
};

TEST_F(PlayerLoopTest, ALoopPlaysItsCountThenRunsOnToTheEndSampleExact)
{
    const int64_t total = 3 * 44100;
    const std::vector<int16_t> file = Noise(total * 2, 7);
    for (int16_t maxCount : {int16_t(1), int16_t(2)}) {
        names.clear();
        heardAt.clear();
        ASSERT_EQ(player->OpenAudio(WriteWave("loop.wav", 44100, 2, file)), 0);
        player->SetLoopStart(1.0f);
        player->SetLoopEnd(2.0f);
        player->SetMaxLoopCount(maxCount);
        player->SetUseLoop(true);
        ASSERT_TRUE(player->UseLoop());
        const int64_t before = devices.Device()->PlayedFrames();
        ASSERT_TRUE(player->PlayAudio());
        PlayToEnd();

        // 0..2 s, then 1..2 s maxCount more times, then 2 s to the end.
        std::vector<int16_t> expected = Frames(file, 0, 2 * 44100);
        for (int i = 0; i < maxCount; ++i)
            Append(expected, Frames(file, 44100, 2 * 44100));
        Append(expected, Frames(file, 2 * 44100, total));
        const std::vector<int16_t>& played = devices.Device()->PlayedSamples();
        ASSERT_EQ(int64_t(played.size()) - before * 2, int64_t(expected.size())) << maxCount;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin() + before * 2)) << maxCount;

        QStringList wanted;
        for (int i = 0; i < maxCount; ++i)
            wanted << QStringLiteral("Restart");
        wanted << QStringLiteral("Completed") << QStringLiteral("End");
        EXPECT_EQ(names, wanted);
        // Each loop event comes once the buffer ending at the loop end has
        // been heard (within the 10 ms steps of this test), not when read.
        for (int i = 0; i <= maxCount; ++i)
            EXPECT_NEAR(double(heardAt[size_t(i)] - before), double((2 + i) * 44100), 441.0) << i;
        EXPECT_FALSE(player->UseLoop());
        EXPECT_EQ(player->LoopCount(), 0);
        EXPECT_FLOAT_EQ(player->SecondsPlayed(), 3.0f);
    }
}

TEST_F(PlayerLoopTest, TheClockJumpsBackWhenTheLoopEndIsHeard)
{
    const std::vector<int16_t> file = Noise(3 * 44100 * 2, 8);
    ASSERT_EQ(player->OpenAudio(WriteWave("clock.wav", 44100, 2, file)), 0);
    player->SetLoopStart(1.0f);
    player->SetLoopEnd(2.0f);
    player->SetMaxLoopCount(1);
    player->SetUseLoop(true);
    ASSERT_TRUE(player->PlayAudio());
    devices.Play(2 * 44100 - 441, 441);
    player->PositionTick();
    EXPECT_NEAR(player->SecondsPlayed(), 1.99, 0.011);
    EXPECT_TRUE(player->InLoop());
    devices.Play(882, 441);
    player->PositionTick();
    EXPECT_NEAR(player->SecondsPlayed(), 1.01, 0.011);
}

TEST_F(PlayerLoopTest, LoopLetsClampDragAndRefuse)
{
    const std::vector<int16_t> file = Noise(4 * 44100 * 2, 9);
    // Without a file the lets are ignored.
    player->SetLoopStart(1.0f);
    player->SetUseLoop(true);
    EXPECT_EQ(player->LoopStart(), 0.0f);
    EXPECT_FALSE(player->UseLoop());
    ASSERT_EQ(player->OpenAudio(WriteWave("lets.wav", 44100, 2, file)), 0);
    player->SetAudioStart(0.5f);
    player->SetAudioEnd(3.5f);
    // UseLoop with the loop end not after AudioStart stores false.
    player->SetUseLoop(true);
    EXPECT_FALSE(player->UseLoop());
    player->SetLoopStart(0.1f); // clamped to AudioStart
    EXPECT_FLOAT_EQ(player->LoopStart(), 0.5f);
    EXPECT_FLOAT_EQ(player->LoopEnd(), 0.5f); // dragged along
    player->SetLoopEnd(9.0f);                 // clamped to AudioEnd
    EXPECT_FLOAT_EQ(player->LoopEnd(), 3.5f);
    player->SetLoopStart(3.0f);
    player->SetLoopEnd(2.0f); // drags the start down with it
    EXPECT_FLOAT_EQ(player->LoopStart(), 2.0f);
    EXPECT_FLOAT_EQ(player->LoopEnd(), 2.0f);
    player->SetMaxLoopCount(-5);
    EXPECT_EQ(player->MaxLoopCount(), 0);
    player->CloseAudio();
    EXPECT_FALSE(player->UseLoop());
    EXPECT_EQ(player->LoopEnd(), 0.0f);
}

TEST_F(PlayerLoopTest, ExitLoopContinuesAfterTheLoopEnd)
{
    const std::vector<int16_t> file = Noise(3 * 44100 * 2, 10);
    ASSERT_EQ(player->OpenAudio(WriteWave("exit.wav", 44100, 2, file)), 0);
    player->SetLoopStart(1.0f);
    player->SetLoopEnd(2.0f);
    player->SetUseLoop(true);
    ASSERT_TRUE(player->PlayAudio());
    devices.Play(44100 + 22050, 441);
    player->PositionTick();
    ASSERT_TRUE(player->InLoop());
    const int64_t heard = devices.Device()->PlayedFrames();
    player->ExitLoop();
    EXPECT_TRUE(names.contains(QStringLiteral("Completed")));
    EXPECT_FALSE(player->UseLoop());
    playtest::Settle();
    PlayToEnd();
    // After the exit the file runs on from the loop end to its end.
    const std::vector<int16_t>& played = devices.Device()->PlayedSamples();
    const std::vector<int16_t> rest = Frames(file, 2 * 44100, 3 * 44100);
    ASSERT_EQ(played.size(), size_t(heard * 2) + rest.size());
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), played.begin() + heard * 2));
}

TEST_F(PlayerLoopTest, AFileShorterThanOneBufferPlaysAndEndsOnce)
{
    const std::vector<int16_t> file = Noise(1323 * 2, 11); // 30 ms
    ASSERT_EQ(player->OpenAudio(WriteWave("short.wav", 44100, 2, file)), 0);
    ASSERT_TRUE(player->PlayAudio());
    PlayToEnd(1);
    devices.Play(4410, 441);
    EXPECT_EQ(devices.Device()->PlayedSamples(), file);
    EXPECT_EQ(names, QStringList{QStringLiteral("End")});
    EXPECT_FLOAT_EQ(player->SecondsPlayed(), player->TotalLength());
}

TEST_F(PlayerLoopTest, ALoopShorterThanOneBufferKeepsPlayingWithOneEngineBuffer)
{
    // With a single engine buffer a read that gives nothing must not leave
    // the engine with nothing queued: playing would stop for good.
    player->SetNumberWaveBuffers(1);
    const int64_t total = 2 * 44100;
    const std::vector<int16_t> file = Noise(total * 2, 12);
    ASSERT_EQ(player->OpenAudio(WriteWave("tiny.wav", 44100, 2, file)), 0);
    player->SetLoopStart(1.0f);
    player->SetLoopEnd(1.02f);
    player->SetMaxLoopCount(3);
    player->SetUseLoop(true);
    ASSERT_TRUE(player->PlayAudio());
    PlayToEnd();
    ASSERT_TRUE(names.contains(QStringLiteral("End")));
    // Every time round is cut exactly at the loop end: 0 to the loop end,
    // the loop three times more, then on to the end.
    const int64_t loopEnd = 44100 + 882;
    std::vector<int16_t> expected = Frames(file, 0, loopEnd);
    for (int i = 0; i < 3; ++i)
        Append(expected, Frames(file, 44100, loopEnd));
    Append(expected, Frames(file, loopEnd, total));
    EXPECT_EQ(devices.Device()->PlayedSamples(), expected);
    EXPECT_EQ(names, (QStringList{"Restart", "Restart", "Restart", "Completed", "End"}));
    EXPECT_FLOAT_EQ(player->SecondsPlayed(), 2.0f);
}

TEST_F(PlayerLoopTest, AReadThatGivesNothingDoesNotStallPlaying)
{
    // The buffer from 1.00 s runs over a loop at 1.01..1.02 s; the read after
    // it finds itself past the loop end, counts an arrival, reads nothing and
    // rewinds. With one engine buffer nothing was queued then, and no buffer
    // came back to ask for more.
    player->SetNumberWaveBuffers(1);
    const int64_t total = 2 * 44100;
    const std::vector<int16_t> file = Noise(total * 2, 14);
    ASSERT_EQ(player->OpenAudio(WriteWave("empty-read.wav", 44100, 2, file)), 0);
    player->SetLoopStart(1.01f);
    player->SetLoopEnd(1.02f);
    player->SetMaxLoopCount(3);
    player->SetUseLoop(true);
    ASSERT_TRUE(player->PlayAudio());
    PlayToEnd();
    ASSERT_TRUE(names.contains(QStringLiteral("End")));
    const int64_t over = 44100 + 2205, loopStart = 44541, loopEnd = 44982;
    std::vector<int16_t> expected = Frames(file, 0, over);
    for (int i = 0; i < 3; ++i)
        Append(expected, Frames(file, loopStart, loopEnd));
    Append(expected, Frames(file, loopEnd, total));
    EXPECT_EQ(devices.Device()->PlayedSamples(), expected);
    // The first arrival's restart had no buffer to carry it.
    EXPECT_EQ(names, (QStringList{"Restart", "Restart", "Completed", "End"}));
}

TEST_F(PlayerLoopTest, ABufferLongerThanTheEngineTakesIsSplitNotLost)
{
    // The engine's buffers were sized at the open for 50 ms; a longer buffer
    // length set while the file is open makes every read four times that.
    const std::vector<int16_t> file = Noise(44100 * 2, 13);
    ASSERT_EQ(player->OpenAudio(WriteWave("split.wav", 44100, 2, file)), 0);
    player->SetWaveBufferLengthms(400);
    ASSERT_TRUE(player->PlayAudio());
    PlayToEnd();
    EXPECT_EQ(devices.Device()->PlayedSamples(), file);
    EXPECT_EQ(names, QStringList{QStringLiteral("End")});
}

} // namespace

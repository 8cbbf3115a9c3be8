// The player control on the manual-clock device: files played through it
// come out exactly, cue and seek follow their rules, a host may open a file
// from an event handler, the clock stays right across a ratio change, and
// the properties persist, limit and announce themselves.
#include "AudioTestSupport.h"
#include "PlayTestSupport.h"
#include "audio/base/Fluvane3_FN.h"
#include "audio/controls/IniPropertyBag.h"
#include "audio/controls/uFluvPlayer3.h"
#include "audio/engines/cFluvPlay3.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace {

// The same seed gives the same sequence within one build, so a shorter call yields a prefix of a
// longer one. The cue and seek tests rebuild expected samples this way.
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
    const QString path = audiotest::TestFolder(QStringLiteral("player")) + QLatin1Char('/') + QString::fromLatin1(name);
    EXPECT_TRUE(audiotest::WriteBytes(path, audiotest::WaveBytes(lRate, lChannels, samples)));
    return path;
}

// Collects the player's event names, the volumes it announces and the names of changed properties,
// each in the order raised.
struct Events
{
    QStringList names;
    std::vector<int32_t> volumes;
    QStringList notices;
    void Watch(uFluvPlayer3& p)
    {
        QObject::connect(&p, &uFluvPlayer3::PlayingEvent, [this] { names << QStringLiteral("Playing"); });
        QObject::connect(&p, &uFluvPlayer3::PausedEvent, [this] { names << QStringLiteral("Paused"); });
        QObject::connect(&p, &uFluvPlayer3::CuedEvent, [this] { names << QStringLiteral("Cued"); });
        QObject::connect(&p, &uFluvPlayer3::OpenedEvent, [this] { names << QStringLiteral("Opened"); });
        QObject::connect(&p, &uFluvPlayer3::ClosedEvent, [this] { names << QStringLiteral("Closed"); });
        QObject::connect(&p, &uFluvPlayer3::AudioEndReachedEvent, [this] { names << QStringLiteral("End"); });
        // An error is recorded as "Error <code> <text>", as the open-failure test matches.
        QObject::connect(&p, &uFluvPlayer3::PlayerErrorEvent, [this](int32_t code, const QString& text) {
            names << QStringLiteral("Error %1 ").arg(code) + text;
        });
        QObject::connect(&p, &uFluvPlayer3::VolumeChangedEvent, [this](int32_t v) { volumes.push_back(v); });
        QObject::connect(&p, &uFluvPlayer3::PropertyChanged, [this](const QString& n) { notices << n; });
    }
};

class PlayerTest : public ::testing::Test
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
        // Connected before any open, so Opened is among the names recorded.
        events.Watch(*player);
    }
    void TearDown() override
    {
        player.reset();
        playtest::Settle();
    }
    // Plays device time in 10 ms steps until the end is reached (or the limit).
    void PlayToEnd(double dLimitSeconds = 10)
    {
        // 441 frames at 44100 Hz is 10 ms per step; the default limit is 1000 steps.
        for (int i = 0; i < int(dLimitSeconds * 100) && !events.names.contains(QStringLiteral("End")); ++i)
            devices.Play(441, 441);
    }

    // Declared before player, so the manual provider is in place before the player is made and is
    // removed only after the player is destroyed.
    playtest::ManualDevices devices;
    std::unique_ptr<uFluvPlayer3> player;
    Events events;
};

TEST_F(PlayerTest, AWaveFileComesOutSampleExact)
{
    // 57330 stereo frames at 44100 Hz is exactly 1.3 s.
    const std::vector<int16_t> samples = Noise(2 * 57330, 1); // 1.3 s of stereo
    ASSERT_EQ(player->OpenAudio(WriteWave("exact.wav", 44100, 2, samples)), 0);
    EXPECT_EQ(player->Status(), psCued);
    EXPECT_FLOAT_EQ(player->TotalLength(), 1.3f);
    ASSERT_TRUE(player->PlayAudio());
    EXPECT_EQ(player->Status(), psPlaying);
    PlayToEnd();
    // Reaching the end also pauses: End is followed by Paused.
    EXPECT_EQ(events.names, (QStringList{"Opened", "Playing", "End", "Paused"}));
    EXPECT_EQ(devices.Device()->PlayedSamples(), samples);
    EXPECT_EQ(player->Status(), psPaused);
    EXPECT_FLOAT_EQ(player->SecondsPlayed(), 1.3f);
}

TEST_F(PlayerTest, AConvertedFileIsExactToTheFrame)
{
    struct Case
    {
        uint32_t rate;
        uint16_t channels;
        int64_t frames;
        int64_t expected;
    };
    // Each case lasts a known time at the 44100 Hz card rate. 32000 frames at 32000 Hz is 1 s,
    // giving 44100. 33075 at 22050 Hz is 1.5 s, giving 66150. 4800 at 48000 Hz is 0.1 s, giving
    // 4410.
    const Case cases[] = {{32000, 1, 32000, 44100}, {22050, 2, 33075, 66150}, {48000, 2, 4800, 4410}};
    for (const Case& c : cases) {
        events.names.clear();
        const std::vector<int16_t> samples = audiotest::Sine(440, int(c.rate), c.channels, c.frames);
        ASSERT_EQ(player->OpenAudio(WriteWave("convert.wav", c.rate, c.channels, samples)), 0);
        // The device's count runs on across the cases, so only the frames played after this point
        // are compared.
        const int64_t before = devices.Device()->PlayedFrames();
        ASSERT_TRUE(player->PlayAudio());
        PlayToEnd();
        EXPECT_TRUE(events.names.contains(QStringLiteral("End"))) << c.rate;
        EXPECT_EQ(devices.Device()->PlayedFrames() - before, c.expected) << c.rate;
    }
}

TEST_F(PlayerTest, OpenFailuresReportAndLeaveThePlayerClosed)
{
    EXPECT_EQ(player->OpenAudio(QStringLiteral("/nonexistent/x.wav")), -1);
    EXPECT_EQ(events.names.last(), QStringLiteral("Error -1 File '/nonexistent/x.wav' does not exist/is empty"));
    EXPECT_EQ(TestPrompter().MessageTexts().last(), QStringLiteral("The file: /nonexistent/x.wav did not exist"));
    // An empty sample list gives a wave file with no audio.
    const QString empty = WriteWave("empty.wav", 44100, 2, {});
    // With reporting off the failure raises no message box, and the player stays closed.
    player->SetReportErrors(false);
    TestPrompter().Reset();
    events.names.clear();
    EXPECT_EQ(player->OpenAudio(empty), -1);
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());
    EXPECT_FALSE(events.names.contains(QStringLiteral("Opened")));
    EXPECT_EQ(player->Status(), psClosed);
}

TEST_F(PlayerTest, CueFollowsTheStateAndTheFlushSetting)
{
    const QString file = WriteWave("cue.wav", 44100, 2, Noise(2 * 44100, 2));
    struct Case
    {
        const char* state;
        bool flush;
        QStringList events;
    };
    // Pausing then cueing a playing file raises Paused then Cued, and a paused one raises only
    // Cued. The flush setting changes neither.
    const Case cases[] = {
        {"cued", true, {}},
        {"cued", false, {}},
        {"playing", true, {"Paused", "Cued"}},
        {"playing", false, {"Paused", "Cued"}},
        {"paused", true, {"Cued"}},
        {"paused", false, {"Cued"}},
    };
    for (const Case& c : cases) {
        EngineSettings().FlushBuffers = c.flush;
        ASSERT_EQ(player->OpenAudio(file), 0);
        const QString state = QString::fromLatin1(c.state);
        if (state != QLatin1String("cued")) {
            player->PlayAudio();
            // 4410 frames is 100 ms of play before the cue.
            devices.Play(4410, 441);
            if (state == QLatin1String("paused"))
                player->PauseAudio();
        }
        events.names.clear();
        EXPECT_TRUE(player->CueAudio()) << c.state;
        EXPECT_EQ(events.names, c.events) << c.state << " flush " << c.flush;
        EXPECT_EQ(player->Status(), psCued) << c.state;
        EXPECT_EQ(player->SecondsPlayed(), 0.0f) << c.state;
        // From the cue, playing starts at the beginning of the file.
        const int64_t before = devices.Device()->PlayedFrames();
        player->PlayAudio();
        devices.Play(441, 441);
        const std::vector<int16_t>& played = devices.Device()->PlayedSamples();
        // The first 20 samples, i.e. 10 stereo frames, heard after the cue.
        const std::vector<int16_t> first(played.begin() + before * 2, played.begin() + before * 2 + 20);
        // Same seed as the file written above, so these are the file's first 20 samples.
        const std::vector<int16_t> expected = Noise(20, 2);
        EXPECT_EQ(first, expected) << c.state << " flush " << c.flush;
        player->CloseAudio();
    }
}

TEST_F(PlayerTest, SeeksStayWithinTheFileAndThePlayRange)
{
    // 88200 stereo frames is 2 s.
    ASSERT_EQ(player->OpenAudio(WriteWave("seek.wav", 44100, 2, Noise(2 * 88200, 3))), 0); // 2 s
    struct Case
    {
        const char* what;
        std::function<bool()> seek;
        bool result;
        float position;
    };
    // The cases run in turn on one open file. A result of false leaves the position unchecked
    // (-1). 99 % of 2 s is 1.98 s and 25 % is 0.5 s.
    const Case cases[] = {
        {"time below the start", [&] { return player->SeekTime(-3); }, true, 0.0f},
        // At the very end nothing is left to read: the seek answers false.
        {"time past the end", [&] { return player->SeekTime(9); }, false, -1.0f},
        {"time inside", [&] { return player->SeekTime(0.5f); }, true, 0.5f},
        {"percentage above 100", [&] { return player->SeekPercentage(150); }, false, -1.0f},
        {"percentage at 99", [&] { return player->SeekPercentage(99); }, true, 1.98f},
        {"percentage below 0", [&] { return player->SeekPercentage(-20); }, true, 0.0f},
        {"percentage inside", [&] { return player->SeekPercentage(25); }, true, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.seek(), c.result) << c.what;
        if (c.position >= 0) {
            EXPECT_NEAR(player->SecondsPlayed(), c.position, 1e-4) << c.what;
        }
    }
    // Moving AudioStart past the current position carries the position along to it.
    player->SetAudioStart(1.0f);
    EXPECT_NEAR(player->SecondsPlayed(), 1.0f, 1e-4) << "a start after the position seeks to it";
    // The seek succeeds, but the time lands on AudioStart, 1.0 s.
    EXPECT_TRUE(player->SeekTime(0.2f));
    EXPECT_NEAR(player->SecondsPlayed(), 1.0f, 1e-4) << "time is kept within the play range";

    // A seek while playing pauses and resumes, and plays from the new place.
    player->PlayAudio();
    devices.Play(441, 441);
    events.names.clear();
    const int64_t before = devices.Device()->PlayedFrames();
    EXPECT_TRUE(player->SeekTime(1.5f));
    EXPECT_EQ(events.names, (QStringList{"Paused", "Playing"}));
    devices.Play(441, 441);
    const std::vector<int16_t>& played = devices.Device()->PlayedSamples();
    const std::vector<int16_t> all = Noise(2 * 88200, 3);
    // 1.5 s is frame 66150, i.e. sample 2 * 66150; the first 50 frames heard after the seek must
    // match from there.
    EXPECT_TRUE(std::equal(played.begin() + before * 2, played.begin() + before * 2 + 100, all.begin() + 2 * 66150));
}

TEST_F(PlayerTest, NothingFromBeforeASeekIsHeardAfterIt)
{
    // Converted: loud noise for a second, then silence. After a seek into the
    // silence nothing the resampler held of the noise may follow.
    std::vector<int16_t> samples = Noise(22050, 7);
    // Padding to 44100 mono samples at 22050 Hz gives 1 s of noise and then 1 s of zeros.
    samples.resize(2 * 22050, 0);
    ASSERT_EQ(player->OpenAudio(WriteWave("seekconvert.wav", 22050, 1, samples)), 0);
    player->PlayAudio();
    // 22050 device frames at 44100 Hz is 0.5 s into the noise.
    devices.Play(22050, 441);
    const int64_t before = devices.Device()->PlayedFrames();
    ASSERT_TRUE(player->SeekTime(1.5f));
    devices.Play(4410, 441);
    const std::vector<int16_t>& played = devices.Device()->PlayedSamples();
    // The 4410 frames (100 ms) after the seek must all be zero, on both channels.
    ASSERT_GE(played.size(), size_t(before + 4410) * 2);
    for (size_t i = size_t(before) * 2; i < size_t(before + 4410) * 2; ++i)
        ASSERT_EQ(played[i], 0) << "frame " << i / 2 - size_t(before);
}

TEST_F(PlayerTest, StretchedAudioKeepsItsTailAtTheEnd)
{
    struct Case
    {
        float ratio;
        bool keepPitch;
    };
    const Case cases[] = {{1.5f, false}, {0.5f, true}, {1.25f, true}};
    for (const Case& c : cases) {
        events.names.clear();
        float ratio = c.ratio;
        // The ratio is passed as a variable because the setter writes the limited value back into
        // it.
        player->SetTimeStretchRatio(ratio);
        player->SetTimeStretchPreservePitch(c.keepPitch);
        ASSERT_EQ(player->OpenAudio(WriteWave("tail.wav", 44100, 2, audiotest::Sine(440, 44100, 2, 88200))), 0);
        player->PlayAudio();
        PlayToEnd();
        ASSERT_TRUE(events.names.contains(QStringLiteral("End"))) << c.ratio;
        // Two seconds of file last 2 x ratio; what the stretcher held at the end is played too.
        EXPECT_NEAR(double(devices.Device()->PlayedFrames()) / 44100.0, 2.0 * c.ratio, 0.03) << c.ratio;
    }
}

TEST_F(PlayerTest, AHostMayOpenAnotherFileInsideTheEndEvent)
{
    const QString first = WriteWave("first.wav", 44100, 2, Noise(2 * 4410, 4));
    const std::vector<int16_t> secondSamples = Noise(2 * 8820, 5);
    const QString second = WriteWave("second.wav", 44100, 2, secondSamples);
    bool reopened = false;
    // The flag makes the handler open the second file only once, so the second file's own end does
    // not reopen it.
    QObject::connect(player.get(), &uFluvPlayer3::AudioEndReachedEvent, [&] {
        if (!reopened) {
            reopened = true;
            EXPECT_EQ(player->OpenAudio(second), 0);
        }
    });
    ASSERT_EQ(player->OpenAudio(first), 0);
    player->PlayAudio();
    PlayToEnd();
    ASSERT_TRUE(reopened);
    events.names.clear();
    // PlayToEnd stops as soon as End is recorded, so whatever the old file's end still posted is
    // handled here, after the names were cleared.
    playtest::Settle();
    EXPECT_EQ(player->AudioFileName(), second);
    EXPECT_EQ(player->Status(), psCued) << "the new file is not paused by the old one's end";
    EXPECT_FALSE(events.names.contains(QStringLiteral("Paused")));
    events.names.clear();
    // Cleared so that PlayToEnd waits for the second file's own End.
    player->PlayAudio();
    PlayToEnd();
    EXPECT_EQ(devices.Device()->PlayedSamples(), secondSamples);
}

TEST_F(PlayerTest, ThePositionRunsOnSmoothlyAcrossARatioChange)
{
    ASSERT_EQ(player->OpenAudio(WriteWave("stretch.wav", 44100, 2, audiotest::Sine(440, 44100, 2, 3 * 44100))), 0);
    player->PlayAudio();
    devices.Play(44100, 441);
    player->PositionTick();
    const float before = player->SecondsPlayed();
    EXPECT_NEAR(before, 1.0f, 0.01f);
    float ratio = 0.5f;
    // From here on, a second of file lasts half a second on the device.
    player->SetTimeStretchRatio(ratio);
    player->PositionTick();
    EXPECT_NEAR(player->SecondsPlayed(), before, 0.001f) << "no jump when the ratio changes";
    float last = player->SecondsPlayed();
    for (int i = 0; i < 300 && !events.names.contains(QStringLiteral("End")); ++i) {
        devices.Play(441, 441);
        player->PositionTick();
        const float now = player->SecondsPlayed();
        ASSERT_GE(now, last - 1e-4f) << i;
        // At 0.5 one 10 ms device step may move the position by up to 20 ms.
        ASSERT_LE(now - last, 0.02f + 1e-3f) << "at most twice the device time at 0.5";
        last = now;
    }
    EXPECT_TRUE(events.names.contains(QStringLiteral("End")));
    // About 1 s at the old ratio, the buffers queued then, and the rest in half the time.
    const double deviceSeconds = double(devices.Device()->PlayedFrames()) / 44100.0;
    // 1 s at ratio 1 plus the remaining 2 s at 0.5. The 0.25 s margin covers what was already
    // queued at the old ratio.
    EXPECT_NEAR(deviceSeconds, 1.0 + 2.0 * 0.5, 0.25);
}

TEST_F(PlayerTest, PropertiesPersistThroughAnIniBag)
{
    const QString ini = audiotest::TestFolder(QStringLiteral("bag")) + QStringLiteral("/player.ini");
    float ratio = 1.25f;
    player->SetTimeStretchRatio(ratio);
    player->SetTimeStretchPreservePitch(true);
    player->SetMaxLoopCount(7);
    player->SetReportErrors(false);
    player->SetWaveOutDeviceNumber(2);
    player->SetPlaySpeed(1.2f);
    EXPECT_EQ(player->PlaySpeed(), 1.0f) << "the PCM engine changes no speed";
    {
        IniPropertyBag bag(ini, QStringLiteral("Player1"));
        player->WriteProperties(bag);
    }
    uFluvPlayer3 other;
    IniPropertyBag bag(ini, QStringLiteral("Player1"));
    other.ReadProperties(bag);
    EXPECT_EQ(other.TimeStretchRatio(), 1.25f);
    EXPECT_TRUE(other.TimeStretchPreservePitch());
    EXPECT_EQ(other.MaxLoopCount(), 7);
    EXPECT_FALSE(other.ReportErrors());
    EXPECT_EQ(other.WaveOutDeviceNumber(), 2);
    // These come from SetUp, which set 50 ms and four buffers before writing.
    EXPECT_EQ(other.WaveBufferLengthms(), 50);
    EXPECT_EQ(other.NumberWaveBuffers(), 4);
    EXPECT_EQ(other.EngineType(), 0);
    ASSERT_NE(other.Engine(), nullptr);
    EXPECT_EQ(other.Engine()->NumberWaveBuffers(), 4) << "stored values reach the engine made later";

    // Nothing stored: the defaults, the buffer count within what the engine takes.
    uFluvPlayer3 fresh;
    // A section with nothing stored in it.
    IniPropertyBag none(ini, QStringLiteral("Nothing"));
    fresh.ReadProperties(none);
    EXPECT_EQ(fresh.NumberWaveBuffers(), 16);
    EXPECT_EQ(fresh.MaxLoopCount(), 1000);
    EXPECT_TRUE(fresh.ReportErrors());
}

TEST_F(PlayerTest, LetsAnnounceChangesAndRefuseBadValues)
{
    events.notices.clear();
    // Both zeros are refused with a message box, the old values stay, and no property change is
    // announced.
    player->SetWaveBufferLengthms(0);
    player->SetNumberWaveBuffers(0);
    EXPECT_EQ(TestPrompter().MessageTexts(),
              (QStringList{"Invalid Buffer Length Specified", "Invalid Number of Wave Buffers Specified "}));
    EXPECT_EQ(player->WaveBufferLengthms(), 50);
    EXPECT_TRUE(events.notices.isEmpty());
    // A negative count is clamped to 0 and still announced once.
    player->SetMaxLoopCount(-5);
    EXPECT_EQ(player->MaxLoopCount(), 0);
    EXPECT_EQ(events.notices, QStringList{"MaxLoopCount"});

    float ratio = 2.0f;
    QList<float> ratios;
    QObject::connect(player.get(), &uFluvPlayer3::TimeStretchRatioChangedEvent, [&](float r) { ratios << r; });
    // The ratio is kept within 0.5..1.5: 2.0 becomes 1.5 and 0.2 becomes 0.5.
    player->SetTimeStretchRatio(ratio);
    EXPECT_EQ(ratio, 1.5f) << "the limited value is written back";
    ratio = 1.5f;
    player->SetTimeStretchRatio(ratio);
    ratio = 0.2f;
    player->SetTimeStretchRatio(ratio);
    EXPECT_EQ(ratio, 0.5f);
    EXPECT_EQ(ratios, (QList<float>{1.5f, 0.5f})) << "the same ratio again raises nothing";

    TestPrompter().Reset();
    // Engine type 2 is refused with one message and the type stays 0.
    player->SetEngineType(2);
    EXPECT_EQ(player->EngineType(), 0) << "the card's driver is not available";
    EXPECT_EQ(TestPrompter().MessageTexts().size(), 1);
    player->SetEngineType(1);
    EXPECT_EQ(player->EngineType(), 1);
    EXPECT_EQ(player->EngineName(), QStringLiteral("FluvPlay3 (PCM)"));

    // Once a file is open the engine type may not change; the refusal shows one message and keeps
    // type 1.
    ASSERT_EQ(player->OpenAudio(WriteWave("busy.wav", 44100, 2, Noise(2000, 6))), 0);
    TestPrompter().Reset();
    player->SetEngineType(0);
    EXPECT_EQ(TestPrompter().MessageTexts(),
              QStringList{"You can only change the EngineType Property when FluvPlayer is not in use!"});
    EXPECT_EQ(player->EngineType(), 1);
}

TEST_F(PlayerTest, SoundcardFormatAndFadeCurves)
{
    struct Format
    {
        int32_t rate;
        int32_t channels;
        bool report;
        int boxes;
        int32_t rateAfter;
        int32_t channelsAfter;
    };
    // SetSoundcardFormat returns false in every case. 16000 Hz shows a box even with reporting
    // off. Three channels show one only when reporting is on. 22050 mono is still taken without a
    // box. 96000 is taken by the player, but the engine refuses it with its own box.
    const Format formats[] = {{16000, 2, false, 1, 44100, 2},
                              {44100, 3, false, 0, 44100, 2},
                              {44100, 3, true, 1, 44100, 2},
                              {22050, 1, true, 0, 22050, 1},
                              {96000, 2, true, 1, 96000, 2}}; // the engine's own box refuses the rate
    for (const Format& f : formats) {
        TestPrompter().Reset();
        player->SetReportErrors(f.report);
        EXPECT_FALSE(player->SetSoundcardFormat(f.rate, f.channels));
        EXPECT_EQ(TestPrompter().MessageTexts().size(), f.boxes) << f.rate << " " << f.channels;
        EXPECT_EQ(player->SampleRate(), f.rateAfter);
        EXPECT_EQ(player->Channels(), f.channelsAfter);
    }
    EXPECT_EQ(player->PCMEngine()->SampleRate(), 22050) << "the engine refuses 96000 and keeps its rate";

    struct Curve
    {
        int32_t mode;
        float control;
        float engine;
    };
    // Normal mode passes the volume through. The two curves map it as listed, and a control value
    // of 0.5 (slow start) or 1 (fast start) gives the engine 0.
    const Curve curves[] = {{fmNormal, 50, 50},         {fmSlowStart, 10, 50},     {fmSlowStart, 50, 84.949f},
                            {fmSlowStart, 90, 97.712f}, {fmFastStart, 10, 2.048f}, {fmFastStart, 50, 14.622f},
                            {fmFastStart, 90, 47.930f}, {fmSlowStart, 0.5f, 0},    {fmFastStart, 1, 0}};
    for (const Curve& c : curves) {
        EngineSettings().FadeModePCM = c.mode;
        player->SetPlayVolume(c.control);
        EXPECT_NEAR(player->PCMEngine()->PlayVolume(), c.engine, 0.01) << c.mode << " " << c.control;
    }
    EngineSettings().FadeModePCM = fmSlowStart;
    player->SetPlayVolume(0);
    EXPECT_FLOAT_EQ(player->PlayVolume(), 1.0f) << "0 reads back as 1 on a curve";
    EngineSettings().FadeModePCM = fmNormal;
    events.volumes.clear();
    // Volumes are clamped to 0..100 and rounded, with halves going to the even neighbour: 2.5
    // gives 2 and 3.5 gives 4.
    for (float v : {150.0f, -5.0f, 2.5f, 3.5f})
        player->SetPlayVolume(v);
    EXPECT_EQ(events.volumes, (std::vector<int32_t>{100, 0, 2, 4}));
    EngineSettings().FadeModePCM = fmFastStart;
}

} // namespace

// The PCM play engine on the manual-clock device: queuing arrays, the
// buffers coming back with their tags, levels, volume, setter checks, the
// played count across pauses and clears, and device failures.
#include "PlayTestSupport.h"
#include "audio/base/Fluvane3_FN.h"
#include "audio/engines/IFluvPlayCallback.h"
#include "audio/engines/cFluvPlay3.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <functional>

#include <gtest/gtest.h>
#include <cmath>
#include <numeric>

namespace {

// Logs each callback so that tests can compare the order of returned tags and count the notices.
// onError lets a test act from inside an error report.
struct Recorder : IFluvPlayCallback
{
    std::vector<int32_t> available;
    std::vector<QString> errors;
    int playing = 0;
    int paused = 0;
    int levels = 0;
    int terminated = 0;
    std::function<void()> onError;
    void BufferAvailable(int32_t lUserData) override { available.push_back(lUserData); }
    void Playing() override { ++playing; }
    void Paused() override { ++paused; }
    void Terminated() override { ++terminated; }
    void LevelUpdate(int16_t&, int16_t&) override { ++levels; }
    void PlayerError(int32_t lCode, const QString& strText) override
    {
        errors.push_back(QStringLiteral("%1 ").arg(lCode) + strText);
        if (onError)
            onError();
    }
};

// 8 kHz mono with 10 ms buffers: one engine buffer holds 160 samples (20 ms).
class PlayEngineTest : public ::testing::Test
{
protected:
    // The prompter is reset before each test, because several tests count the messages it
    // received.
    void SetUp() override
    {
        TestPrompter().Reset();
        engine = std::make_unique<cFluvPlay3>();
        engine->SetCallBack(&recorder);
        engine->SetChannels(1);
        engine->SetSampleRate(8000);
        engine->SetWaveBufferLengthms(10);
        engine->SetNumberWaveBuffers(4);
    }
    // The callback is detached before the engine is destroyed, so nothing reported during shutdown
    // reaches the recorder. Settle then runs whatever notices are still queued.
    void TearDown() override
    {
        engine->SetCallBack(nullptr);
        engine.reset();
        playtest::Settle();
    }
    // 320 bytes is 160 mono 16-bit samples. The available list is emptied so that tests see only
    // buffers returned after the opening.
    void Open()
    {
        ASSERT_EQ(engine->InitialiseFluvane(), 0);
        ASSERT_EQ(engine->BufferBytes(), 320);
        recorder.available.clear();
    }
    // Consecutive values, so that played samples can be matched exactly against what was queued.
    static std::vector<int16_t> Ramp(int32_t lCount, int16_t iFrom)
    {
        std::vector<int16_t> v(static_cast<size_t>(lCount));
        std::iota(v.begin(), v.end(), iFrom);
        return v;
    }

    playtest::ManualDevices devices;
    Recorder recorder;
    std::unique_ptr<cFluvPlay3> engine;
};

// Each case takes a new tag even when it is refused. Empty arrays and arrays longer than 160 are
// refused, and the 10-sample array finds no free buffer left. The four accepted arrays have tags 2
// to 5.
TEST_F(PlayEngineTest, AddArrayTakesWhatFitsAFreeBufferLowestFirst)
{
    EXPECT_EQ(engine->AddArray(Ramp(10, 1), 7), -1) << "no device open";
    Open();
    struct Case
    {
        int32_t samples;
        int32_t result;
    };
    const Case cases[] = {{0, -1}, {161, -1}, {160, 0}, {1, 0}, {100, 0}, {160, 0}, {10, -1}};
    int32_t tag = 0;
    for (const Case& c : cases)
        EXPECT_EQ(engine->AddArray(Ramp(c.samples, 1), tag++), c.result) << c.samples;
    EXPECT_EQ(engine->NumberFreeBuffers(), 0);

    // Back in the order queued, each with its own tag, once heard.
    engine->StartPlayback();
    // 421 frames is exactly what was queued: 160 + 1 + 100 + 160.
    devices.Play(421);
    EXPECT_EQ(recorder.available, (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(engine->NumberFreeBuffers(), 4);
    EXPECT_EQ(devices.Device()->PlayedFrames(), 421);

    // A freed buffer is taken again, the lowest index first: what plays
    // follows the order of AddArray calls.
    ASSERT_EQ(engine->AddArray(Ramp(3, 100), 8), 0);
    ASSERT_EQ(engine->AddArray(Ramp(3, 200), 9), 0);
    devices.Play(6);
    const std::vector<int16_t>& played = devices.Device()->PlayedSamples();
    EXPECT_EQ(std::vector<int16_t>(played.end() - 6, played.end()),
              (std::vector<int16_t>{100, 101, 102, 200, 201, 202}));
}

// The cases match level = 100 × log base 96 of the percent. 96 % (31457) gives 100, 1 % (328)
// gives 0, full scale gives 100.89, and one step gives -126.9. A zero peak reads 0.
TEST_F(PlayEngineTest, LevelsFollowTheLogarithmicScale)
{
    struct Case
    {
        int16_t peak;
        double level;
    };
    const Case cases[] = {{0, 0.0}, {32767, 100.89}, {-32768, 100.89}, {1, -126.9}, {31457, 100.0}, {328, 0.0}};
    for (const Case& c : cases) {
        std::vector<int16_t> samples(96, 0);
        // With mono, a 48-byte step is 24 samples, so sample 24 is the second one looked at in the
        // 192-byte (96-sample) buffer.
        samples[24] = c.peak; // at a 48-byte step
        double left = 0;
        double right = 0;
        cFluvPlay3::MeasurePeaks(samples.data(), 192, 1, left, right);
        EXPECT_NEAR(cFluvPlay3::LevelOfPercent(left), c.level, 0.2) << c.peak;
        EXPECT_EQ(left, right) << "mono: right is left";
    }

    Open();
    engine->StartPlayback();
    std::vector<int16_t> loud(160, 0);
    loud[0] = 32767;
    ASSERT_EQ(engine->AddArray(loud, -1), 0);
    devices.Play(200);
    // The full-scale sample reads 101, the 100.89 of the scale. The silent buffer after it brings
    // the level back to 0.
    EXPECT_EQ(engine->LeftLevel(), 101);
    EXPECT_EQ(recorder.levels, 1);
    ASSERT_EQ(engine->AddArray(std::vector<int16_t>(160, 0), -1), 0);
    devices.Play(200);
    EXPECT_EQ(engine->LeftLevel(), 0);
}

// The value is limited to 0 to 100. With no device the stored value is read back. Once the device
// is open, 50 goes through the 16-bit word and reads back as 50.0008.
TEST_F(PlayEngineTest, VolumeIsLimitedAndReadBackFromTheDevice)
{
    engine->SetPlayVolume(150);
    EXPECT_EQ(engine->PlayVolume(), 100.0f);
    engine->SetPlayVolume(-5);
    EXPECT_EQ(engine->PlayVolume(), 0.0f);
    engine->SetPlayVolume(33.3f);
    EXPECT_EQ(engine->PlayVolume(), 33.3f) << "no device: the stored value";
    Open();
    engine->SetPlayVolume(50);
    // The device's 16-bit volume word: 32768 of 65535.
    EXPECT_FLOAT_EQ(engine->PlayVolume(), float(32768.0 / 65535.0 * 100.0));
    EXPECT_NE(engine->PlayVolume(), 50.0f);
}

// Four buffers of 10000 play out. Once the volume is halved, the first sample of 5000 must arrive
// within one device buffer (160 frames) of the frame where the change was made, and every sample
// after it stays at 5000.
TEST_F(PlayEngineTest, AVolumeChangeIsHeardWithinTheDeviceBuffer)
{
    engine->SetDeviceBufferLengthms(20); // 160 frames at 8 kHz
    Open();
    engine->StartPlayback();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(engine->AddArray(std::vector<int16_t>(160, 10000), -1), 0);
    devices.Play(100);
    const int64_t changedAt = devices.Device()->PlayedFrames();
    engine->SetPlayVolume(50);
    devices.Play(500);
    const std::vector<int16_t>& played = devices.Device()->PlayedSamples();
    // At least 200 frames must be played after the change, so that there is room to find the quiet
    // part.
    ASSERT_GE(played.size(), size_t(changedAt + 200));
    int64_t firstQuiet = -1;
    for (size_t i = 0; i < played.size(); ++i)
        if (played[i] == 5000) {
            firstQuiet = int64_t(i);
            break;
        }
    ASSERT_GE(firstQuiet, changedAt);
    EXPECT_LE(firstQuiet - changedAt, devices.Device()->BufferFrames());
    for (size_t i = size_t(firstQuiet); i < played.size(); ++i)
        ASSERT_EQ(played[i], 5000) << i;
}

// A refused value keeps the old one and shows one message only while error reporting is on.
// Accepted values, such as 33075 Hz and 250 buffers, are taken silently. The speed setter keeps
// 1.0 and shows no message.
TEST_F(PlayEngineTest, SettersRefuseBadValuesAndKeepTheOldOnes)
{
    struct Case
    {
        const char* what;
        std::function<void()> set;
        std::function<bool()> kept;
        bool refused;
    };
    const Case cases[] = {
        {"channels 3", [&] { engine->SetChannels(3); }, [&] { return engine->Channels() == 1; }, true},
        {"channels 0", [&] { engine->SetChannels(0); }, [&] { return engine->Channels() == 1; }, true},
        {"rate 96000", [&] { engine->SetSampleRate(96000); }, [&] { return engine->SampleRate() == 8000; }, true},
        {"rate 33075", [&] { engine->SetSampleRate(33075); }, [&] { return engine->SampleRate() == 33075; }, false},
        {"buffers 251", [&] { engine->SetNumberWaveBuffers(251); }, [&] { return engine->NumberWaveBuffers() == 4; },
         true},
        {"buffers 0", [&] { engine->SetNumberWaveBuffers(0); }, [&] { return engine->NumberWaveBuffers() == 4; }, true},
        {"buffers 250", [&] { engine->SetNumberWaveBuffers(250); }, [&] { return engine->NumberWaveBuffers() == 250; },
         false},
        {"length 0", [&] { engine->SetWaveBufferLengthms(0); }, [&] { return engine->WaveBufferLengthms() == 10; },
         true},
        {"device 2 of 2", [&] { engine->SetWaveDeviceNumber(2); }, [&] { return engine->WaveDeviceNumber() == 2; },
         false},
        {"device 3 of 2", [&] { engine->SetWaveDeviceNumber(3); }, [&] { return engine->WaveDeviceNumber() == 2; },
         true},
        {"speed", [&] { engine->SetPlaySpeed(1.5f); }, [&] { return engine->PlaySpeed() == 1.0f; }, false},
    };
    for (bool report : {true, false}) {
        engine->SetReportErrors(report);
        for (const Case& c : cases) {
            TestPrompter().Reset();
            c.set();
            EXPECT_TRUE(c.kept()) << c.what;
            EXPECT_EQ(TestPrompter().MessageTexts().size(), (c.refused && report) ? 1 : 0) << c.what;
        }
        // The two accepted cases changed the rate and the buffer count, so both are restored
        // before the second pass.
        engine->SetSampleRate(8000);
        engine->SetNumberWaveBuffers(4);
    }
}

// 4 × 150 = 600 samples are queued. While paused, 300 frames of device time add nothing. After
// resuming, the count reaches 600, not 200 + 500, because only 600 were queued.
TEST_F(PlayEngineTest, ThePlayedCountRunsOnAcrossPauseAndKeepsWhatWasQueued)
{
    Open();
    std::vector<int16_t> all;
    for (int i = 0; i < 4; ++i) {
        const std::vector<int16_t> part = Ramp(150, int16_t(i * 150));
        all.insert(all.end(), part.begin(), part.end());
        ASSERT_EQ(engine->AddArray(part, i), 0);
    }
    engine->StartPlayback();
    devices.Play(200);
    EXPECT_EQ(engine->SamplesPlayed(), 200.0);
    engine->PausePlayback();
    EXPECT_EQ(recorder.paused, 1);
    EXPECT_EQ(engine->SamplesPlayed(), 200.0) << "the count stays where the sound stopped";
    devices.Play(300);
    EXPECT_EQ(engine->SamplesPlayed(), 200.0);
    engine->StartPlayback();
    devices.Play(500);
    EXPECT_EQ(engine->SamplesPlayed(), 600.0);
    EXPECT_EQ(devices.Device()->PlayedSamples(), all) << "nothing lost or repeated over the pause";
    EXPECT_EQ(recorder.available, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(devices.Device()->UnderrunCount(), 1) << "ran dry once after the last buffer";
}

// Clearing returns each queued tag once and sets the count to 0, with the returns posted for the
// event loop. FlushPlayback then stops playing, and its silence buffer returns with tag -1.
TEST_F(PlayEngineTest, ClearReturnsEveryQueuedBufferOnceAndRestartsTheCount)
{
    Open();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(engine->AddArray(Ramp(160, 0), 10 + i), 0);
    engine->StartPlayback();
    devices.Play(100);
    engine->Clearbuffers();
    EXPECT_TRUE(recorder.available.empty()) << "reported later, from the event loop";
    EXPECT_EQ(engine->SamplesPlayed(), 0.0);
    playtest::Settle();
    EXPECT_EQ(recorder.available, (std::vector<int32_t>{10, 11, 12}));
    EXPECT_TRUE(engine->Playing()) << "clearing does not change Playing";

    ASSERT_TRUE(engine->FlushPlayback());
    EXPECT_FALSE(engine->Playing());
    playtest::Settle();
    EXPECT_EQ(recorder.available.back(), -1) << "the silence buffer comes back";
}

// The buffer's notice was posted under the first opening. After Terminate and a new Initialise it
// is dropped, so no tag 42 appears. A second Initialise while the device is open returns 0 and
// creates no new device, which leaves two created.
TEST_F(PlayEngineTest, NoticesOfAnEarlierOpeningAreIgnored)
{
    Open();
    ASSERT_EQ(engine->AddArray(Ramp(160, 0), 42), 0);
    engine->StartPlayback();
    devices.Device()->Advance(200);    // heard; the notice is on its way
    QCoreApplication::processEvents(); // the device's wake: the buffer is returned and its notice posted
    EXPECT_EQ(engine->TerminateFluvane(), 0);
    ASSERT_EQ(engine->InitialiseFluvane(), 0);
    recorder.available.clear();
    playtest::Settle();
    EXPECT_TRUE(recorder.available.empty());
    EXPECT_EQ(engine->InitialiseFluvane(), 0) << "already running";
    EXPECT_EQ(devices.Provider().CreatedCount(), 2);
}

// The failed write's code is both returned and reported, with this text. The next AddArray writes
// the first array as well, so 160 + 10 = 170 frames play.
TEST_F(PlayEngineTest, AFailedWriteIsReported)
{
    Open();
    devices.Device()->FailNext(35);
    EXPECT_EQ(engine->AddArray(Ramp(160, 0), 1), 35);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0], QStringLiteral("35 Couldn't write to WaveOut Device"));
    // The next array writes again, the first one included.
    ASSERT_EQ(engine->AddArray(Ramp(10, 500), 2), 0);
    engine->StartPlayback();
    devices.Play(200);
    EXPECT_EQ(devices.Device()->PlayedFrames(), 170);
}

// The owner terminates the engine from inside PlayerError. After reopening, only the new buffer's
// tag 3 comes back, with its 160 frames.
TEST_F(PlayEngineTest, TheOwnerMayCloseThePlayerFromADeviceFailureAndOpenItAgain)
{
    Open();
    ASSERT_EQ(engine->AddArray(Ramp(160, 0), 1), 0);
    ASSERT_EQ(engine->AddArray(Ramp(160, 0), 2), 0);
    engine->StartPlayback();
    recorder.onError = [this] { EXPECT_EQ(engine->TerminateFluvane(), 0); };
    devices.Device()->FailNext(77);
    devices.Device()->Advance(160);
    playtest::Settle();
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0], QStringLiteral("77 WaveOut Device failed"));

    recorder.onError = nullptr;
    Open();
    ASSERT_EQ(engine->AddArray(Ramp(160, 0), 3), 0);
    engine->StartPlayback();
    devices.Play(200);
    EXPECT_EQ(devices.Device()->PlayedFrames(), 160);
    EXPECT_EQ(recorder.available, std::vector<int32_t>{3});
}

// The count is total / length, kept between 2 and 250. 4000 / 250 = 16, 4000 / 10 = 400 becomes
// 250, and 20 / 250 = 0 becomes 2.
TEST(PlayEngineSettingsTest, TheBufferCountStaysWithinWhatTheRingAllows)
{
    playtest::ManualDevices devices;
    struct Case
    {
        int32_t length;
        int32_t total;
        int16_t count;
    };
    const Case cases[] = {{250, 4000, 16}, {10, 4000, 250}, {20, 100000, 250}, {250, 20, 2}};
    const QString key = QString::fromLatin1(kFluvaneSettingsKey);
    for (const Case& c : cases) {
        qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, key, QStringLiteral("PlayBufferLengthMS"), c.length, -1);
        qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, key, QStringLiteral("TotalPlayBufferLengthMS"), c.total,
                                              -1);
        cFluvPlay3 engine;
        EXPECT_EQ(engine.NumberWaveBuffers(), c.count) << c.length << " " << c.total;
    }
    // The defaults are written back and ReadEngineSettings is called, so later engines read them.
    qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, key, QStringLiteral("PlayBufferLengthMS"), 250, -1);
    qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, key, QStringLiteral("TotalPlayBufferLengthMS"), 4000, -1);
    ReadEngineSettings();
}

} // namespace

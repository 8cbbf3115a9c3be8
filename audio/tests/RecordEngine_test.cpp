// The record engine on the manual-clock capture device: captured frames
// reaching the owner in cache-sized arrays, levels sent at once or posted,
// lost audio told by the device's overrun count, a device failure while
// taking buffers back, opening failures and the setter checks.
#include "PlayTestSupport.h"
#include "audio/engines/IFluvRecordCallback.h"
#include "audio/base/MultimediaError.h"
#include "audio/engines/cFluvRecord3.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numeric>

namespace {

struct Owner : IFluvRecordCallback
{
    std::vector<int16_t> received; // every array, in order
    std::vector<size_t> arraySizes;
    std::vector<QString> errors;
    std::vector<std::pair<int16_t, int16_t>> levels;
    int initialised = 0;
    int terminated = 0;
    std::function<void()> onLevel;
    void AudioArrayReceived(std::vector<int16_t>& ary) override
    {
        arraySizes.push_back(ary.size());
        received.insert(received.end(), ary.begin(), ary.end());
    }
    void Initialised() override { ++initialised; }
    void Terminated() override { ++terminated; }
    void LevelUpdate(int16_t& l, int16_t& r) override
    {
        levels.emplace_back(l, r);
        if (onLevel)
            onLevel();
    }
    void RecorderError(int32_t lCode, const QString& strText) override
    {
        errors.push_back(QStringLiteral("%1 ").arg(lCode) + strText);
    }
};

// 8 kHz mono, 50 ms buffers: one buffer is 400 frames.
constexpr int kBuffer = 400;

std::vector<int16_t> Ramp(size_t lCount)
{
    std::vector<int16_t> out(lCount);
    for (size_t i = 0; i < lCount; ++i)
        out[i] = int16_t(int(i % 20000) - 10000);
    return out;
}

class RecordEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPrompter().Reset();
        devices.Provider().SetCaptureSamples(Ramp(40 * kBuffer));
        engine = std::make_unique<cFluvRecord3>();
        engine->SetCallBack(&owner);
        engine->SetChannels(1);
        engine->SetSampleRate(8000);
        engine->SetNumberWaveBuffers(4);
        engine->SetNumberBuffersToCache(3);
    }
    void TearDown() override
    {
        engine->SetCallBack(nullptr);
        engine.reset();
        playtest::Settle();
    }
    playtest::ManualDevices devices;
    Owner owner;
    std::unique_ptr<cFluvRecord3> engine;
};

// The fixture's engine uses 8 kHz mono, four device buffers and a cache of three buffers, and it
// starts with forty buffers of ramp ready to capture.
TEST_F(RecordEngineTest, CapturedFramesReachTheOwnerInCacheSizedArraysInOrder)
{
    ASSERT_EQ(engine->InitialiseFluvane(), 0);
    EXPECT_EQ(engine->Status(), efsRunning);
    EXPECT_EQ(owner.initialised, 1);
    // A buffer of 400 mono 16-bit frames is 800 bytes.
    EXPECT_EQ(engine->BufferBytes(), kBuffer * 2);
    devices.Play(7 * kBuffer, kBuffer);
    // Three buffers fill the cache; the fourth hands it over, and so on.
    ASSERT_EQ(owner.arraySizes, (std::vector<size_t>{3 * kBuffer, 3 * kBuffer}));
    // The seventh buffer is still cached: 400 frames of 2 bytes make 800, so CacheFill counts
    // bytes. Seven buffers of 50 ms give 0.35 s.
    EXPECT_EQ(engine->CacheFill(), kBuffer * 2);
    EXPECT_NEAR(engine->SecondsRecorded(), 7 * 0.05, 1e-9);
    // ReturnAudio hands over the partial cache, so received now holds all seven buffers.
    engine->ReturnAudio();
    const std::vector<int16_t> fed = Ramp(7 * kBuffer);
    EXPECT_EQ(owner.received, fed) << "every frame, once, in order";
    // The array count is kept so that a second ReturnAudio on the now empty cache can be shown to
    // add nothing.
    const size_t arrays = owner.arraySizes.size();
    engine->ReturnAudio();
    EXPECT_EQ(owner.arraySizes.size(), arrays) << "an empty cache hands nothing over";
    EXPECT_TRUE(owner.errors.empty());

    // Initialising while running returns 0 without a second Initialised call.
    EXPECT_EQ(engine->InitialiseFluvane(), 0) << "already running";
    EXPECT_EQ(owner.initialised, 1);
    // One more buffer refills the cache before terminating. CacheFill then shows that terminating
    // discards a non-empty cache.
    devices.Play(kBuffer, kBuffer);
    EXPECT_EQ(engine->TerminateFluvane(), 0);
    EXPECT_EQ(engine->CacheFill(), 0) << "terminating drops the cache";
    EXPECT_EQ(engine->SecondsRecorded(), 0);
    EXPECT_EQ(owner.terminated, 1);
    EXPECT_EQ(engine->TerminateFluvane(), 0);
    EXPECT_EQ(owner.terminated, 1) << "closed: nothing done";
}

TEST_F(RecordEngineTest, LostAudioIsReportedFromTheDeviceOverrunCount)
{
    ASSERT_EQ(engine->InitialiseFluvane(), 0);
    // The ring wraps many times (4..1) without a report.
    devices.Play(12 * kBuffer, kBuffer);
    EXPECT_TRUE(owner.errors.empty());
    // The device holds four buffers; six arrive before the thread reads.
    devices.Device()->Advance(6 * kBuffer);
    playtest::Settle();
    ASSERT_EQ(owner.errors.size(), 1u);
    // The error string is Owner's "code text" form, so the prefix checks both the code and the
    // start of the message.
    EXPECT_TRUE(owner.errors[0].startsWith(QStringLiteral("-69 Lost a wavhdr : received ")))
        << owner.errors[0].toStdString();
    EXPECT_EQ(engine->Status(), efsRunning) << "capture goes on";
    // Four more buffers read in step raise no further report.
    devices.Play(4 * kBuffer, kBuffer);
    EXPECT_EQ(owner.errors.size(), 1u) << "one report a gap";
}

TEST_F(RecordEngineTest, AFailureToTakeABufferBackIsReportedAndStopsCapture)
{
    ASSERT_EQ(engine->InitialiseFluvane(), 0);
    // Four buffers read; a fifth waits in the device until one comes back.
    devices.Device()->Advance(4 * kBuffer);
    // processEvents lets the engine take the four full buffers. The fifth then waits for a buffer
    // to be given back, and FailNext makes that call fail with mmeNoDriver.
    QCoreApplication::processEvents();
    devices.Device()->Advance(kBuffer);
    devices.Device()->FailNext(mmeNoDriver);
    playtest::Settle();
    ASSERT_FALSE(owner.errors.empty());
    // section takes the text before the first space, which Owner's format makes the error code.
    EXPECT_EQ(owner.errors.back().section(QLatin1Char(' '), 0, 0), QString::number(mmeNoDriver));
    EXPECT_EQ(engine->Status(), efsProblem);
    const size_t errors = owner.errors.size();
    // After the failure the status stays efsProblem, and played buffers add no errors.
    devices.Play(4 * kBuffer, kBuffer);
    EXPECT_EQ(owner.errors.size(), errors) << "later buffers are ignored";
}

TEST_F(RecordEngineTest, LevelsAreOnTheLogScaleAndSentAtOnceOrPosted)
{
    // Square waves: the peak is the amplitude; 96 % of full scale reads 100.
    struct Case
    {
        double percent;
        int16_t level;
    };
    // For example, 50 % gives v = lround(0.5 * 32768) = 16384, a square wave of plus and minus
    // 16384 whose peak reads 86.
    const Case cases[] = {{96.0, 100}, {50.0, 86}, {10.0, 50}, {1.0, 0}};
    std::vector<int16_t> fed;
    for (const Case& c : cases) {
        const auto v = int16_t(std::lround(c.percent / 100.0 * 32768.0));
        for (int i = 0; i < kBuffer; ++i)
            fed.push_back(i % 2 ? v : int16_t(-v));
    }
    devices.Provider().SetCaptureSamples(fed);
    // With false, levels are posted. Each check follows a Play, by which time that buffer's level
    // has reached the owner.
    engine->SetSynchronousLevelEvents(false);
    ASSERT_EQ(engine->InitialiseFluvane(), 0);
    for (const Case& c : cases) {
        // One buffer per case, each of a single amplitude, so the last level belongs to that case.
        devices.Play(kBuffer, kBuffer);
        ASSERT_FALSE(owner.levels.empty());
        EXPECT_EQ(owner.levels.back().first, c.level) << c.percent;
        EXPECT_EQ(owner.levels.back().second, c.level) << "mono: right is left";
    }

    // Sent at once: inside the buffer's handling, before the buffer is cached,
    // so an owner that empties the cache there keeps that buffer first.
    engine->TerminateFluvane();
    devices.Provider().SetCaptureSamples(Ramp(10 * kBuffer));
    engine->SetSynchronousLevelEvents(true);
    // received is cleared so only frames from this second run are compared.
    owner.received.clear();
    ASSERT_EQ(engine->InitialiseFluvane(), 0);
    // Two ramp buffers sit in the cache, one short of the three that trigger a handover.
    devices.Play(2 * kBuffer, kBuffer);
    // The hook empties the cache inside the third buffer's level event. That buffer is cached only
    // after the event, so it alone survives.
    owner.onLevel = [this] { engine->ClearSampleBuffer(); };
    devices.Play(kBuffer, kBuffer);
    owner.onLevel = nullptr;
    engine->ReturnAudio();
    const std::vector<int16_t> ramp = Ramp(3 * kBuffer);
    // Only ramp frames 800 to 1199, the third buffer, reach the owner.
    EXPECT_EQ(owner.received, std::vector<int16_t>(ramp.begin() + 2 * kBuffer, ramp.end()));
}

TEST_F(RecordEngineTest, OpeningFailuresAreReported)
{
    // A device number that names no device any more.
    engine->SetWaveDeviceNumber(2);
    playtest::ManualDevices fewer(1);
    EXPECT_EQ(engine->InitialiseFluvane(), -1);
    EXPECT_EQ(engine->Status(), efsProblem);
    ASSERT_EQ(owner.errors.size(), 1u);
    // InitialiseFluvane returns -1, and the owner gets one error with code 0.
    EXPECT_EQ(owner.errors[0], QStringLiteral("0 Couldn't open WaveIn Device"));

    // A cache that does not fit a 32-bit byte count opens nothing.
    engine->SetWaveDeviceNumber(0);
    engine->SetReportErrors(false);
    // INT32_MAX ms at 8000 frames a second and 2 bytes a frame is about 3.4e10 bytes per buffer,
    // far past a 32-bit count.
    engine->SetWaveBufferLengthms(INT32_MAX);
    EXPECT_EQ(engine->InitialiseFluvane(), -1);
    // Device() stays null: no device was opened.
    EXPECT_EQ(engine->Device(), nullptr);
    EXPECT_NE(engine->Status(), efsRunning);
}

TEST_F(RecordEngineTest, SettersRefuseValuesOutsideTheirLimits)
{
    struct Case
    {
        const char* what;
        std::function<void(cFluvRecord3&)> set;
        std::function<double(const cFluvRecord3&)> get;
        double expected;
        bool refused;
    };
    const int32_t devicesCount = cFluvRecord3::DeviceCount();
    // Rates 96000 and 64000 and three channels are refused, while 33075 is taken. 250 buffers is
    // the largest accepted and 251 is refused. A device number equal to DeviceCount is accepted,
    // and one past reads back 0. Volumes outside the range are clamped to 500 or 0.1 with no
    // message.
    const Case cases[] = {
        {"rate 96000", [](cFluvRecord3& e) { e.SetSampleRate(96000); }, [](auto& e) { return e.SampleRate(); }, 8000,
         true},
        {"rate 64000", [](cFluvRecord3& e) { e.SetSampleRate(64000); }, [](auto& e) { return e.SampleRate(); }, 8000,
         true},
        {"rate 33075", [](cFluvRecord3& e) { e.SetSampleRate(33075); }, [](auto& e) { return e.SampleRate(); }, 33075,
         false},
        {"channels 3", [](cFluvRecord3& e) { e.SetChannels(3); }, [](auto& e) { return e.Channels(); }, 1, true},
        {"buffers 250", [](cFluvRecord3& e) { e.SetNumberWaveBuffers(250); },
         [](auto& e) { return e.NumberWaveBuffers(); }, 250, false},
        {"buffers 251", [](cFluvRecord3& e) { e.SetNumberWaveBuffers(251); },
         [](auto& e) { return e.NumberWaveBuffers(); }, 4, true},
        {"buffers 0", [](cFluvRecord3& e) { e.SetNumberWaveBuffers(0); }, [](auto& e) { return e.NumberWaveBuffers(); },
         4, true},
        {"cache 0", [](cFluvRecord3& e) { e.SetNumberBuffersToCache(0); },
         [](auto& e) { return e.NumberBuffersToCache(); }, 3, true},
        {"length 0", [](cFluvRecord3& e) { e.SetWaveBufferLengthms(0); },
         [](auto& e) { return e.WaveBufferLengthms(); }, 50, true},
        {"volume 1000", [](cFluvRecord3& e) { e.SetRecordVolume(1000); }, [](auto& e) { return e.RecordVolume(); }, 500,
         false},
        {"volume 0", [](cFluvRecord3& e) { e.SetRecordVolume(0); }, [](auto& e) { return e.RecordVolume(); }, 0.1f,
         false},
        {"last device", [=](cFluvRecord3& e) { e.SetWaveDeviceNumber(devicesCount); },
         [](auto& e) { return e.WaveDeviceNumber(); }, double(devicesCount), false},
        {"device past the last", [=](cFluvRecord3& e) { e.SetWaveDeviceNumber(devicesCount + 1); },
         [](auto& e) { return e.WaveDeviceNumber(); }, 0, true},
    };
    for (const Case& c : cases) {
        // Each case gets a new engine set like SetUp, so a refused value reads back the baseline
        // 8000, 1, 4 or 3, or the default length of 50.
        cFluvRecord3 fresh;
        fresh.SetChannels(1);
        fresh.SetSampleRate(8000);
        fresh.SetNumberWaveBuffers(4);
        fresh.SetNumberBuffersToCache(3);
        // The prompter is reset after the baseline setters, so only the case's own setter is
        // counted. A refusal shows exactly one message.
        TestPrompter().Reset();
        c.set(fresh);
        // The comparison is in float, so the 0.1f volume floor matches.
        EXPECT_FLOAT_EQ(float(c.get(fresh)), float(c.expected)) << c.what;
        EXPECT_EQ(TestPrompter().MessageTexts().size(), c.refused ? 1u : 0u) << c.what;
    }
}

} // namespace

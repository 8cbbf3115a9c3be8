// The sound-system device, checked on its "null" device (present wherever
// the sound system is, card or not): opening, writing and reading, readiness
// through its descriptors on the event loop, and positive error codes.
#include "audio/device/AlsaAudioDevice.h"
#include "audio/device/AudioDeviceProvider.h"
#include "audio/device/AudioDeviceWatcher.h"
#include "audio/engines/IFluvRecordCallback.h"
#include "audio/engines/cFluvRecord3.h"
#include "audio/base/MultimediaError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Walks a playback device through its whole life on the null device: open with a period of 4410
// frames and a buffer four times that, then write one period, start, pause, drop and close.
TEST(AlsaDeviceTest, NullPlaybackOpensTakesFramesAndCloses)
{
    AlsaAudioDevice device(QStringLiteral("null"), enAudioDirection::Playback);
    ASSERT_EQ(device.Open({44100, 2}, 4410, 4 * 4410), 0) << device.LastErrorText().toStdString();
    EXPECT_TRUE(device.IsOpen());
    EXPECT_GT(device.PeriodFrames(), 0);
    EXPECT_GE(device.BufferFrames(), device.PeriodFrames());
    EXPECT_EQ(device.Format().SampleRate, 44100);
    EXPECT_FALSE(device.PollDescriptors().empty());

    int32_t available = -1;
    ASSERT_EQ(device.Available(&available), 0);
    EXPECT_GT(available, 0);
    // Two channels, so the vector holds twice PeriodFrames samples, all set to 1000.
    std::vector<int16_t> audio(size_t(device.PeriodFrames()) * 2, 1000);
    int32_t written = -1;
    ASSERT_EQ(device.Write(audio.data(), device.PeriodFrames(), &written), 0);
    EXPECT_GT(written, 0);
    int32_t delay = -1;
    EXPECT_EQ(device.Delay(&delay), 0);
    EXPECT_GE(delay, 0);
    EXPECT_EQ(device.Start(), 0);
    EXPECT_TRUE(device.Running());
    EXPECT_EQ(device.Pause(), 0);
    EXPECT_FALSE(device.Running());
    EXPECT_EQ(device.Drop(), 0);
    EXPECT_EQ(device.SetWakeThreshold(device.PeriodFrames()), 0);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    // After Close, Write refuses with -1 rather than returning a positive error code.
    EXPECT_EQ(device.Write(audio.data(), 1, &written), -1);
}

TEST(AlsaDeviceTest, NullCaptureGivesFrames)
{
    AlsaAudioDevice device(QStringLiteral("null"), enAudioDirection::Capture);
    const int32_t opened = device.Open({48000, 1}, 480, 4800);
    // A positive result means the device is absent, so the test is skipped rather than failed.
    if (opened > 0)
        GTEST_SKIP() << "the sound system has no \"null\" capture device here: "
                     << device.LastErrorText().toStdString();
    ASSERT_EQ(opened, 0) << device.LastErrorText().toStdString();
    ASSERT_EQ(device.Start(), 0);
    // Frames must arrive within a second: the capture path really runs.
    std::vector<int16_t> buffer(4800);
    int64_t total = 0;
    QElapsedTimer timer;
    timer.start();
    // Reads 480-frame chunks until 960 frames have arrived (two chunks, 20 ms at 48000 Hz) or a
    // second has passed. A read of 0 sleeps 5 ms instead of spinning.
    while (total < 960 && timer.elapsed() < 1000) {
        int32_t read = -1;
        ASSERT_EQ(device.Read(buffer.data(), 480, &read), 0) << device.LastErrorText().toStdString();
        ASSERT_GE(read, 0);
        total += read;
        if (read == 0)
            QThread::msleep(5);
    }
    EXPECT_GE(total, 960) << "frames captured in a second";
    // The direction is enforced: a capture device refuses a write with -1.
    EXPECT_EQ(device.Write(buffer.data(), 1, nullptr), -1) << "a capture device takes no frames";
}

// The sound system's "null" capture device as the record engine's input.
class NullCaptureProvider : public AlsaDeviceProvider
{
public:
    // Exactly one capture device, number 0; any other number yields no device.
    QStringList CaptureDeviceNames() override { return {QStringLiteral("null")}; }
    std::unique_ptr<AudioDevice> CreateCapture(int32_t lNumber) override
    {
        if (lNumber != 0)
            return nullptr;
        return std::make_unique<AlsaAudioDevice>(QStringLiteral("null"), enAudioDirection::Capture);
    }
};

TEST(AlsaDeviceTest, TheRecordEngineCapturesFromTheNullDevice)
{
    // The probe opens and closes the null device first, so the test skips where it is missing
    // before the process-wide provider is replaced.
    AlsaAudioDevice probe(QStringLiteral("null"), enAudioDirection::Capture);
    if (probe.Open({44100, 2}, 441, 4410) > 0)
        GTEST_SKIP() << "the sound system has no \"null\" capture device here: " << probe.LastErrorText().toStdString();
    probe.Close();
    // The provider is process-wide, so it is reset to null at the end of the test.
    AudioDeviceProvider::SetCurrent(std::make_shared<NullCaptureProvider>());
    {
        // Counts the samples in each array handed over and records each error as "code text".
        struct Owner : IFluvRecordCallback
        {
            size_t samples = 0;
            QStringList errors;
            void AudioArrayReceived(std::vector<int16_t>& ary) override { samples += ary.size(); }
            void RecorderError(int32_t lCode, const QString& strText) override
            {
                errors << QStringLiteral("%1 ").arg(lCode) + strText;
            }
        } owner;
        cFluvRecord3 engine;
        engine.SetCallBack(&owner);
        // Short 10 ms buffers with two cached get arrays to the owner soon after capture starts.
        engine.SetWaveBufferLengthms(10);
        engine.SetNumberBuffersToCache(2);
        ASSERT_EQ(engine.InitialiseFluvane(), 0);
        QElapsedTimer timer;
        timer.start();
        // Events are processed while waiting, up to 3 s, until 4410 samples have reached the
        // owner.
        while (owner.samples < 4410 && timer.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_GE(owner.samples, 4410u) << "captured arrays reach the owner";
        EXPECT_GT(engine.SecondsRecorded(), 0.0);
        EXPECT_TRUE(owner.errors.isEmpty()) << owner.errors.join(QLatin1Char('|')).toStdString();
        // The engine is terminated and its callback cleared before owner goes out of scope at the
        // closing brace.
        engine.TerminateFluvane();
        engine.SetCallBack(nullptr);
    }
    AudioDeviceProvider::SetCurrent(nullptr);
}

// The watcher only turns device readiness into callbacks while pending is set. With nothing
// pending no wake comes; once it is set, wakes must arrive within 2 s.
TEST(AlsaDeviceTest, ReadinessReachesTheEventLoop)
{
    AlsaAudioDevice device(QStringLiteral("null"), enAudioDirection::Playback);
    ASSERT_EQ(device.Open({44100, 2}, 441, 4410), 0);
    int wakes = 0;
    AudioDeviceWatcher watcher(&device, [&] { ++wakes; });
    watcher.Attach();
    QCoreApplication::processEvents();
    EXPECT_EQ(wakes, 0) << "nothing pending: the notifiers stay off";
    watcher.SetPending(true);
    QElapsedTimer timer;
    timer.start();
    while (wakes == 0 && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GT(wakes, 0);
    watcher.SetPending(false);
    watcher.Detach();
}

// Two kinds of failure: a device the sound system cannot open gives a positive code, while bad
// arguments or a second Open give -1.
TEST(AlsaDeviceTest, FailuresArePositiveCodesOrRefusals)
{
    AlsaAudioDevice missing(QStringLiteral("no_such_pcm_device"), enAudioDirection::Playback);
    const int32_t rc = missing.Open({44100, 2}, 441, 4410);
    EXPECT_GT(rc, 0);
    EXPECT_EQ(rc, mmeBadDeviceId) << missing.LastErrorText().toStdString();
    EXPECT_FALSE(missing.LastErrorText().isEmpty());
    EXPECT_FALSE(missing.IsOpen());

    AlsaAudioDevice hardware(QStringLiteral("hw:97,0"), enAudioDirection::Playback);
    EXPECT_GT(hardware.Open({44100, 2}, 441, 4410), 0);

    AlsaAudioDevice device(QStringLiteral("null"), enAudioDirection::Playback);
    // Three channels, a 100-frame buffer with a 441-frame period, and a rate of 0 are each refused
    // with -1.
    EXPECT_EQ(device.Open({44100, 3}, 441, 4410), -1);
    EXPECT_EQ(device.Open({44100, 2}, 441, 100), -1);
    EXPECT_EQ(device.Open({0, 2}, 441, 4410), -1);
    ASSERT_EQ(device.Open({44100, 2}, 441, 4410), 0);
    EXPECT_EQ(device.Open({44100, 2}, 441, 4410), -1) << "already open";
}

// "default" appears exactly once, at the front, and the list is the same on every call.
TEST(AlsaDeviceTest, DeviceNamesStartWithTheDefault)
{
    const QStringList names = AlsaAudioDevice::DeviceNames(enAudioDirection::Playback);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("default"));
    EXPECT_EQ(names.count(QStringLiteral("default")), 1);
    EXPECT_EQ(AlsaAudioDevice::DeviceNames(enAudioDirection::Playback), names) << "the same list each time";
}

TEST(AlsaDeviceTest, TheDeviceListIsFilteredAndOrdered)
{
    // However the sound system orders its hints, the n-th device keeps its number.
    const QStringList a = AlsaAudioDevice::FilterDeviceNames(
        {"null", "plughw:CARD=B,DEV=0", "default", "hw:CARD=A,DEV=0", "plughw:CARD=B,DEV=0", " ", "pulse"});
    const QStringList b =
        AlsaAudioDevice::FilterDeviceNames({"pulse", "hw:CARD=A,DEV=0", "plughw:CARD=B,DEV=0", "null"});
    const QStringList expected{"default", "hw:CARD=A,DEV=0", "plughw:CARD=B,DEV=0", "pulse"};
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);
    EXPECT_EQ(AlsaAudioDevice::FilterDeviceNames({}), QStringList{"default"});
}
} // namespace

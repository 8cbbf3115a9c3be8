// The devices without a sound card: the simulated device keeps real time and
// wakes the event loop through its timer descriptor; the manual-clock device
// moves only when the test says, and wakes the loop the same way.
#include "audio/device/AudioDeviceWatcher.h"
#include "audio/components/AudioFileComponent.h"
#include "AudioTestSupport.h"
#include "audio/device/ManualAudioDevice.h"
#include "audio/base/MultimediaError.h"
#include "audio/device/SimAudioDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <numeric>

namespace {
// At 48 kHz, 480 frames last 10 ms and 4800 frames last 100 ms.
constexpr int kRate = 48000;
constexpr int kPeriod = 480;  // 10 ms
constexpr int kBuffer = 4800; // 100 ms

// A stereo ramp whose frame n holds n (mod 32768) on both channels, so order
// and gaps show in what was played.
std::vector<int16_t> Ramp(int64_t lFirst, int32_t lFrames)
{
    std::vector<int16_t> out(size_t(lFrames) * 2);
    for (int32_t i = 0; i < lFrames; ++i)
        out[2 * size_t(i)] = out[2 * size_t(i) + 1] = int16_t((lFirst + i) % 32768);
    return out;
}

// Runs the event loop for lMs milliseconds. Answers how long, in all, the
// loop itself was held up beyond lSlackMs between two turns (a busy machine
// descheduling the test): time in which no device could have been served.
int64_t RunLoopFor(int lMs, int64_t lSlackMs = 20)
{
    QElapsedTimer timer;
    timer.start();
    int64_t lLast = 0, lStalled = 0;
    while (timer.elapsed() < lMs) {
        // A wait of at most 5 ms per turn lets the loop end close to lMs even when no event comes.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const int64_t lNow = timer.elapsed();
        // Only the part of a gap beyond the slack counts: turns at 0 and 37 ms with a 20 ms slack
        // add 17 ms.
        lStalled += std::max<int64_t>(0, lNow - lLast - lSlackMs);
        lLast = lNow;
    }
    return lStalled;
}

TEST(SimDeviceTest, PlaysAtTheSampleRateAndNoFaster)
{
    SimAudioDevice device(enAudioDirection::Playback);
    ASSERT_EQ(device.Open({kRate, 2}, kPeriod, kBuffer), 0);
    int32_t written = 0;
    // The buffer is filled completely before the start, so the amount played later can be read
    // from the fall in Delay.
    ASSERT_EQ(device.Write(Ramp(0, kBuffer).data(), kBuffer, &written), 0);
    EXPECT_EQ(written, kBuffer);
    RunLoopFor(30);
    int32_t delay = 0;
    ASSERT_EQ(device.Delay(&delay), 0);
    // Before Start the delay stays at the full amount written, however long the loop runs.
    EXPECT_EQ(delay, kBuffer) << "nothing plays before the start";

    // The outer timer starts before Start and the inner one after, and Delay is read between them,
    // so the frames played must lie between the two elapsed times.
    QElapsedTimer outer;
    outer.start();
    ASSERT_EQ(device.Start(), 0);
    QElapsedTimer inner;
    inner.start();
    RunLoopFor(50);
    const double innerSeconds = double(inner.nsecsElapsed()) / 1e9;
    ASSERT_EQ(device.Delay(&delay), 0);
    const double outerSeconds = double(outer.nsecsElapsed()) / 1e9;
    const int played = kBuffer - delay;
    // (All of it when the machine held the test up past the buffer's end.)
    EXPECT_GE(played, std::min(int(innerSeconds * kRate) - 1, kBuffer));
    EXPECT_LE(played, int(outerSeconds * kRate) + 1);

    // Past the end of what was written it plays nothing more, and counts the gap.
    RunLoopFor(80);
    ASSERT_EQ(device.Delay(&delay), 0);
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(device.PlayedFrames(), kBuffer);
    EXPECT_GT(device.UnderrunFrames(), 0);
    // The recording equals the ramp exactly: nothing was skipped, repeated or reordered.
    EXPECT_EQ(device.PlayedSamples(), Ramp(0, kBuffer));
}

TEST(SimDeviceTest, TimerWakesKeepItFedInOrder)
{
    SimAudioDevice device(enAudioDirection::Playback);
    ASSERT_EQ(device.Open({kRate, 2}, kPeriod, kBuffer), 0);
    int64_t next = 0;
    // Each wake tops up exactly the room Available reports, continuing the ramp from the frame
    // after the last one written.
    auto fill = [&] {
        int32_t room = 0;
        ASSERT_EQ(device.Available(&room), 0);
        int32_t written = 0;
        ASSERT_EQ(device.Write(Ramp(next, room).data(), room, &written), 0);
        // Advances by what Write accepted, not by what was asked, so the ramp never skips frames.
        next += written;
    };
    // The watcher calls fill whenever the device reports itself ready, but only after Attach and
    // while SetPending is true.
    AudioDeviceWatcher watcher(&device, fill);
    watcher.Attach();
    // One fill before Start primes the full buffer, so playback begins with 100 ms of margin.
    fill();
    watcher.SetPending(true);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(device.Start(), 0);
    const int64_t stalledMs = RunLoopFor(300);
    watcher.SetPending(false);
    device.Pause();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    // A wake each period keeps a 100 ms buffer from running dry; only a stall
    // of the whole machine could empty it, by no more than the stall.
    EXPECT_LE(device.UnderrunFrames(), kBuffer / 2 + stalledMs * kRate / 1000) << "stalled " << stalledMs << " ms";
    // The clock moved by the time that passed: played or, in a stall, missed.
    EXPECT_NEAR(double(device.PlayedFrames() + device.UnderrunFrames()), seconds * kRate, 0.02 * kRate);
    // At one wake per 10 ms, 300 ms gives at least 10 wakes; each 10 ms of stall excuses one
    // missing wake.
    EXPECT_GE(watcher.ReadyCount() + stalledMs / 10, 10);
    EXPECT_LE(watcher.ReadyCount(), 40) << "about one wake per 10 ms period";
    // Everything played continues the ramp from frame 0, so the wakes fed the device in order.
    EXPECT_EQ(device.PlayedSamples(), Ramp(0, int32_t(device.PlayedFrames())));
}

TEST(SimDeviceTest, PauseStopsTheClockAndDropEmpties)
{
    SimAudioDevice device(enAudioDirection::Playback);
    ASSERT_EQ(device.Open({kRate, 2}, kPeriod, kBuffer), 0);
    int32_t written = 0;
    device.Write(Ramp(0, kBuffer).data(), kBuffer, &written);
    device.Start();
    RunLoopFor(20);
    device.Pause();
    int32_t paused = 0, later = 0;
    device.Delay(&paused);
    RunLoopFor(40);
    device.Delay(&later);
    // The delay is unchanged 40 ms after Pause, so no frames were consumed while paused.
    EXPECT_EQ(paused, later);
    EXPECT_LT(paused, kBuffer);
    // Drop discards the held frames, leaving a delay of zero and the device stopped.
    EXPECT_EQ(device.Drop(), 0);
    device.Delay(&later);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(device.Running());
}

TEST(SimDeviceTest, RecordsWhatItPlayedToAFile)
{
    const QString file = audiotest::TestFolder(QStringLiteral("sim")) + QStringLiteral("/played.wav");
    {
        SimAudioDevice device(enAudioDirection::Playback, file);
        ASSERT_EQ(device.Open({kRate, 2}, kPeriod, kBuffer), 0);
        int32_t written = 0;
        // 960 frames last 20 ms, so the 40 ms run plays all of them.
        device.Write(Ramp(0, 960).data(), 960, &written);
        device.Start();
        RunLoopFor(40);
        device.Close();
    }
    AudioFileComponent reader;
    ASSERT_TRUE(reader.OpenFile(file));
    // The reader asks for 2000 frames but gets only the 960 that were played.
    EXPECT_EQ(reader.ReadFrames(2000), Ramp(0, 960));
}

TEST(SimDeviceTest, CaptureFeedsTheFileAtItsPaceThenSilence)
{
    const QString file = audiotest::TestFolder(QStringLiteral("sim")) + QStringLiteral("/source.wav");
    // Starting the ramp at 1 makes every source sample non-zero, which sets it apart from the
    // silence that follows it.
    const std::vector<int16_t> source = Ramp(1, 800); // stereo, 50 ms at 16 kHz
    AudioFileComponent writer;
    writer.SetFormat(16000, 2);
    ASSERT_TRUE(writer.CreateFile(file, awfWave));
    ASSERT_TRUE(writer.WriteSamples(source));
    writer.CloseFile();

    SimAudioDevice device(enAudioDirection::Capture);
    device.SetCaptureFile(file);
    // A period of 160 frames is 10 ms at 16 kHz; the buffer of 3200 frames is 200 ms.
    ASSERT_EQ(device.Open({16000, 2}, 160, 3200), 0);
    std::vector<int16_t> captured;
    AudioDeviceWatcher watcher(&device, [&] {
        // The part has room for a full buffer of stereo samples, but only the 2 x read samples
        // actually filled are kept.
        std::vector<int16_t> part(3200 * 2);
        int32_t read = 0;
        ASSERT_EQ(device.Read(part.data(), 3200, &read), 0);
        captured.insert(captured.end(), part.begin(), part.begin() + 2 * read);
    });
    watcher.Attach();
    watcher.SetPending(true);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(device.Start(), 0);
    RunLoopFor(120);
    // Never more than the time that passed (all reads are done by now).
    const double capturedBound = double(clock.nsecsElapsed()) / 1e9 * 16000 + 1;
    // 120 ms at 16 kHz is 1920 frames; 1000 frames leaves room for a slow start.
    ASSERT_GE(captured.size(), 2 * 1000u) << "about 1900 frames in 120 ms";
    EXPECT_LE(double(captured.size()) / 2, capturedBound);
    // The first 1600 samples captured are the file itself; everything after them must be silence.
    EXPECT_TRUE(std::equal(source.begin(), source.end(), captured.begin()));
    EXPECT_TRUE(
        std::all_of(captured.begin() + ptrdiff_t(source.size()), captured.end(), [](int16_t s) { return s == 0; }));
    // The watcher keeps reading, so the 200 ms buffer never overflows.
    EXPECT_EQ(device.OverrunFrames(), 0);
}

TEST(SimDeviceTest, MissingCaptureFileIsAPositiveCode)
{
    SimAudioDevice device(enAudioDirection::Capture);
    device.SetCaptureFile(audiotest::TestFolder(QStringLiteral("sim")) + QStringLiteral("/none.wav"));
    // A capture file that cannot be opened makes Open return mmioCannotOpen, and the device stays
    // closed.
    EXPECT_EQ(device.Open({16000, 1}, 160, 1600), mmioCannotOpen);
    EXPECT_FALSE(device.IsOpen());
}

TEST(ManualDeviceTest, MovesOnlyWhenAdvancedWhileRunning)
{
    ManualAudioDevice device(enAudioDirection::Playback);
    ASSERT_EQ(device.Open({44100, 2}, 100, 400), 0);
    int32_t written = 0, room = 0, delay = 0;
    ASSERT_EQ(device.Write(Ramp(0, 500).data(), 500, &written), 0);
    EXPECT_EQ(written, 400) << "the device holds its buffer and no more";
    // Not yet started, so advancing the clock consumes nothing.
    device.Advance(150);
    device.Delay(&delay);
    EXPECT_EQ(delay, 400) << "paused: the clock does not move it";
    device.Start();
    device.Advance(150);
    device.Delay(&delay);
    device.Available(&room);
    // Once started, 150 frames are played: 400 - 150 = 250 remain and 150 frames of room open up.
    EXPECT_EQ(delay, 250);
    EXPECT_EQ(room, 150);
    // Only 250 frames are left, so advancing 300 plays them and counts the last 50 as underrun.
    device.Advance(300);
    EXPECT_EQ(device.PlayedFrames(), 400);
    EXPECT_EQ(device.UnderrunFrames(), 50);
    EXPECT_EQ(device.PlayedSamples(), Ramp(0, 400));
}

TEST(ManualDeviceTest, GainIsAppliedAsFramesAreWritten)
{
    ManualAudioDevice device(enAudioDirection::Playback);
    ASSERT_EQ(device.Open({8000, 1}, 10, 40), 0);
    int32_t written = 0;
    const std::vector<int16_t> loud(20, 10000);
    ASSERT_EQ(device.Write(loud.data(), 20, &written), 0);
    device.SetGain(0.25f);
    ASSERT_EQ(device.Write(loud.data(), 20, &written), 0);
    // The gain is clamped to 1.0, and the 40 frames already held keep the gain that applied when
    // they were written.
    device.SetGain(7.0f); // limited to full gain
    EXPECT_EQ(device.Gain(), 1.0f);
    device.Start();
    device.Advance(40);
    std::vector<int16_t> expected(20, 10000);
    expected.insert(expected.end(), 20, 2500);
    EXPECT_EQ(device.PlayedSamples(), expected) << "frames already held keep the gain they were written with";
}

TEST(ManualDeviceTest, UnderrunsAndOverrunsAreCountedOncePerGap)
{
    ManualAudioDevice playback(enAudioDirection::Playback);
    ASSERT_EQ(playback.Open({8000, 1}, 10, 40), 0);
    const std::vector<int16_t> frames(10, 1);
    int32_t written = 0;
    playback.Start();
    playback.Write(frames.data(), 10, &written);
    // Ten frames play and five run dry; the second advance adds 15 dry frames to the same gap.
    playback.Advance(15); // runs dry
    playback.Advance(15); // still dry: the same gap
    EXPECT_EQ(playback.UnderrunCount(), 1);
    playback.Write(frames.data(), 10, &written);
    playback.Advance(5);
    EXPECT_EQ(playback.UnderrunCount(), 1);
    // The five remaining frames play and five more are missing; this begins a new gap, so the
    // count becomes 2 and the frames total 5 + 15 + 5.
    playback.Advance(10);
    EXPECT_EQ(playback.UnderrunCount(), 2);
    EXPECT_EQ(playback.UnderrunFrames(), 5 + 15 + 5);
    int32_t delay = -1;
    playback.Delay(&delay);
    EXPECT_EQ(delay, 0) << "everything written has been heard";

    ManualAudioDevice capture(enAudioDirection::Capture);
    ASSERT_EQ(capture.Open({8000, 1}, 10, 40), 0);
    capture.Start();
    // Fifty frames arrive into a 40-frame buffer with no reads, counting one overrun.
    capture.Advance(50);
    EXPECT_EQ(capture.OverrunCount(), 1);
    // Opening an already open device fails with -1; the count resets only after a Close and a
    // fresh Open.
    ASSERT_EQ(capture.Open({8000, 1}, 10, 40), -1);
    capture.Close();
    ASSERT_EQ(capture.Open({8000, 1}, 10, 40), 0);
    EXPECT_EQ(capture.OverrunCount(), 0) << "counted per opening";
}

TEST(ManualDeviceTest, ReadinessFollowsTheWakeThresholdThroughTheLoop)
{
    ManualAudioDevice device(enAudioDirection::Playback);
    ASSERT_EQ(device.Open({44100, 2}, 100, 400), 0);
    int wakes = 0;
    AudioDeviceWatcher watcher(&device, [&] { ++wakes; });
    watcher.Attach();
    watcher.SetPending(true);
    int32_t written = 0;
    device.Write(Ramp(0, 400).data(), 400, &written);
    device.Start();
    ASSERT_EQ(device.SetWakeThreshold(200), 0);

    struct Step
    {
        int64_t advance;
        int wakesAfter;
    };
    // Room starts at 0 in the full buffer and reaches 50, 150, 210 and 220: there is a wake at
    // 210, since it is at least the 200 threshold, and another at 220 while it stays ready.
    const Step steps[] = {{50, 0}, {100, 0}, {60, 1}, {10, 2}};
    for (const Step& s : steps) {
        device.Advance(s.advance);
        // Two turns of the loop are needed before the readiness notice reaches the callback.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(wakes, s.wakesAfter) << "after advancing " << s.advance;
    }
    watcher.SetPending(false);
    device.Advance(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(wakes, 2) << "no wakes while nothing is pending";
}

TEST(ManualDeviceTest, AFailedReadinessCheckStopsTheWatchUntilSetAgain)
{
    ManualAudioDevice device(enAudioDirection::Playback);
    ASSERT_EQ(device.Open({44100, 2}, 100, 400), 0);
    int wakes = 0;
    std::vector<int32_t> errors;
    AudioDeviceWatcher watcher(
        &device, [&] { ++wakes; }, [&](int32_t code) { errors.push_back(code); });
    watcher.Attach();
    watcher.SetPending(true);
    // FailNext makes the next readiness check fail; the error callback receives the code and the
    // watcher stops pending.
    device.FailNext(mmeError);
    device.Advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, std::vector<int32_t>{mmeError});
    EXPECT_FALSE(watcher.Pending());
    device.Advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(wakes, 0);
    watcher.SetPending(true);
    device.Advance(1);
    QCoreApplication::processEvents();
    // Nothing was written, so the device has room and is ready as soon as watching resumes.
    EXPECT_EQ(wakes, 1) << "the empty device has room: ready";
}

TEST(ManualDeviceTest, CaptureAndInjectedFailures)
{
    ManualAudioDevice device(enAudioDirection::Capture);
    device.SetCaptureSamples({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(device.Open({8000, 1}, 2, 4), 0);
    device.Start();
    // Eight frames arrive into a 4-frame buffer: the six samples and then two frames of silence.
    // Only the latest four, 5 6 0 0, are kept, and 4 frames are counted as overrun.
    device.Advance(8);
    std::vector<int16_t> got(8);
    int32_t read = 0;
    ASSERT_EQ(device.Read(got.data(), 8, &read), 0);
    EXPECT_EQ(read, 4);
    EXPECT_EQ(std::vector<int16_t>(got.begin(), got.begin() + 4), (std::vector<int16_t>{5, 6, 0, 0}));
    EXPECT_EQ(device.OverrunFrames(), 4);

    device.FailNext(mmeHandleBusy);
    // An injected failure affects only the next call; the Read after it succeeds.
    EXPECT_EQ(device.Read(got.data(), 1, &read), mmeHandleBusy);
    EXPECT_EQ(device.Read(got.data(), 1, &read), 0);
    device.Close();
    device.FailNext(mmeAllocated);
    EXPECT_EQ(device.Open({8000, 1}, 2, 4), mmeAllocated);
    EXPECT_FALSE(device.IsOpen());
    // After the failed Open the device is closed, so Start fails with -1.
    EXPECT_EQ(device.Start(), -1);
}
} // namespace

/*
 * Runs a queued device in real time. Sync turns the monotonic time since the last read into whole
 * frames, carrying the fraction, and advances the queue by them. A timerfd armed at one period per
 * tick while running gives the watcher its wakes. Closing brings the clock up to date, closes the
 * timer and, for playback with a file name, writes everything played to a WAVE file.
 */
#include "audio/device/SimAudioDevice.h"

#include "audio/components/AudioFileComponent.h"

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {
int64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds, so frame counts keep sub-millisecond precision.
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

SimAudioDevice::SimAudioDevice(enAudioDirection direction, const QString& strPlayedFile)
    : QueuedAudioDevice(direction), m_strPlayedFile(strPlayedFile)
{ }

SimAudioDevice::~SimAudioDevice()
{
    Close();
}

void SimAudioDevice::Opened()
{
    m_lTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    m_dCarryFrames = 0;
    m_lLastNs = MonotonicNs();
}

void SimAudioDevice::Closing()
{
    // Sync first, so frames due up to the close are played before the file is written.
    Sync();
    if (m_lTimerFd >= 0)
        ::close(m_lTimerFd);
    m_lTimerFd = -1;
    // A file that cannot be created is skipped without an error.
    if (!m_strPlayedFile.isEmpty() && Direction() == enAudioDirection::Playback) {
        AudioFileComponent writer;
        writer.SetFormat(Format().SampleRate, Format().Channels);
        if (writer.CreateFile(m_strPlayedFile, awfWave)) {
            writer.WriteSamples(PlayedSamples());
            writer.CloseFile();
        }
    }
}

void SimAudioDevice::ArmTimer(bool bArm)
{
    if (m_lTimerFd < 0)
        return;
    itimerspec timing{};
    if (bArm) {
        // 1024 frames at 48000 Hz give 21333333 ns a tick. An all-zero timing disarms the timer
        // when bArm is false.
        const int64_t periodNs = int64_t(PeriodFrames()) * 1000000000 / Format().SampleRate;
        timing.it_interval.tv_sec = time_t(periodNs / 1000000000);
        timing.it_interval.tv_nsec = long(periodNs % 1000000000);
        timing.it_value = timing.it_interval;
    }
    timerfd_settime(m_lTimerFd, 0, &timing, nullptr);
}

void SimAudioDevice::RunningChanged(bool bRunning)
{
    // The clock counts only while running; the time before a start is not played.
    m_lLastNs = MonotonicNs();
    m_dCarryFrames = 0;
    ArmTimer(bRunning);
}

void SimAudioDevice::Sync()
{
    const int64_t now = MonotonicNs();
    if (Running()) {
        // At 48000 Hz, 1.5 ms gives 72 frames. 10 µs gives 0.48 frames, which moves nothing now
        // and is carried into the next read.
        const double frames = double(now - m_lLastNs) * Format().SampleRate / 1e9 + m_dCarryFrames;
        const int64_t whole = int64_t(frames);
        m_dCarryFrames = frames - double(whole);
        m_lLastNs = now;
        Advance(whole);
    } else {
        m_lLastNs = now;
    }
}

std::vector<pollfd> SimAudioDevice::PollDescriptors() const
{
    if (m_lTimerFd < 0)
        return {};
    return {pollfd{m_lTimerFd, POLLIN, 0}};
}

int32_t SimAudioDevice::HandleReadiness(bool* pbReady)
{
    if (pbReady)
        *pbReady = false;
    if (!IsOpen())
        return -1;
    uint64_t ticks = 0;
    // Reading clears the timer's expiry count, so the descriptor stops being readable until the
    // next tick.
    while (::read(m_lTimerFd, &ticks, sizeof ticks) < 0 && errno == EINTR) { }
    if (pbReady)
        *pbReady = ReadyNow();
    return 0;
}

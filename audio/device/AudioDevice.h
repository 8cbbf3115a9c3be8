// One sound device, as the play and record engines use it: opened with a
// format, fed or drained in frames, started, paused and dropped, and watched
// for readiness through poll descriptors on the engine's event loop (see
// AudioDeviceWatcher). Implementations: AlsaAudioDevice (the sound system),
// SimAudioDevice (paced by a timer, for runs without a sound card) and
// ManualAudioDevice (a clock the test moves).
//
// Frames are signed 16-bit samples interleaved by channel (left first).
// Every member answers 0 for success, -1 when the call is refused (wrong
// state or arguments) and a positive enMultimediaError code for a device
// failure; never a negative code of the sound system. No member blocks and
// none throws. A device belongs to the thread that opened it.
#pragma once

#include <QString>
#include <cstdint>
#include <poll.h>
#include <vector>

enum class enAudioDirection
{
    Playback,
    Capture,
};

struct AudioDeviceFormat
{
    int32_t SampleRate = 44100; // Hz
    int32_t Channels = 2;       // 1 or 2
};

class AudioDevice
{
public:
    virtual ~AudioDevice();

    virtual enAudioDirection Direction() const = 0;
    virtual QString Name() const = 0;

    // Opens the device paused and empty. lPeriodFrames: the granularity the
    // engine works in (one engine buffer); lBufferFrames: what the device
    // holds in all (the engine's ring), at least one period. The device may
    // round both; PeriodFrames and BufferFrames tell what it chose.
    virtual int32_t Open(const AudioDeviceFormat& format, int32_t lPeriodFrames, int32_t lBufferFrames) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual AudioDeviceFormat Format() const = 0;
    virtual int32_t PeriodFrames() const = 0;
    virtual int32_t BufferFrames() const = 0;

    // Playback: takes up to lFrames frames; *plWritten tells how many.
    virtual int32_t Write(const int16_t* pSamples, int32_t lFrames, int32_t* plWritten) = 0;
    // Capture: gives up to lFrames frames; *plRead tells how many.
    virtual int32_t Read(int16_t* pSamples, int32_t lFrames, int32_t* plRead) = 0;
    // Frames that can be written (playback) or read (capture) now.
    virtual int32_t Available(int32_t* plFrames) = 0;
    // Playback: frames written and not yet heard. Capture: frames captured and not yet read.
    virtual int32_t Delay(int32_t* plFrames) = 0;

    // Starts or resumes; a playback device with nothing queued starts when
    // the next frames are written.
    virtual int32_t Start() = 0;
    // Stops where it is, keeping what is queued.
    virtual int32_t Pause() = 0;
    // Discards what is queued and leaves the device paused and empty.
    virtual int32_t Drop() = 0;
    virtual bool Running() const = 0;

    // Readiness means Available() >= the wake threshold (default: one period).
    virtual int32_t SetWakeThreshold(int32_t lFrames) = 0;
    // The descriptors to watch and the events (POLLIN, POLLOUT) to watch for.
    virtual std::vector<pollfd> PollDescriptors() const = 0;
    // Called when a watched descriptor fired: takes in the device's news
    // (timer ticks, recovery from an underrun) and tells whether the device
    // is ready. *pbReady false means the wake was not for the engine.
    virtual int32_t HandleReadiness(bool* pbReady) = 0;

    // Text of the last failure, for the log.
    virtual QString LastErrorText() const = 0;

    // Gain (0..1) applied to playback samples as they are written: a change
    // is heard once the frames the device already holds have played, so the
    // engine keeps the device's own buffer short.
    void SetGain(float fGain);
    float Gain() const { return m_fGain; }

    // Underruns (playback ran dry while running) and overruns (capture lost
    // frames nobody read) met since Open. The device recovers from each and
    // goes on; frames written and not yet heard stay counted by Delay, so
    // written - Delay is what was heard.
    int64_t UnderrunCount() const { return m_lUnderruns; }
    int64_t OverrunCount() const { return m_lOverruns; }

protected:
    // The samples to hand to the device: pSamples itself at full gain, else a
    // scaled copy valid until the next call.
    const int16_t* GainApplied(const int16_t* pSamples, int32_t lFrames, int32_t lChannels);
    void NoteUnderrun() { ++m_lUnderruns; }
    void NoteOverrun() { ++m_lOverruns; }
    void ResetXrunCounts() { m_lUnderruns = m_lOverruns = 0; }

private:
    float m_fGain = 1.0f;
    int64_t m_lUnderruns = 0;
    int64_t m_lOverruns = 0;
    std::vector<int16_t> m_gainScratch;
};

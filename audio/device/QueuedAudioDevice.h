// The common part of the devices that are not sound cards: a queue of frames
// the size of the device buffer, moved along by a clock that the derived
// device supplies (a timer or the test). Playback keeps every frame it has
// played; capture takes its frames from a file or from samples given to it,
// and silence after their end.
#pragma once

#include "audio/device/AudioDevice.h"
#include <deque>
#include <vector>

class QueuedAudioDevice : public AudioDevice
{
public:
    explicit QueuedAudioDevice(enAudioDirection direction);
    ~QueuedAudioDevice() override;

    enAudioDirection Direction() const override { return m_direction; }
    int32_t Open(const AudioDeviceFormat& format, int32_t lPeriodFrames, int32_t lBufferFrames) override;
    void Close() override;
    bool IsOpen() const override { return m_bOpen; }
    AudioDeviceFormat Format() const override { return m_format; }
    int32_t PeriodFrames() const override { return m_lPeriodFrames; }
    int32_t BufferFrames() const override { return m_lBufferFrames; }
    int32_t Write(const int16_t* pSamples, int32_t lFrames, int32_t* plWritten) override;
    int32_t Read(int16_t* pSamples, int32_t lFrames, int32_t* plRead) override;
    int32_t Available(int32_t* plFrames) override;
    int32_t Delay(int32_t* plFrames) override;
    int32_t Start() override;
    int32_t Pause() override;
    int32_t Drop() override;
    bool Running() const override { return m_bRunning; }
    int32_t SetWakeThreshold(int32_t lFrames) override;
    QString LastErrorText() const override { return m_strLastError; }

    // Capture source: samples in the opened format (used from the start of
    // each opening), or a file read in the opened format at Open.
    void SetCaptureSamples(std::vector<int16_t> arySamples);
    void SetCaptureFile(const QString& strFileName);

    // Everything played since the device was made, in order (playback).
    const std::vector<int16_t>& PlayedSamples() const { return m_played; }
    int64_t PlayedFrames() const;
    // Frames the clock moved while the device was running with nothing queued
    // (playback), or captured frames lost because nobody read them (capture).
    int64_t UnderrunFrames() const { return m_lUnderrun; }
    int64_t OverrunFrames() const { return m_lOverrun; }

    // Test hook: the next Open, Write, Read, Start, Pause or Drop (or, on the
    // manual device, readiness check) answers lCode and does nothing.
    void FailNext(int32_t lCode) { m_lFailNext = lCode; }

protected:
    // Moves the device along by lFrames frames of time (only while running).
    void Advance(int64_t lFrames);
    // Brings the clock up to date before any answer; the timer device reads
    // its clock here.
    virtual void Sync() { }
    // Called after Open and before Close, Start and Pause take effect.
    virtual void Opened() { }
    virtual void Closing() { }
    virtual void RunningChanged(bool bRunning) { }
    bool ReadyNow();
    bool TakeFailure(int32_t* plCode);
    int32_t m_lWakeFrames = 0;

private:
    // The start of every call that acts on the open device: -1 when it is
    // closed, the failure a test asked for, else 0 with the clock up to date.
    int32_t BeginCall();
    // Changes the running state, telling RunningChanged only of a change.
    void SetRunning(bool bRunning);
    void NextCaptureFrames(size_t lFrames, std::vector<int16_t>& aryOut);

    enAudioDirection m_direction;
    bool m_bOpen = false;
    bool m_bRunning = false;
    AudioDeviceFormat m_format;
    int32_t m_lPeriodFrames = 0;
    int32_t m_lBufferFrames = 0;
    std::deque<int16_t> m_queue; // samples queued (playback) or captured (capture)
    std::vector<int16_t> m_played;
    std::vector<int16_t> m_captureSource;
    size_t m_lCapturePosition = 0;
    QString m_strCaptureFile;
    bool m_bCaptureFromFile = false;
    bool m_bDry = false; // the last move ran out of queued frames (one underrun until written again)
    int64_t m_lUnderrun = 0;
    int64_t m_lOverrun = 0;
    int32_t m_lFailNext = 0;
    QString m_strLastError;
};

// A device of the sound system (ALSA): "default", "null", "hw:0,0", "plughw:1"
// and the other PCM names. Opened non-blocking, interleaved signed 16-bit at
// the exact rate asked for; started by hand (never by filling); the device
// buffer sized to the engine's ring, readiness when a whole period is free
// (playback) or filled (capture). An underrun or overrun is counted and
// recovered from inside the call that meets it; the device then starts again
// with the next frames written. The engine asks for a short buffer (tens of
// milliseconds) and keeps its ring itself.
#pragma once

#include "audio/device/AudioDevice.h"
#include <QStringList>

class AlsaAudioDevice : public AudioDevice
{
public:
    AlsaAudioDevice(const QString& strName, enAudioDirection direction);
    ~AlsaAudioDevice() override;

    // The PCM names the sound system offers for the direction: "default"
    // first, then the others sorted, without "null" and without repeats, so
    // the n-th device keeps its number while the set of devices stays.
    static QStringList DeviceNames(enAudioDirection direction);
    // The filtering and order of DeviceNames over raw names.
    static QStringList FilterDeviceNames(const QStringList& raw);

    enAudioDirection Direction() const override { return m_direction; }
    QString Name() const override { return m_strName; }
    int32_t Open(const AudioDeviceFormat& format, int32_t lPeriodFrames, int32_t lBufferFrames) override;
    void Close() override;
    bool IsOpen() const override { return m_pPcm != nullptr; }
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
    std::vector<pollfd> PollDescriptors() const override;
    int32_t HandleReadiness(bool* pbReady) override;
    QString LastErrorText() const override { return m_strLastError; }

private:
    int32_t Failure(int lAlsaError, const char* szWhat);
    bool Recover(int lAlsaError);

    QString m_strName;
    enAudioDirection m_direction;
    void* m_pPcm = nullptr; // the sound system's handle
    AudioDeviceFormat m_format;
    int32_t m_lPeriodFrames = 0;
    int32_t m_lBufferFrames = 0;
    int32_t m_lWakeFrames = 0;
    bool m_bRunning = false; // the owner wants it running
    bool m_bCanPause = false;
    QString m_strLastError;
};

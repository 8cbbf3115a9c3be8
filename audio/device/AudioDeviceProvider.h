// Where a play engine gets its output device from: the list of device names
// (number 0 the system's default, n >= 1 the n-th device of the list) and a
// new, closed device for a number. The sound system's devices are the
// default; a host may choose the simulated device (no sound card needed) and
// tests a manual-clock device. The provider in use is process-wide and is
// chosen before engines open their devices.
#pragma once

#include "audio/device/AudioDevice.h"
#include <QStringList>
#include <memory>
#include <vector>

class AudioDeviceProvider
{
public:
    virtual ~AudioDeviceProvider();

    // Index 0 names the default device; the list stays in the same order
    // while the set of devices stays.
    virtual QStringList PlaybackDeviceNames() = 0;
    // A closed playback device for number lNumber (0 = default); nullptr when
    // the number names no device.
    virtual std::unique_ptr<AudioDevice> CreatePlayback(int32_t lNumber) = 0;
    // The same for capture (the record engine's input devices).
    virtual QStringList CaptureDeviceNames() = 0;
    virtual std::unique_ptr<AudioDevice> CreateCapture(int32_t lNumber) = 0;

    // The provider in use (the sound system's until another is set).
    static AudioDeviceProvider& Current();
    // nullptr goes back to the sound system's devices.
    static void SetCurrent(std::shared_ptr<AudioDeviceProvider> pProvider);
};

// The sound system's (ALSA) playback devices.
class AlsaDeviceProvider : public AudioDeviceProvider
{
public:
    QStringList PlaybackDeviceNames() override;
    std::unique_ptr<AudioDevice> CreatePlayback(int32_t lNumber) override;
    QStringList CaptureDeviceNames() override;
    std::unique_ptr<AudioDevice> CreateCapture(int32_t lNumber) override;
};

// One simulated device each way, in real time; what it played is written to
// strPlayedFile (a WAVE file) when the device closes, when one is named; what
// it captures is read from strCaptureFile (any type the file reader knows,
// converted to the opened format), then silence.
class SimDeviceProvider : public AudioDeviceProvider
{
public:
    explicit SimDeviceProvider(const QString& strPlayedFile = QString(), const QString& strCaptureFile = QString())
        : m_strPlayedFile(strPlayedFile), m_strCaptureFile(strCaptureFile)
    { }
    QStringList PlaybackDeviceNames() override;
    std::unique_ptr<AudioDevice> CreatePlayback(int32_t lNumber) override;
    QStringList CaptureDeviceNames() override;
    std::unique_ptr<AudioDevice> CreateCapture(int32_t lNumber) override;
    void SetCaptureFile(const QString& strCaptureFile) { m_strCaptureFile = strCaptureFile; }

private:
    QString m_strPlayedFile;
    QString m_strCaptureFile;
};

class ManualAudioDevice;

// Manual-clock devices for tests: LastDevice is the device made last (owned
// by the engine that asked for it; valid while that engine keeps it open).
class ManualDeviceProvider : public AudioDeviceProvider
{
public:
    explicit ManualDeviceProvider(int32_t lDeviceCount = 2) : m_lDeviceCount(lDeviceCount) { }
    QStringList PlaybackDeviceNames() override;
    std::unique_ptr<AudioDevice> CreatePlayback(int32_t lNumber) override;
    // Capture devices take their frames from SetCaptureSamples (in the
    // opened format, from the start of each opening), then silence.
    QStringList CaptureDeviceNames() override;
    std::unique_ptr<AudioDevice> CreateCapture(int32_t lNumber) override;
    void SetCaptureSamples(std::vector<int16_t> arySamples) { m_captureSamples = std::move(arySamples); }
    ManualAudioDevice* LastDevice() const { return m_pLast; }
    int32_t CreatedCount() const { return m_lCreated; }

private:
    int32_t m_lDeviceCount;
    std::vector<int16_t> m_captureSamples;
    ManualAudioDevice* m_pLast = nullptr;
    int32_t m_lCreated = 0;
};

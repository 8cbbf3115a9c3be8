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
};

// One simulated device, played in real time; what it played is written to
// strPlayedFile (a WAVE file) when the device closes, when one is named.
class SimDeviceProvider : public AudioDeviceProvider
{
public:
    explicit SimDeviceProvider(const QString& strPlayedFile = QString()) : m_strPlayedFile(strPlayedFile) { }
    QStringList PlaybackDeviceNames() override;
    std::unique_ptr<AudioDevice> CreatePlayback(int32_t lNumber) override;

private:
    QString m_strPlayedFile;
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
    ManualAudioDevice* LastDevice() const { return m_pLast; }
    int32_t CreatedCount() const { return m_lCreated; }

private:
    int32_t m_lDeviceCount;
    ManualAudioDevice* m_pLast = nullptr;
    int32_t m_lCreated = 0;
};

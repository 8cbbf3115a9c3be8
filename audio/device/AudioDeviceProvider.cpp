/*
 * Supplies the engines with audio devices through one process-wide provider kept in a
 * function-local slot. The slot is filled lazily with the ALSA provider, and SetCurrent can swap
 * in the simulated or manual provider before engines open devices. Each provider lists device
 * names and makes a new, closed device for an index into that list. Every Create call returns
 * nullptr for an index outside the names that the matching names call reports. The manual provider
 * also keeps a non-owning pointer to the last device it made and counts how many it made, so tests
 * can drive that device.
 */
#include "audio/device/AudioDeviceProvider.h"

#include "audio/device/AlsaAudioDevice.h"
#include "audio/device/ManualAudioDevice.h"
#include "audio/device/SimAudioDevice.h"

namespace {
// A function-local static, so the slot exists on first use, whatever the order in which other
// statics are initialised.
std::shared_ptr<AudioDeviceProvider>& Slot()
{
    static std::shared_ptr<AudioDeviceProvider> provider;
    return provider;
}
} // namespace

AudioDeviceProvider::~AudioDeviceProvider() = default;

AudioDeviceProvider& AudioDeviceProvider::Current()
{
    std::shared_ptr<AudioDeviceProvider>& slot = Slot();
    // An empty slot, at the first call or after SetCurrent(nullptr), gets a fresh ALSA provider.
    if (!slot)
        slot = std::make_shared<AlsaDeviceProvider>();
    // The reference lives only while the slot or some other shared_ptr holds the provider; a later
    // SetCurrent may release it.
    return *slot;
}

void AudioDeviceProvider::SetCurrent(std::shared_ptr<AudioDeviceProvider> pProvider)
{
    Slot() = std::move(pProvider);
}

QStringList AlsaDeviceProvider::PlaybackDeviceNames()
{
    return AlsaAudioDevice::DeviceNames(enAudioDirection::Playback);
}

std::unique_ptr<AudioDevice> AlsaDeviceProvider::CreatePlayback(int32_t lNumber)
{
    // The list is read anew on each call, so the number indexes the devices present now. With
    // three names, 0 to 2 make a device and 3 gives nullptr.
    const QStringList names = PlaybackDeviceNames();
    if (lNumber < 0 || lNumber >= names.size())
        return nullptr;
    return std::make_unique<AlsaAudioDevice>(names.at(lNumber), enAudioDirection::Playback);
}

QStringList AlsaDeviceProvider::CaptureDeviceNames()
{
    return AlsaAudioDevice::DeviceNames(enAudioDirection::Capture);
}

std::unique_ptr<AudioDevice> AlsaDeviceProvider::CreateCapture(int32_t lNumber)
{
    const QStringList names = CaptureDeviceNames();
    if (lNumber < 0 || lNumber >= names.size())
        return nullptr;
    return std::make_unique<AlsaAudioDevice>(names.at(lNumber), enAudioDirection::Capture);
}

QStringList SimDeviceProvider::PlaybackDeviceNames()
{
    return {QStringLiteral("simulated")};
}

std::unique_ptr<AudioDevice> SimDeviceProvider::CreatePlayback(int32_t lNumber)
{
    // The simulated provider lists a single name, so 0 is its only valid number.
    if (lNumber != 0)
        return nullptr;
    return std::make_unique<SimAudioDevice>(enAudioDirection::Playback, m_strPlayedFile);
}

QStringList SimDeviceProvider::CaptureDeviceNames()
{
    return {QStringLiteral("simulated")};
}

std::unique_ptr<AudioDevice> SimDeviceProvider::CreateCapture(int32_t lNumber)
{
    if (lNumber != 0)
        return nullptr;
    // An empty capture file name leaves the device taking its frames from samples, and with none
    // given, from silence.
    auto device = std::make_unique<SimAudioDevice>(enAudioDirection::Capture);
    device->SetCaptureFile(m_strCaptureFile);
    return device;
}

QStringList ManualDeviceProvider::PlaybackDeviceNames()
{
    // With a count of 2 the list is "manual", "manual 1", "manual 2": three names, numbered 0 to
    // 2.
    QStringList names{QStringLiteral("manual")};
    for (int32_t i = 1; i <= m_lDeviceCount; ++i)
        names << QStringLiteral("manual %1").arg(i);
    return names;
}

std::unique_ptr<AudioDevice> ManualDeviceProvider::CreatePlayback(int32_t lNumber)
{
    // Because of the extra default entry, m_lDeviceCount itself is still a valid number.
    if (lNumber < 0 || lNumber > m_lDeviceCount)
        return nullptr;
    auto device = std::make_unique<ManualAudioDevice>(enAudioDirection::Playback);
    // Not owned; it dangles once the caller destroys the device.
    m_pLast = device.get();
    ++m_lCreated;
    return device;
}

QStringList ManualDeviceProvider::CaptureDeviceNames()
{
    return PlaybackDeviceNames();
}

std::unique_ptr<AudioDevice> ManualDeviceProvider::CreateCapture(int32_t lNumber)
{
    if (lNumber < 0 || lNumber > m_lDeviceCount)
        return nullptr;
    auto device = std::make_unique<ManualAudioDevice>(enAudioDirection::Capture);
    // The samples are passed by value, so each device gets its own copy. A later SetCaptureSamples
    // on the provider does not change devices already made.
    device->SetCaptureSamples(m_captureSamples);
    m_pLast = device.get();
    ++m_lCreated;
    return device;
}

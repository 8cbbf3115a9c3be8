// What the play engine and player tests share: a manual-clock device
// provider in place for the test, and running the event loop until the
// device's wakes and the engine's notices have been handled.
#pragma once

#include "audio/device/AudioDeviceProvider.h"
#include "audio/device/ManualAudioDevice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <memory>

namespace playtest {

// Handles what is pending: readiness of the device's descriptor and the
// notices posted (and posted again) by the engine's mailbox.
inline void Settle()
{
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

// Puts a manual-clock provider in place for the life of the object.
class ManualDevices
{
public:
    explicit ManualDevices(int32_t lCount = 2) : m_pProvider(std::make_shared<ManualDeviceProvider>(lCount))
    {
        AudioDeviceProvider::SetCurrent(m_pProvider);
    }
    ~ManualDevices() { AudioDeviceProvider::SetCurrent(nullptr); }
    ManualDeviceProvider& Provider() { return *m_pProvider; }
    ManualAudioDevice* Device() { return m_pProvider->LastDevice(); }
    // Moves the clock in steps, handling the events after each.
    void Play(int64_t lFrames, int64_t lStep = 64)
    {
        while (lFrames > 0) {
            const int64_t n = std::min(lFrames, lStep);
            Device()->Advance(n);
            Settle();
            lFrames -= n;
        }
    }

private:
    std::shared_ptr<ManualDeviceProvider> m_pProvider;
};

} // namespace playtest

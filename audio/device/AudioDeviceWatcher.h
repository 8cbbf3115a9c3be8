// Watches an open device's poll descriptors with socket notifiers on the
// owning thread's event loop, and calls the handler when the device is ready.
// The notifiers are enabled only while the owner has something pending
// (SetPending(true)); otherwise a device that stays ready (room in the
// buffer, nothing to write) would wake the loop again and again.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <vector>

class AudioDevice;

class AudioDeviceWatcher : public QObject
{
    Q_OBJECT
public:
    // pDevice is not owned and must outlive Detach. fnReady runs on this
    // object's thread each time the device reports readiness; fnError when
    // the device's readiness handling fails (with the device's code); the
    // watch is then no longer pending until the owner sets it again.
    AudioDeviceWatcher(AudioDevice* pDevice, std::function<void()> fnReady, std::function<void(int32_t)> fnError = {},
                       QObject* pParent = nullptr);
    ~AudioDeviceWatcher() override;

    // Creates the notifiers for the device's current descriptors (after Open).
    void Attach();
    // Removes them (before Close).
    void Detach();
    void SetPending(bool bPending);
    bool Pending() const { return m_bPending; }
    // Wakes that found the device ready and reached the handler.
    int64_t ReadyCount() const { return m_lReadyCount; }

private:
    void Activated();

    AudioDevice* m_pDevice;
    std::function<void()> m_fnReady;
    std::function<void(int32_t)> m_fnError;
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
    bool m_bPending = false;
    int64_t m_lReadyCount = 0;
};

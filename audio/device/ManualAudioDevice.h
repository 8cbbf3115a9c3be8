// A device whose clock the test moves: nothing plays or captures until
// Advance is called. Each Advance also signals an event descriptor that is
// watched like a sound card's descriptors, so readiness reaches the engine
// through the event loop exactly as it would from a card.
#pragma once

#include "audio/device/QueuedAudioDevice.h"

class ManualAudioDevice : public QueuedAudioDevice
{
public:
    explicit ManualAudioDevice(enAudioDirection direction);
    ~ManualAudioDevice() override;

    QString Name() const override { return QStringLiteral("manual"); }
    std::vector<pollfd> PollDescriptors() const override;
    int32_t HandleReadiness(bool* pbReady) override;

    // Plays (or captures) lFrames frames if running, and wakes the watcher.
    void Advance(int64_t lFrames);

protected:
    void Opened() override;
    void Closing() override;

private:
    int m_lEventFd = -1;
};

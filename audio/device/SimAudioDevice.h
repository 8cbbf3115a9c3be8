// A device without a sound card that keeps real time: while running it plays
// (or captures) frames at its sample rate by the monotonic clock. A timer
// descriptor ticks once a period and is watched like a sound card's
// descriptors, so an engine on it runs exactly as on a card. What it played
// is kept (and written to a WAVE file at Close when one is named); capture
// takes its frames from a file, read whole into memory at Open (the device
// serves tests and trial runs, not long recordings).
#pragma once

#include "audio/device/QueuedAudioDevice.h"

class SimAudioDevice : public QueuedAudioDevice
{
public:
    explicit SimAudioDevice(enAudioDirection direction, const QString& strPlayedFile = QString());
    ~SimAudioDevice() override;

    QString Name() const override { return QStringLiteral("simulated"); }
    std::vector<pollfd> PollDescriptors() const override;
    int32_t HandleReadiness(bool* pbReady) override;

protected:
    void Sync() override;
    void Opened() override;
    void Closing() override;
    void RunningChanged(bool bRunning) override;

private:
    void ArmTimer(bool bArm);

    QString m_strPlayedFile;
    int m_lTimerFd = -1;
    int64_t m_lLastNs = 0;     // monotonic time the clock was last read
    double m_dCarryFrames = 0; // part of a frame not yet moved
};

// The simulated Digigram card behind the simulator backend: outputs, pipes
// of eight streams, registrations and a time unit. A stream plays a PCM WAVE
// file on the monotonic clock, scaled by its pipe's speed and stretch; its
// level meter reads the samples at the playing position; at the end of the
// file it posts the notice it was given. Everything runs on the thread that
// calls the backend (the end of a file is a timer of that thread's event
// loop); the state is locked only against a second thread's calls.
#pragma once

#include "audio/digigram/PlayableWave.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QTimer;
struct DigigramHostServices;

class SimDigigramBoard
{
public:
    using Clock = std::chrono::steady_clock;

    struct Stream
    {
        bool HasFile = false;
        std::string File;
        PlayableWave Wave;
        double Position = 0; // frames at Anchor
        bool Running = false;
        Clock::time_point Anchor;
        int32_t NotifyMessage = 0;
        uintptr_t NotifyWindow = 0;
        float Pan[4] = {0, -110, -110, 0}; // dB: LL, LR, RL, RR
        bool PanSet = false;
        std::shared_ptr<QTimer> EndTimer;
    };

    struct Pipe
    {
        uint32_t Handle = 0;
        int16_t Output = 0;
        int32_t ClockHz = 0;
        bool Started = false;
        float Speed = 1;
        float Stretch = 1;
        float Analog = 0;
        float Digital = 0;
        Stream Streams[8];
    };

    struct Registration
    {
        std::string Name;
        int32_t Id = 0;
        int32_t OwnerPid = 0;
    };

    static SimDigigramBoard& Instance();

    // Held by every call into the backend and by the end-of-file timers.
    std::recursive_mutex Mutex;

    void Reset();
    void Attach(const DigigramHostServices* pServices);
    const DigigramHostServices* Services() const { return m_pServices; }

    // Counts the call and answers whether it is to fail now.
    bool Fails(const char* szFunction);
    void SetFailure(const std::string& strFunction, int32_t lSkip, int32_t lCount);
    int32_t CallCount(const std::string& strFunction) const;
    // Records a failure code for TOOLGetLastError; answers 0 (the failure result).
    int32_t Fail(int16_t iCode);
    int16_t LastError() const { return m_iLastError; }

    int16_t Outputs = 8;
    int32_t FeatureWord = 7;
    bool LevelFeatures = true;
    int32_t ClockReadBack = 0;
    int32_t TimeUnit = 1;
    std::vector<Registration> Registrations;
    int32_t NextRegistrationId = 100;
    std::map<uint32_t, Pipe> Pipes;
    uint32_t NextPipe = 0x10;
    std::string LastDisplayedError;

    Pipe* FindPipe(uint32_t uPipe);
    // The streams of a mask (nullptr when the pipe or the mask is bad).
    std::vector<Stream*> StreamsOf(uint32_t uPipe, int32_t lMask);

    // Frames played now.
    double PositionNow(const Pipe& rPipe, const Stream& rStream) const;
    // File frames per second of real time.
    double FrameRate(const Pipe& rPipe, const Stream& rStream) const;
    void Start(Pipe& rPipe, Stream& rStream);
    void Halt(Pipe& rPipe, Stream& rStream); // keeps the position
    // The pipe's rate changed: re-anchors its running streams.
    void Rescale(Pipe& rPipe, float sSpeed, float sStretch);
    // Peak levels (dB, -110 for silence) at the playing position, after the
    // stream's pan levels.
    void Meter(const Pipe& rPipe, const Stream& rStream, float& sLeft, float& sRight) const;

private:
    void Schedule(uint32_t uPipe, int iSlot);
    void CheckEnd(uint32_t uPipe, int iSlot);

    struct Failure
    {
        int32_t Skip = 0;
        int32_t Count = 0;
    };
    std::map<std::string, Failure> m_failures;
    std::map<std::string, int32_t> m_counts;
    int16_t m_iLastError = 0;
    const DigigramHostServices* m_pServices = nullptr;
};

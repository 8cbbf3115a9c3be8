// The engine interface: what a player (or any host) drives a play engine
// through. The PCM engine and the engine of a card that plays files itself
// both implement it. Audio crossing it is always signed 16-bit samples,
// interleaved by channel (left first), at the engine's SampleRate and
// Channels.
//
// Results: 0 success; -1 refused by the engine; any other value is the
// device's code (enMultimediaError). No member throws. A refused property
// value keeps the old one (with a warning box while ReportErrors is on).
// Engines belong to the thread that created them and are never called from
// another thread.
//
// Use, in order: set CallBack, PlayerReference, Channels, SampleRate,
// WaveDeviceNumber, WaveBufferLengthms, NumberWaveBuffers; LoadAudioEngine
// once; InitialiseFluvane; AddArray once per free buffer (unless Flags has
// epffUsesDirectFilePlay); StartPlayback; queue more from BufferAvailable.
// To give an engine up: TerminateFluvane, set CallBack to nullptr, delete it.
#pragma once

#include "audio/base/FluvaneEnums.h"
#include "audio/base/FluvaneExport.h"
#include <QString>
#include <cstdint>
#include <vector>

class IFluvPlayCallback;

class QDFLUVANE_EXPORT _cFluvPlay3
{
public:
    virtual ~_cFluvPlay3();

    // Queues one array in a free engine buffer; the engine reports the buffer
    // through BufferAvailable(lUserData) once it has played. lUserData is the
    // owner's value, passed back unchanged. 0 queued; -1 not queued (no free
    // buffer, too long, empty); else the device's code. An engine that plays
    // files itself answers 0 and queues nothing.
    virtual int32_t AddArray(const std::vector<int16_t>& aryInteger, int32_t lUserData) = 0;
    // Last measured peak levels (-127..101; 0 for silence).
    virtual int16_t LeftLevel() const = 0;
    virtual int16_t RightLevel() const = 0;
    // The owner to call back (not owned; nullptr = no calls back). The owner
    // clears it before it goes away.
    virtual IFluvPlayCallback* CallBack() const = 0;
    virtual void SetCallBack(IFluvPlayCallback* pCallBack) = 0;
    // Drops every queued buffer (each still reported later through
    // BufferAvailable with its own value), leaves the device paused and
    // restarts the played-samples count at 0.
    virtual void Clearbuffers() = 0;
    virtual enFluvPlayEngineType EngineType() const = 0;
    virtual QString EngineName() const = 0;
    virtual int32_t Flags() const = 0; // enFluvPlayEngineFlags bits
    // Clearbuffers, then plays out a short silence so the device holds no
    // stale audio, and leaves it paused. True when done.
    virtual bool FlushPlayback() = 0;
    // Opens the device and makes the engine ready (efsRunning). 0 success
    // (also when already running), -1 or a device code on failure.
    virtual int32_t InitialiseFluvane() = 0;
    // Prepares the engine once before first use; true when it can be used.
    virtual bool LoadAudioEngine() = 0;
    // 1 or 2.
    virtual int16_t Channels() const = 0;
    virtual void SetChannels(int16_t iChannels) = 0;
    // Engine buffers that can take an array now.
    virtual int16_t NumberFreeBuffers() const = 0;
    // Buffers to allocate at the next InitialiseFluvane: 1 to 250.
    virtual int16_t NumberWaveBuffers() const = 0;
    virtual void SetNumberWaveBuffers(int16_t iCount) = 0;
    virtual void PausePlayback() = 0;
    // Speed factor, 1 = normal; honoured only with epffSupportsSpeedChange.
    virtual float PlaySpeed() const = 0;
    virtual void SetPlaySpeed(float sSpeed) = 0;
    // True between a successful StartPlayback and the next pause, flush or terminate.
    virtual bool Playing() const = 0;
    // Output volume in percent, 0 to 100.
    virtual float PlayVolume() const = 0;
    virtual void SetPlayVolume(float sVolume) = 0;
    // Show boxes for refused values and device failures (default on).
    virtual bool ReportErrors() const = 0;
    virtual void SetReportErrors(bool bReportErrors) = 0;
    // Hz of the arrays and the device.
    virtual int32_t SampleRate() const = 0;
    virtual void SetSampleRate(int32_t lSampleRate) = 0;
    // Sample frames played since the device was opened or last cleared.
    virtual double SamplesPlayed() = 0;
    virtual double SecondsPlayed() = 0;
    virtual void StartPlayback() = 0;
    virtual enFluvStatus Status() const = 0;
    // Stops and releases the device; Terminated is called back. Answers 0.
    virtual int32_t TerminateFluvane() = 0;
    // Milliseconds of audio one array normally holds; used at the next InitialiseFluvane.
    virtual int32_t WaveBufferLengthms() const = 0;
    virtual void SetWaveBufferLengthms(int32_t lLength) = 0;
    // 0 = the system's default output; n >= 1 = the n-th device.
    virtual int32_t WaveDeviceNumber() const = 0;
    virtual void SetWaveDeviceNumber(int32_t lDevice) = 0;
    // The owner's number, shown in every log line of the engine.
    virtual int32_t PlayerReference() const = 0;
    virtual void SetPlayerReference(int32_t lReference) = 0;
};

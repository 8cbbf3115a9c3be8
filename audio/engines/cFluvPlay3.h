// The PCM play engine: plays signed 16-bit arrays through an output device
// of the device layer (AudioDeviceProvider: the sound system, the simulated
// device or a test's manual clock).
//
// The engine keeps the ring: NumberWaveBuffers buffers of twice
// WaveBufferLengthms each. The device itself holds only a short buffer
// (DeviceBufferLengthms, a few tens of milliseconds), which the engine keeps
// topped up from the queued ring buffers whenever the device reports room, so
// a volume change (the device's gain, applied as samples are written) is
// heard within that short buffer. A ring buffer stays queued until the
// device has played its last frame; it is then free at once and reported to
// the owner through BufferAvailable from the event loop, by way of the
// engine's mailbox.
//
// The played count is 64-bit (frames written to the device minus the
// device's delay) and never wraps. Pausing reads the device's delay, drops
// what the device holds and rewinds to the first frame not heard, so what was
// queued plays on resume and the count never jumps, whether or not the
// device can pause by itself.
#pragma once

#include "audio/base/FluvaneObjectCount.h"
#include "audio/engines/_cFluvPlay3.h"
#include "audio/engines/iFluvPlayFrmCallback.h"

#include <deque>
#include <memory>
#include <vector>

class AudioDevice;
class AudioDeviceWatcher;
class cFluvEngineSetup;
class frmFluvPlay;

class QDFLUVANE_EXPORT cFluvPlay3 : public _cFluvPlay3, public iFluvPlayFrmCallback
{
public:
    cFluvPlay3();
    ~cFluvPlay3() override;
    cFluvPlay3(const cFluvPlay3&) = delete;
    cFluvPlay3& operator=(const cFluvPlay3&) = delete;

    // _cFluvPlay3
    int32_t AddArray(const std::vector<int16_t>& aryInteger, int32_t lUserData) override;
    int16_t LeftLevel() const override { return m_iLeftLevel; }
    int16_t RightLevel() const override { return m_iRightLevel; }
    IFluvPlayCallback* CallBack() const override { return m_pCallBack; }
    void SetCallBack(IFluvPlayCallback* pCallBack) override;
    void Clearbuffers() override;
    enFluvPlayEngineType EngineType() const override { return efetPCMWave; }
    QString EngineName() const override { return QStringLiteral("FluvPlay3 (PCM)"); }
    int32_t Flags() const override { return 0; }
    bool FlushPlayback() override;
    int32_t InitialiseFluvane() override;
    bool LoadAudioEngine() override;
    int16_t Channels() const override { return m_iChannels; }
    void SetChannels(int16_t iChannels) override;
    int16_t NumberFreeBuffers() const override;
    int16_t NumberWaveBuffers() const override { return m_iNumberWaveBuffers; }
    void SetNumberWaveBuffers(int16_t iCount) override;
    void PausePlayback() override;
    float PlaySpeed() const override { return 1.0f; }
    void SetPlaySpeed(float sSpeed) override;
    bool Playing() const override { return m_bPlaying; }
    float PlayVolume() const override;
    void SetPlayVolume(float sVolume) override;
    bool ReportErrors() const override { return m_bReportErrors; }
    void SetReportErrors(bool bReportErrors) override;
    int32_t SampleRate() const override { return m_lSampleRate; }
    void SetSampleRate(int32_t lSampleRate) override;
    double SamplesPlayed() override;
    double SecondsPlayed() override;
    void StartPlayback() override;
    enFluvStatus Status() const override { return m_status; }
    int32_t TerminateFluvane() override;
    int32_t WaveBufferLengthms() const override { return m_lWaveBufferLengthms; }
    void SetWaveBufferLengthms(int32_t lLength) override;
    int32_t WaveDeviceNumber() const override { return m_lWaveDeviceNumber; }
    void SetWaveDeviceNumber(int32_t lDevice) override;
    int32_t PlayerReference() const override { return m_lPlayerReference; }
    void SetPlayerReference(int32_t lReference) override;

    // iFluvPlayFrmCallback (from the mailbox)
    void BufferFinished(intptr_t wParam, intptr_t lParam) override;
    void LevelUpdate() override;

    // What the device holds at most, in milliseconds (10..1000, default 40);
    // used at the next InitialiseFluvane.
    int32_t DeviceBufferLengthms() const { return m_lDeviceBufferLengthms; }
    void SetDeviceBufferLengthms(int32_t lLength);
    // Bytes of one ring buffer at the last InitialiseFluvane.
    int32_t BufferBytes() const { return m_lBufferBytes; }
    // The open device (nullptr while closed); its underrun count tells of gaps.
    AudioDevice* Device() const { return m_pDevice.get(); }
    // The device's name from the provider's list for WaveDeviceNumber.
    QString DeviceName() const;

    // The level of a peak given as a percentage of full scale:
    // ln(p) / ln(96) x 100 (0 for 0).
    static double LevelOfPercent(double dPercent);
    // The peaks of a buffer as the engine measures them (percent of full scale).
    static void MeasurePeaks(const int16_t* pSamples, int32_t lByteLength, int32_t lChannels, double& dLeft,
                             double& dRight);

private:
    struct RingBuffer
    {
        std::vector<int16_t> Data;
        int32_t Frames = 0;
        int32_t UserData = -1;
        bool InQueue = false;
        int64_t EndFrame = 0; // the played count at which its last frame has been heard
    };

    void Log(const QString& strText, int32_t lLevel = 5, int32_t lIndent = 0) const;
    void Warn(const QString& strText) const;
    // The checked setters and the mailbox's release, speaking through Log and Warn.
    cFluvEngineSetup Setup() const;
    void RaiseError(int32_t lCode, const QString& strDescription);
    // Writes queued frames while the device has room, then returns the
    // buffers heard. Answers 0 or the device's code of a failed write.
    int32_t Pump();
    void ReturnPlayed();
    void ReturnBuffer(int32_t lIndex);
    bool CalculateLevels(const RingBuffer& buffer);
    int64_t PlayedFrames() const;
    void UpdateWatch();
    void CloseDevice();
    int32_t FrameBytes() const { return m_deviceChannels * 2; }

    int32_t m_lPlayerReference = 0;
    int32_t m_lWaveDeviceNumber = 0;
    bool m_bCallbacksEnabled = true;
    bool m_bEngineLoaded = false;
    int16_t m_iChannels = 2;
    int32_t m_lSampleRate = 44100;
    enFluvStatus m_status = efsClosed;
    bool m_bPlaying = false;
    bool m_bReportErrors = true;
    bool m_bLevelsSuspended = false;
    int16_t m_iLeftLevel = 0;
    int16_t m_iRightLevel = 0;
    float m_sPlayVolume = 100.0f;
    int32_t m_lVolumeWord = 65535; // the device volume as the 16-bit value read back
    int32_t m_lWaveBufferLengthms = 250;
    int16_t m_iNumberWaveBuffers = 16;
    int32_t m_lDeviceBufferLengthms = 40;
    int32_t m_lBufferBytes = 0;
    int32_t m_lSilenceBytes = 0;
    int32_t m_deviceChannels = 2;
    int32_t m_deviceRate = 44100;
    IFluvPlayCallback* m_pCallBack = nullptr;

    std::unique_ptr<AudioDevice> m_pDevice;
    std::unique_ptr<AudioDeviceWatcher> m_pWatcher;
    frmFluvPlay* m_pMailbox = nullptr;
    std::vector<RingBuffer> m_ring;
    std::deque<int32_t> m_order; // queued ring indices, oldest first
    int64_t m_lQueuedEnd = 0;    // frames queued since the opening or the last clear
    int64_t m_lWritten = 0;      // of those, frames handed to the device
    int64_t m_lPlayedHeld = 0;   // the played count while no device is open
    bool m_bWriteFailed = false;
    int32_t m_lWakeFrames = 0; // the device's wake threshold as last set
    FluvaneObjectToken m_token;
};

// The record engine: captures signed 16-bit audio from an input device of the
// device layer (AudioDeviceProvider: the sound system, the simulated device
// fed from a file, or a test's manual clock).
//
// The engine keeps a ring of NumberWaveBuffers capture buffers (numbered
// 1..N) of WaveBufferLengthms each; the device itself holds as much as the
// ring, so the owning thread may stall that long without losing audio. When
// the device has filled a buffer's worth, the engine reads it into the next
// free ring buffer and posts its number to the engine's mailbox; from the
// event loop the buffer is metered, appended to the cache and freed again
// (BufferFilled). The cache holds NumberBuffersToCache buffers; when the next
// buffer would overflow it, the cache goes to the owner as one array
// (AudioArrayReceived), as it does when the owner asks (ReturnAudio).
//
// Lost audio is told by the device itself: frames it had to drop because no
// ring buffer was free are counted as overruns, and the first buffer after
// such a gap is reported to the owner (RecorderError -69).
//
// Levels: the peak of each channel over the whole buffer, looked at every 48
// bytes, as ln(percent of full scale) / ln(96) x 100 (96 % reads 100, 1 %
// reads 0), rounded to a whole number, halves to even.
//
// Everything runs on the thread that created the engine; nothing is locked.
#pragma once

#include "audio/base/FluvaneEnums.h"
#include "audio/base/FluvaneExport.h"
#include "audio/base/FluvaneObjectCount.h"
#include "audio/engines/iFluvRecordFrmHandler.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class AudioDevice;
class AudioDeviceWatcher;
class IFluvRecordCallback;
class cFluvEngineSetup;
class frmFluvRecord;

class QDFLUVANE_EXPORT cFluvRecord3 : public iFluvRecordFrmHandler
{
public:
    cFluvRecord3();
    ~cFluvRecord3() override;
    cFluvRecord3(const cFluvRecord3&) = delete;
    cFluvRecord3& operator=(const cFluvRecord3&) = delete;

    // Opens the device once and closes it again; always true.
    bool LoadAudioEngine();
    IFluvRecordCallback* CallBack() const { return m_pCallBack; }
    void SetCallBack(IFluvRecordCallback* pCallBack);
    // Hz: 8000, 11025, 16000, 22050, 32000, 33075, 44100 or 48000.
    int32_t SampleRate() const { return m_lSampleRate; }
    void SetSampleRate(int32_t lSampleRate);
    // 1 or 2.
    int16_t Channels() const { return m_iChannels; }
    void SetChannels(int16_t iChannels);
    // Opens the device and starts capture: 0 (also when already running), -1
    // or a positive device code.
    int32_t InitialiseFluvane();
    // Stops and closes the device, dropping what is cached; always 0.
    int32_t TerminateFluvane();
    // Seconds of the buffers captured since the device opened.
    double SecondsRecorded() const { return m_dSecondsRecorded; }
    // 1..250.
    int16_t NumberWaveBuffers() const { return m_iNumberWaveBuffers; }
    void SetNumberWaveBuffers(int16_t iCount);
    // 1 and more.
    int16_t NumberBuffersToCache() const { return m_iNumberBuffersToCache; }
    void SetNumberBuffersToCache(int16_t iCount);
    int16_t LeftLevel() const { return m_iLeftLevel; }
    int16_t RightLevel() const { return m_iRightLevel; }
    // Empties the cache.
    void ClearSampleBuffer();
    enFluvStatus Status() const { return m_status; }
    // Hands the cache to the owner as one array and empties it.
    void ReturnAudio();
    // Kept within 0.1..500; it does not change the captured audio.
    float RecordVolume() const { return m_sRecordVolume; }
    void SetRecordVolume(float sVolume);
    bool ReportErrors() const { return m_bReportErrors; }
    void SetReportErrors(bool bReportErrors);
    // True: level changes reach the owner at once, inside the buffer's
    // handling (before the buffer is cached); false: through the mailbox.
    bool SynchronousLevelEvents() const { return m_bSynchronousLevelEvents; }
    void SetSynchronousLevelEvents(bool bSynchronous);
    // 1 and more.
    int32_t WaveBufferLengthms() const { return m_lWaveBufferLengthms; }
    void SetWaveBufferLengthms(int32_t lLength);
    // 0 = the default input, n >= 1 the n-th input device; at most the count.
    int32_t WaveDeviceNumber() const { return m_lWaveDeviceNumber; }
    void SetWaveDeviceNumber(int32_t lDevice);
    int32_t RecorderReference() const { return m_lRecorderReference; }
    void SetRecorderReference(int32_t lReference);

    // From the mailbox.
    void BufferFilled(intptr_t wParam, intptr_t lParam) override;
    void LevelReport() override;

    // Bytes of one capture buffer at the last InitialiseFluvane.
    int32_t BufferBytes() const { return m_lBufferBytes; }
    // Bytes waiting in the cache.
    int32_t CacheFill() const { return int32_t(m_cache.size() * 2); }
    // The open device (nullptr while closed).
    AudioDevice* Device() const { return m_pDevice.get(); }
    // The name of the input device WaveDeviceNumber selects; empty when none.
    QString DeviceName() const;
    // Number of input devices (the default not counted).
    static int32_t DeviceCount();

    // The level of a peak given in percent of full scale (see above), not rounded.
    static double LevelOfPercent(double dPercent);
    // The byte offset of the first frame, looked at every lStepBytes bytes,
    // whose level (as the engine reports levels, rounded) lies above
    // iLevel in either channel; -1 when none does.
    static int32_t FirstFrameAboveLevel(const int16_t* pSamples, int32_t lByteLength, int32_t lChannels, int32_t iLevel,
                                        int32_t lStepBytes = 48);

private:
    struct CaptureBuffer
    {
        std::vector<int16_t> Data; // one buffer's worth
        int32_t BytesRecorded = 0;
        bool LostBefore = false; // the device dropped frames just before this one
    };

    void Log(const QString& strText, int32_t lLevel = 5, int32_t lIndent = 0) const;
    void Warn(const QString& strText) const;
    // The checked setters and the mailbox's release, speaking through Log and Warn.
    cFluvEngineSetup Setup() const;
    void RaiseError(int32_t lCode, const QString& strDescription);
    // Reads every filled buffer's worth the device holds into free ring
    // buffers. Answers 0 or the device's code.
    int32_t Pump();
    void Requeue(int32_t lNumber);
    void UpdateWatch();
    void DeviceFailed(int32_t lCode, const QString& strDescription);
    bool CalculateLevels(const CaptureBuffer& buffer);
    void CloseDevice();

    int32_t m_lRecorderReference = 0;
    int32_t m_lWaveDeviceNumber = 0;
    double m_dSecondsRecorded = 0;
    bool m_bSynchronousLevelEvents = false;
    int16_t m_iChannels = 2;
    int32_t m_lSampleRate = 44100;
    int16_t m_iLeftLevel = 0;
    int16_t m_iRightLevel = 0;
    bool m_bReturnAudioEnabled = true;
    enFluvStatus m_status = efsClosed;
    bool m_bReportErrors = true;
    int32_t m_lWaveBufferLengthms = 50;
    int16_t m_iNumberBuffersToCache = 20;
    int16_t m_iNumberWaveBuffers = 20;
    float m_sRecordVolume = 0;
    int32_t m_lLastBufferNumber = 0;
    IFluvRecordCallback* m_pCallBack = nullptr;

    // The format of the open device.
    int32_t m_lOpenChannels = 2;
    int32_t m_lAvgBytesPerSecond = 0;
    int32_t m_lBufferBytes = 0;
    int32_t m_lBufferFrames = 0;
    int32_t m_lCacheCapacity = 0; // bytes
    std::vector<int16_t> m_cache;

    std::unique_ptr<AudioDevice> m_pDevice;
    std::unique_ptr<AudioDeviceWatcher> m_pWatcher;
    frmFluvRecord* m_pMailbox = nullptr;
    std::vector<CaptureBuffer> m_ring; // entry n - 1 is buffer n
    std::deque<int32_t> m_free;        // numbers of the buffers the device may fill, in order
    int64_t m_lOverrunsSeen = 0;
    uint32_t m_uOpening = 0; // changes at every opening and closing
    FluvaneObjectToken m_token;
};

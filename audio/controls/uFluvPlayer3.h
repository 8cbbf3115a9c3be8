// The player control: plays one audio file at a time through a play engine
// (the PCM engine, which the control feeds with buffers it reads, converts
// and time-stretches itself, or an engine that plays files directly). Hosts
// set its properties, call its transport and receive its events (Qt signals,
// delivered synchronously on the control's thread; a handler may call back
// into the control, and the control notices when a handler opened or closed a
// file meanwhile). Persisted properties go through a property bag.
//
// Everything runs on the thread that created the control, driven by its
// event loop: the engine's buffer reports and the 50 ms position timer.
#pragma once

#include "audio/base/FluvaneEnums.h"
#include "audio/base/FluvaneExport.h"
#include "audio/base/FluvaneObjectCount.h"
#include "audio/engines/IFluvPlayCallback.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class _cFluvPlay3;
class cFluvPlay3;
class cFluvPlayDH3;
class AudioFileComponent;
class SampleConverterComponent;
class TimeStretchComponent;
class IPropertyBag;

// The player's status.
enum enPlayerStatus : int32_t
{
    psLocked = 1, // declared; never reported
    psPlaying = 5,
    psPaused = 9,
    psCued = 11,
    psOpen = 14, // declared; never reported
    psClosed = 18,
};

// One timed volume change as hosts lay it out (36 bytes; Booleans are 16-bit,
// -1 true, 0 false). A slot is in use while Active is set.
struct tyVolChangeEvent
{
    int16_t Active = 0;
    int16_t Reference = 0;
    float StartTime = 0;   // file time, s
    float Duration = 0;    // s; 0 is a step
    float StartVolume = 0; // 0..100
    float EndVolume = 0;   // 0..100
    int16_t NotifiedStart = 0;
    int16_t NotifiedEnd = 0;
    float NotifyVolume = 0; // >= 0: notify once the volume passes it
    int16_t Notified = 0;
    int16_t RemoveWhenComplete = 0;
    int16_t SetVolumePermanently = 0;
};
static_assert(sizeof(tyVolChangeEvent) == 36);

// One position notification (20 bytes).
struct tyPositionNotifyEvent
{
    int16_t Active = 0;
    float Position = 0; // file time, s
    int32_t Reference = 0;
    int32_t UserData = 0;
    int16_t Notified = 0;
};
static_assert(sizeof(tyPositionNotifyEvent) == 20);

class QDFLUVANE_EXPORT uFluvPlayer3 : public QObject, public IFluvPlayCallback
{
    Q_OBJECT
public:
    // Creation (the first life-cycle step): settings, converter, sound-card
    // format; no engine until InitProperties or ReadProperties.
    explicit uFluvPlayer3(QObject* pParent = nullptr);
    ~uFluvPlayer3() override;

    // Life cycle: first placement (defaults), loading and saving the
    // persisted properties.
    void InitProperties();
    void ReadProperties(IPropertyBag& bag);
    void WriteProperties(IPropertyBag& bag);

    // Transport.
    int32_t OpenAudio(const QString& fName);
    bool CloseAudio();
    bool PlayAudio();
    bool PauseAudio();
    bool CueAudio();
    bool SeekPercentage(float NewPosition);
    bool SeekTime(float newTime);
    void LoadAudioEngine();
    enPlayerStatus Status() const;

    // Settable properties.
    int16_t WaveOutDeviceNumber() const;
    void SetWaveOutDeviceNumber(int16_t iDevice);
    int32_t WaveBufferLengthms() const { return m_lWaveBufferLengthms; }
    void SetWaveBufferLengthms(int32_t lLength);
    int32_t NumberWaveBuffers() const { return m_lNumberWaveBuffers; }
    void SetNumberWaveBuffers(int32_t lCount);
    bool TimeStretchPreservePitch() const { return m_bTimeStretchPreservePitch; }
    void SetTimeStretchPreservePitch(bool bPreserve);
    float TimeStretchRatio() const;
    // Limited to 0.5..1.5; the limited value is written back into sRatio.
    void SetTimeStretchRatio(float& sRatio);
    float AudioStart() const { return m_sAudioStart; }
    void SetAudioStart(float v);
    float AudioEnd() const { return m_sAudioEnd; }
    void SetAudioEnd(float v);
    float PlaySpeed() const;
    void SetPlaySpeed(float v);
    float PlayVolume() const;
    void SetPlayVolume(float v);
    bool ReportErrors() const { return m_bReportErrors; }
    void SetReportErrors(bool bReport);
    int16_t MaxLoopCount() const { return m_iMaxLoopCount; }
    void SetMaxLoopCount(int16_t iCount);
    int32_t EngineType() const { return m_lEngineType; }
    void SetEngineType(int32_t v);
    int32_t PlayerReference() const { return m_lPlayerReference; }
    void SetPlayerReference(int32_t r);

    // Read-only properties.
    QString AudioFileName() const { return m_strAudioFileName; }
    float TotalLength() const { return m_sTotalLength; }
    float AudioLength() const { return m_sAudioEnd - m_sAudioStart; }
    float SecondsPlayed() const { return m_sSecondsPlayed; }
    float SecondsRemain() const { return m_sSecondsRemain; }
    float PercentPlayed() const { return m_sPercentPlayed; }
    QString WaveOutDeviceName() const;
    int32_t SampleRate() const { return m_lSampleRate; }
    int32_t Channels() const { return m_iChannels; }
    int16_t LeftLevel() const;
    int16_t RightLevel() const;
    int32_t Flags() const;
    QString EngineName() const;
    int16_t LoopCount() const { return m_iLoopCount; }

    // Loops (seconds of file time; no effect with an engine that plays files
    // directly).
    float LoopStart() const;
    void SetLoopStart(float v);
    float LoopEnd() const;
    void SetLoopEnd(float v);
    bool UseLoop() const { return m_bUseLoop; }
    void SetUseLoop(bool b);
    bool InLoop() const;
    void ExitLoop();

    // Timed volume changes: ten slots.
    bool AddVolumeChangeEvent(tyVolChangeEvent& VolumeChangeEvent);
    bool RemoveVolumeChangeEvent(int16_t ReferenceNumber);
    int16_t NumberVolumeChangeEvents() const { return kEventSlots; }
    float FirstVolumeChangeEventTime() const { return m_sFirstVolumeChangeEventTime; }
    float LastVolumeChangeEventTime() const { return m_sLastVolumeChangeEventTime; }
    bool GetVolumeChangeEvent(int16_t ReferenceNumber, tyVolChangeEvent& VolChangeEvent) const;

    // Position notifications: ten slots.
    bool AddPositionNotifyEvent(tyPositionNotifyEvent& PositionNotifyEvent);
    bool RemovePositionNotifyEvent(int32_t Reference, int32_t UserData);
    int16_t NumberPositionNotifyEvents() const { return kEventSlots; }
    float FirstPositionNotifyEventTime() const { return m_sFirstPositionNotifyEventTime; }
    float LastPositionNotifyEventTime() const { return m_sLastPositionNotifyEventTime; }
    bool GetPositionNotifyEvent(int16_t ReferenceNumber, tyPositionNotifyEvent& PositionNotifyEvent) const;

    // The sound card's format; false in every case (read SampleRate and
    // Channels for the outcome).
    bool SetSoundcardFormat(int32_t eSampleRate, int32_t eChannels);

    // The current engine (nullptr before configuration), for hosts and tests.
    _cFluvPlay3* Engine() const { return m_pEngine; }
    cFluvPlay3* PCMEngine() const { return m_pPCMEngine.get(); }
    cFluvPlayDH3* DHEngine() const { return m_pDHEngine.get(); }

    // IFluvPlayCallback (the engine calls these).
    void BufferAvailable(int32_t lUserData) override;
    void Terminated() override;
    void Initialised() override;
    void Playing() override;
    void Paused() override;
    void LevelUpdate(int16_t& iLeftLevel, int16_t& iRightLevel) override;
    void PlayerError(int32_t lErrorCode, const QString& strDescription) override;

    // One tick of the position clock (what the 50 ms timer runs).
    void PositionTick();

signals:
    void PlayingEvent();
    void PausedEvent();
    void CuedEvent();
    void OpenedEvent();
    void ClosedEvent();
    void PositionChangedEvent();
    void LevelChangedEvent(int16_t iLeftLevel, int16_t iRightLevel);
    void VolumeChangedEvent(int32_t lNewLevel);
    void PlaySpeedChangedEvent(float sNewSpeed);
    void TimeStretchRatioChangedEvent(float sNewRatio);
    void PlayerErrorEvent(int32_t lErrorCode, const QString& strDescription);
    void AudioEndReachedEvent();
    void LoopRestartEvent();
    void LoopCompletedEvent();
    // The notification's slot itself: a handler may change it.
    void PositionNotifyEvent(tyPositionNotifyEvent& PositionNotifyEvent);
    // The clock's copy of the slot.
    void VolumeChangeStartNotifyEvent(tyVolChangeEvent& VolumeChangeEvent);
    void VolumeChangeNotifyEvent(tyVolChangeEvent& VolumeChangeEvent);
    // The slot itself.
    void VolumeChangeEndNotifyEvent(tyVolChangeEvent& VolumeChangeEvent);
    // The change notice: the named persisted property changed.
    void PropertyChanged(const QString& strName);

private:
    friend class uFluvPlayer3Pipeline;
    static constexpr int16_t kEventSlots = 10;

    void Log(const QString& strText, int32_t lLevel = 5, int32_t lIndent = 0) const;
    void Box(const QString& strText, bool bWarning) const;
    bool DirectFilePlay() const;
    bool FileOpen() const;
    int32_t NextFileCount(int32_t lCount) const;
    // Whether there is audio to play: the engine plays the file itself, or
    // the player's file is open. When not, logs strNoFile (no file object)
    // or strNotOpen (nothing when it is empty) with lIndent.
    bool HasAudioFile(const QString& strNoFile, const QString& strNotOpen, int32_t lIndent) const;
    // Whether a handler run since lFileCount was taken opened or closed a
    // file; logs the call's exit when it did.
    bool FileChangedSince(int32_t lFileCount) const;
    // Transport helpers.
    bool PausePlaybackStream(bool bResync);
    bool SeekSample(int32_t lSample);
    void SetAudioVolume(float sVolume);
    // Engine choice and time stretch.
    bool InitPCMPlayer();
    bool InitDHPlayer();
    // A new engine takes the player's format, its device lDevice and the
    // player's buffers.
    void ApplyFormatAndBuffers(_cFluvPlay3& engine, int32_t lDevice);
    void InitNCTFile();
    void InitTimeStretch();
    void TimeStretchArray(std::vector<int16_t>& aryInteger);
    // The pipeline (uFluvPlayer3Pipeline.cpp).
    bool ReadBuffer(std::vector<int16_t>& aryBuffer, int32_t& lUserData);
    void FillPlaybackBuffers();
    void ClearBuffer(bool bClearEngine, bool bPausePlaying);
    void TestForFinish();
    void SetFinished(bool bUpdateTimes);
    void UpdateAudioTimes(bool bFromTimer);
    // Volume changes and position notifications (uFluvPlayer3Events.cpp).
    // Each answers false when a handler opened or closed a file meanwhile.
    bool RunVolumeChanges();
    bool RunPositionNotifies();
    void FinishedVolumeChangeEvent(int16_t Index);
    void FinishedPositionNotifyEvent(int16_t Index);
    // Whether a handler opened or closed a file since lFileCount was taken
    // while the clock walked one kind of slots; if so the walk is left: the
    // slots are no longer busy (bBusy) and their times are brought up to
    // date (pUpdate).
    bool SlotWalkLeftForNewFile(int32_t lFileCount, bool& bBusy, void (uFluvPlayer3::*pUpdate)());
    // Tells every slot in turn that its time has passed (pFinish), the slots
    // busy meanwhile; false when a handler opened or closed a file.
    bool FinishEverySlot(int32_t lFileCount, bool& bBusy, void (uFluvPlayer3::*pFinish)(int16_t),
                         void (uFluvPlayer3::*pUpdate)());
    void UpdateVolumeChangeEventTimes();
    void SortVolumeChangeEvents();
    void UpdatePositionNotifyEventTimes();
    void ClearEventSlots();
    // Arms a clock run for the moment the engine plays the next change,
    // notification or the play range's end, so they are not left to the 50
    // ms steps.
    void ScheduleClock();
    // Filling again from the event loop when nothing is queued.
    void PostFill();
    // Starts a new stream in the converter and the stretchers (seek, cue, loop, open).
    void ResetStreams();
    // What the converter and the stretchers still hold at the end of the file.
    std::vector<int16_t> FlushStreams();
    // Seconds of file time the engine has played (the ratio of each buffer counted).
    double EngineFileSeconds();
    void ForgetHandedBuffers();
    int32_t HandToEngine(const std::vector<int16_t>& aryBuffer, int32_t lUserData);

    // Settings.
    int32_t m_lPlayerReference = 0;
    int32_t m_lEngineType = 0;
    int32_t m_lSampleRate = 44100;
    int16_t m_iChannels = 2;
    int16_t m_iOutputChannels = 2;
    int16_t m_iWaveOutDeviceNumber = 0;
    int32_t m_lWaveBufferLengthms = 250;
    int32_t m_lNumberWaveBuffers = 16;
    float m_sTimeStretchRatio = 1.0f;
    bool m_bTimeStretchPreservePitch = false;
    float m_sPlaySpeed = 1.0f;
    float m_sStoredVolume = 100.0f;
    bool m_bReportErrors = true;
    int16_t m_iMaxLoopCount = 1000;

    // Engines and components.
    std::unique_ptr<cFluvPlay3> m_pPCMEngine;
    std::unique_ptr<cFluvPlayDH3> m_pDHEngine;
    _cFluvPlay3* m_pEngine = nullptr;
    std::unique_ptr<AudioFileComponent> m_pFile;
    std::unique_ptr<SampleConverterComponent> m_pConverter;
    std::unique_ptr<TimeStretchComponent> m_pSplitter;
    std::unique_ptr<TimeStretchComponent> m_pStretchLeft;
    std::unique_ptr<TimeStretchComponent> m_pStretchRight;
    std::unique_ptr<TimeStretchComponent> m_pStretchPlain;

    // Transport state.
    QString m_strAudioFileName;
    float m_sTotalLength = 0;
    int32_t m_lTotalFileSamples = 0;
    int32_t m_lFilePCMCurSample = 0;
    int32_t m_lFileCount = 0;
    float m_sBaseTime = 0;
    float m_sAudioStart = 0;
    float m_sAudioEnd = 0;
    bool m_bFileFinished = false;
    bool m_bAudioFinished = false;
    bool m_bIsPlaying = false;
    bool m_bLoadingEngine = false;
    bool m_bSeeking = false;
    bool m_bReturnBuffers = true;
    std::vector<int16_t> m_preloadBuffer;
    std::vector<int16_t> m_overflow; // what did not fit the last engine buffer
    int32_t m_lOverflowTag = -1;
    bool m_bStreamsFlushed = false;
    int16_t m_iAllocatedBuffers = 0;
    int32_t m_lEngineBufferSamples = 0;

    // Loop state (the loop members are built on top of this).
    int32_t m_lLoopStartSample = 0;
    int32_t m_lLoopEndSample = 0;
    bool m_bUseLoop = false;
    int16_t m_iLoopCount = 0;

    // Position clock.
    float m_sSecondsPlayed = 0;
    float m_sSecondsRemain = 0;
    float m_sPercentPlayed = 0;
    float m_sLastSecondsPlayed = -1;
    QTimer m_tmrPosition;
    QTimer m_tmrDue; // the next change, notification or end, to the millisecond
    bool m_bFillPosted = false;
    int32_t m_lEmptyFills = 0; // fills in a row that found nothing to queue
    bool m_bLoopLetBusy = false;

    // Volume changes and position notifications (index 0 is slot 1).
    tyVolChangeEvent m_volumeEvents[kEventSlots];
    tyPositionNotifyEvent m_positionEvents[kEventSlots];
    float m_sFirstVolumeChangeEventTime = -1;
    float m_sLastVolumeChangeEventTime = -1;
    float m_sFirstPositionNotifyEventTime = -1;
    float m_sLastPositionNotifyEventTime = -1;
    bool m_bVolumeEventsBusy = false;
    bool m_bVolumeLeftByChange = false; // a run set a change's volume and no change is left
    bool m_bNotifyEventsBusy = false;

    // Output frames handed to the engine since its counter was last reset,
    // with the stretch ratio each stretch of them was made with.
    struct HandedSpan
    {
        int64_t EndFrame;
        double Ratio;
    };
    std::deque<HandedSpan> m_handed;
    int64_t m_lHandedFrames = 0;
    FluvaneObjectToken m_token;
};

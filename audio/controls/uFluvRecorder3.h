// The recorder control: records the input of its record engine into an
// audio file. A host calls RecordAudio with a destination, an AudioFormat
// describing the file, a trigger level, a length limit and flags; the control
// writes what the engine captures through the file writer, into a temporary
// file in the destination's folder (which becomes the destination only when
// the recording is saved) or straight into the destination, can wait for the
// input level to pass the trigger level, stops writing at the length limit
// (free disk space or the maximum length), and on CloseRecording renames or
// deletes the file. Events are Qt signals delivered synchronously on the
// control's thread; a handler may call back into the control, which notices
// when a handler started another recording meanwhile (RecordingCount).
//
// Persisted properties go through a property bag; everything runs on the
// thread that created the control, driven by its event loop (the engine's
// buffers and the 50 ms position timer).
#pragma once

#include "audio/base/FluvaneExport.h"
#include "audio/base/FluvaneObjectCount.h"
#include "audio/components/AudioFormat.h"
#include "audio/engines/IFluvRecordCallback.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

class AudioFileComponent;
class cFluvRecord3;
class IPropertyBag;

enum enRecorderStatus : int32_t
{
    rsRecording = 5,     // the file is open and captured samples are written
    rsPaused = 9,        // the file is open and nothing is written
    rsWaitingLevel = 11, // waiting for the trigger level, or for ResumeRecording before the file exists
    rsClosed = 18,       // no file open
};

// Tested bit by bit.
enum enRecFlags : int32_t
{
    rfDefault = 0,                    // temporary file, writing starts at once
    rfRecordDirectToDestination = 1,  // write straight into the destination
    rfEnterPauseModeImmediately = 2,  // wait for the trigger
    rfDelayCreateFileUntilResume = 6, // as 2, and create the file only when writing starts
};

class QDFLUVANE_EXPORT uFluvRecorder3 : public QObject, public IFluvRecordCallback
{
    Q_OBJECT
public:
    // Creation: settings, AudioFormat (WAVE, PCM, 16 bits, stereo, 44100 Hz),
    // engine, file writer, the sound-card format of the settings.
    explicit uFluvRecorder3(QObject* pParent = nullptr);
    // A recording still open is finished and kept.
    ~uFluvRecorder3() override;

    // Life cycle: first placement (defaults), loading and saving the
    // persisted properties.
    void InitProperties();
    void ReadProperties(IPropertyBag& bag);
    void WriteProperties(IPropertyBag& bag);

    // 0 started; -1 without a format (nullptr); a positive error number
    // (errno) when the destination cannot be replaced; a negative error
    // number when the file cannot be created.
    int32_t RecordAudio(const QString& FileName, const AudioFormat* pAudioFormat, int16_t TriggerLevel,
                        float MaxRecordLength, int32_t RecordFlags);
    // Finishes the recording: with bSaveRecording the file becomes the
    // destination (set to false when nothing was written), else it is
    // deleted. 0, or the error number (errno, -1 when unknown) of a save that
    // failed; the audio then stays in the temporary file (RecordingFileName
    // before the call, also told through RecorderError).
    int32_t CloseRecording(bool& bSaveRecording);
    bool PauseRecording();
    bool ResumeRecording();
    void LoadAudioEngine();
    void ClearBuffer();

    // Properties.
    QString AudioFileName() const { return m_strAudioFileName; }
    QString RecordingFileName() const { return m_strRecordingFileName; }
    float TotalSecondsRecorded() const { return m_sTotalSecondsRecorded; }
    float TotalSecondsRemain() const { return m_sTotalSecondsRemain; }
    float TotalPercentageRecorded() const { return m_sTotalPercentageRecorded; }
    enRecorderStatus Status() const;
    int32_t WaveBufferLengthms() const;
    // Values above 0 go to the engine; 0 and below are ignored.
    void SetWaveBufferLengthms(int32_t lLength);
    float AudioLength() const { return m_sAudioLength; }
    float RecordVolume() const { return m_sRecordVolume; }
    void SetRecordVolume(float sVolume);
    int16_t LeftLevel() const;
    int16_t RightLevel() const;
    bool ReportErrors() const { return m_bReportErrors; }
    void SetReportErrors(bool bReportErrors);
    int32_t NumberWaveRecordBuffers() const;
    // Values above 0 go to the engine (which accepts 1..250); 0 and below
    // are ignored; above 32767 false (overflow), nothing changed.
    bool SetNumberWaveRecordBuffers(int32_t lCount);
    int16_t NumberBuffersToCache() const;
    void SetNumberBuffersToCache(int16_t iCount);
    // Rate one of 8000, 11025, 22050, 33075, 44100, 48000, 96000 and 1 or 2
    // channels go to the engine (which applies its own list); always false.
    bool SetSoundcardFormat(int32_t eSampleRate, int32_t eChannels);
    int32_t SampleRate() const;
    int32_t Channels() const;
    QString WaveInDeviceName() const;
    int16_t WaveInDeviceNumber() const;
    void SetWaveInDeviceNumber(int16_t iDevice);
    int16_t TriggerLevel() const { return m_iTriggerLevel; }
    void SetTriggerLevel(int16_t iLevel) { m_iTriggerLevel = iLevel; }
    bool TriggerLevelActive() const { return m_bTriggerLevelActive; }
    int32_t RecorderReference() const { return m_lRecorderReference; }
    void SetRecorderReference(int32_t lReference);
    // The control's format (kept in the persisted properties).
    AudioFormat& Format() { return m_format; }
    int32_t RecordingCount() const { return m_lRecordingCount; }
    int64_t FramesWritten() const { return m_lFramesWritten; }
    cFluvRecord3* Engine() const { return m_pEngine.get(); }

    // IFluvRecordCallback (from the engine).
    void AudioArrayReceived(std::vector<int16_t>& aryInteger) override;
    void Terminated() override;
    void Initialised() override;
    void LevelUpdate(int16_t& iLeftLevel, int16_t& iRightLevel) override;
    void RecorderError(int32_t lErrorCode, const QString& strDescription) override;

    // The position timer's routine (also run by RecordAudio).
    void PositionTick();

signals:
    void RecordingEndReachedEvent();
    void RecordingEvent();
    void PausedEvent();
    void RecordOpenEvent();
    void ClosedEvent();
    void AudioPositionChangedEvent();
    void LevelChangedEvent(int16_t iLeftLevel, int16_t iRightLevel);
    // Every block from the engine, before it is written; what the handler
    // leaves in the array is what is written.
    void AudioArrayReceivedEvent(std::vector<int16_t>& aryInteger);
    void RecorderErrorEvent(int32_t lErrorCode, const QString& strDescription);
    // A persisted property changed (its name).
    void PropertyChanged(const QString& strName);

private:
    void Log(const QString& strText, int32_t lLevel = 5, int32_t lIndent = 0) const;
    void Box(const QString& strText, bool bWarning) const;
    // The writer for the current format: nullptr for the WMA type (no writer).
    AudioFileComponent* Writer() const;
    bool WriterOpen() const;
    int32_t OpenRecordingFile();
    bool EngineRunning() const;
    // Stops writing after the file could not take a block.
    void WriteFailed(const QString& strDescription, int32_t lErrno);

    int32_t m_lRecorderReference = 0;
    QString m_strAudioFileName;
    QString m_strRecordingFileName;
    int32_t m_lRecordingCount = 0;
    bool m_bDelayedCreate = false;
    bool m_bDirect = false;
    AudioFormat m_format;
    bool m_bHasFormat = true;
    int32_t m_lBytesPerFrame = 4;
    int64_t m_lFramesWritten = 0;
    float m_sAudioLength = 0;
    float m_sMaxRecordLength = 0;
    float m_sTimeRecordedBeforeLastPause = 0;
    float m_sSecondsAtResume = 0;
    float m_sTotalSecondsRecorded = 0;
    float m_sTotalSecondsRemain = 0;
    float m_sTotalPercentageRecorded = 0;
    float m_sLastReportedPosition = -1;
    int16_t m_iTriggerLevel = 0;
    bool m_bTriggerLevelActive = false;
    bool m_bTrimPending = false;
    bool m_bWritingToDisk = false;
    bool m_bReportErrors = true;
    float m_sRecordVolume = 0;
    std::unique_ptr<AudioFileComponent> m_pWriter;
    std::unique_ptr<cFluvRecord3> m_pEngine;
    QTimer m_tmrPosition;
    FluvaneObjectToken m_token;
};

// The play engine of a Digigram card: the card's driver reads and plays the
// file itself on one stream of a pipe shared with other engines through the
// pipe pool. It takes no sample arrays (Flags: speed change + direct file
// play); speed and time stretch are done by the pipe where the board offers
// them; the end of the file reaches the owner as BufferAvailable(-1).
//
// Only the library creates it (the player). Besides the engine interface it
// has the file members the player calls: OpenAudioFile, SeekAudioFile,
// CloseAudioFile, TotalSamples, FileLengthSeconds, TimeStretch, UpdateLevels.
// Log tag "DHPlay" with the PlayerReference.
#pragma once

#include "audio/engines/_cFluvPlay3.h"
#include "audio/engines/iFluvPlayFrmCallback.h"

#include <QString>
#include <cstdint>

class frmFluvPlay;

class cFluvPlayDH3 : public _cFluvPlay3, public iFluvPlayFrmCallback
{
public:
    cFluvPlayDH3();
    ~cFluvPlayDH3() override;
    cFluvPlayDH3(const cFluvPlayDH3&) = delete;
    cFluvPlayDH3& operator=(const cFluvPlayDH3&) = delete;

    // --- _cFluvPlay3 ---
    int32_t AddArray(const std::vector<int16_t>& aryInteger, int32_t lUserData) override;
    int16_t LeftLevel() const override { return m_iLeftLevel; }
    int16_t RightLevel() const override { return m_iRightLevel; }
    IFluvPlayCallback* CallBack() const override { return m_pCallBack; }
    void SetCallBack(IFluvPlayCallback* pCallBack) override;
    void Clearbuffers() override { }
    enFluvPlayEngineType EngineType() const override { return efetDigigramHigh; }
    QString EngineName() const override { return QStringLiteral("Digigram (High)"); }
    int32_t Flags() const override { return epffSupportsSpeedChange + epffUsesDirectFilePlay; }
    bool FlushPlayback() override { return false; }
    int32_t InitialiseFluvane() override;
    bool LoadAudioEngine() override;
    int16_t Channels() const override { return m_iChannels; }
    void SetChannels(int16_t iChannels) override;
    int16_t NumberFreeBuffers() const override { return 0; }
    int16_t NumberWaveBuffers() const override { return 0; }
    void SetNumberWaveBuffers(int16_t) override { }
    void PausePlayback() override;
    float PlaySpeed() const override;
    void SetPlaySpeed(float sSpeed) override;
    bool Playing() const override { return m_bPlaying; }
    float PlayVolume() const override { return m_sPlayVolume; }
    void SetPlayVolume(float sVolume) override;
    bool ReportErrors() const override { return m_bReportErrors; }
    void SetReportErrors(bool bReportErrors) override;
    int32_t SampleRate() const override { return m_lSampleRate; }
    void SetSampleRate(int32_t lSampleRate) override { m_lSampleRate = lSampleRate; }
    double SamplesPlayed() override;
    double SecondsPlayed() override;
    void StartPlayback() override;
    enFluvStatus Status() const override { return m_status; }
    int32_t TerminateFluvane() override;
    int32_t WaveBufferLengthms() const override { return 0; }
    void SetWaveBufferLengthms(int32_t) override { }
    int32_t WaveDeviceNumber() const override { return m_lWaveDeviceNumber; }
    void SetWaveDeviceNumber(int32_t lDevice) override;
    int32_t PlayerReference() const override { return m_lPlayerReference; }
    void SetPlayerReference(int32_t lReference) override;

    // --- the library's own members ---
    // Checks the file (exists; extension wav, mp2 or mp3; PCM WAVE holding at
    // least a tenth of a second) and puts it on the stream at its start, not
    // playing. False for a refused file (no message) or a driver failure.
    bool OpenAudioFile(const QString& strFileName);
    // Puts the open file on the stream again from fSeconds (playing on when
    // it was playing). True also when already within 5 ms of it.
    bool SeekAudioFile(float fSeconds);
    // Stops the stream and forgets the file. Always true.
    bool CloseAudioFile();
    int32_t TotalSamples() const { return m_lTotalSamples; }
    float FileLengthSeconds() const { return m_sFileLengthSeconds; }
    // Duration of the played audio as a multiple of the file time (0.5 plays
    // twice as fast); the pipe's stretch factor is its inverse.
    float TimeStretch() const;
    void SetTimeStretch(float sRatio);
    // Reads the level meter now and reports the levels to the owner.
    void UpdateLevels() { LevelUpdate(); }

    // The handle by which the driver names this engine's mailbox.
    uintptr_t MessageWindowHandle() const { return m_uMessageWindowHandle; }
    int16_t StreamNumber() const { return m_iStreamNumber; }
    uint32_t PipeHandle() const { return m_uPipeHandle; }
    int32_t StreamMask() const { return m_lStreamMask; }

    // --- iFluvPlayFrmCallback ---
    void BufferFinished(intptr_t, intptr_t) override { }
    void EndOfFile() override;
    void LevelUpdate() override;

private:
    bool OpenPipe();
    void ClosePipe();
    bool HasStream() const { return m_uPipeHandle != 0 && m_lStreamMask != 0; }
    // The engine's pattern for a driver failure: PlayerError(-1, strError) to
    // the owner, the driver's error display with strDisplay while
    // ReportErrors, and a log line.
    void DriverFailure(const QString& strError, const QString& strDisplay, const QString& strLog, int32_t lLevel = 5);
    void Warn(const QString& strText) const;
    void Log(const QString& strText, int32_t lIndent = 0, int32_t lLevel = 5) const;
    // Reads the position in unit lUnit (1 frames, 0 ms); false on failure.
    bool ReadPosition(int32_t lUnit, int32_t& lPlayed, int32_t& lRemaining);

    int32_t m_lPlayerReference = 0;
    int32_t m_lWaveDeviceNumber = 1;
    int16_t m_iChannels = 2;
    int32_t m_lSampleRate = 44100;
    enFluvStatus m_status = efsClosed;
    bool m_bPlaying = false;
    bool m_bIsPaused = false;
    bool m_bReportErrors = true;
    int16_t m_iLeftLevel = 0;
    int16_t m_iRightLevel = 0;
    float m_sPlayVolume = 0;
    uint32_t m_uPipeHandle = 0;
    int16_t m_iPipeOutput = 0; // the output the pipe was obtained on
    int16_t m_iStreamNumber = 0;
    int32_t m_lStreamMask = 0;
    bool m_bStretchSupported = false;
    bool m_bSpeedSupported = false;
    float m_sPendingStretch = 0;
    float m_sPendingSpeed = 0;
    QString m_strOpenFileName;
    int32_t m_lTotalSamples = 0;
    float m_sFileLengthSeconds = 0;
    IFluvPlayCallback* m_pCallBack = nullptr;
    frmFluvPlay* m_pFvPlay = nullptr;
    uintptr_t m_uMessageWindowHandle = 0;
};

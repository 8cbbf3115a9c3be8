/*
 * Plays files on a Digigram card whose driver reads and plays the file itself, on one stream of a
 * pipe taken from the pipe pool. The construct sequence creates and registers the frmFluvPlay
 * mailbox; InitialiseFluvane opens a pipe and stream; OpenAudioFile, SeekAudioFile and
 * CloseAudioFile put files on that stream; StartPlayback and PausePlayback drive it;
 * TerminateFluvane undoes it all. The mailbox, pointed back at this object through clsFVPlay,
 * carries driver notices posted to the registered handle back in as calls such as EndOfFile.
 * HasStream, needing both a pipe handle and a stream mask, gates most driver calls, and speed and
 * stretch set while not playing are held pending until StartPlayback applies them.
 */
#include "audio/digigram/cFluvPlayDH3.h"

#include "audio/digigram/DigigramDriver.h"
#include "audio/digigram/DigigramPipePool.h"
#include "audio/digigram/DigigramWindows.h"
#include "audio/digigram/PlayableWave.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "audio/engines/IFluvPlayCallback.h"
#include "common/helpers/Prompter.h"
#include "common/ProblemReport.h"
#include "common/helpers/cqdFileFunctions.h"
#include "audio/engines/frmFluvPlay.h"
#include "audio/components/qdAudio.h"

#include <QFile>
#include <cmath>

namespace {
const QString kTag = QStringLiteral("DHPlay");

// Rounds to the nearest whole number, halves to even.
int32_t RoundEven(double dValue)
{
    // Depends on the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::nearbyint(dValue));
}

QString BoolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

QString Num(double d)
{
    return QString::number(d, 'g', 7);
}
} // namespace

// SetPlaySpeed(1) and SetTimeStretch(1) only log here, because neither is marked supported until
// OpenPipe reads the pipe's capabilities; SetWaveDeviceNumber(1) asks the driver for its output
// count and keeps the default 1 when it gives none.
cFluvPlayDH3::cFluvPlayDH3()
{
    Log(QStringLiteral("Start Class_Initialise"), 1);
    Log(QStringLiteral("Read Settings"));
    ReadEngineSettings();

    Log(QStringLiteral("Check QDAudio"));
    int16_t zeros[128] = {};
    float left = 0, right = 0;
    // The size is passed in bytes (256) with 2 channels; any nonzero result is reported as a
    // problem with the audio component.
    if (AudioScanBufferForMaxLevel(zeros, int32_t(sizeof(zeros)), 2, left, right, 48) != 0)
        ReportProblem(QStringLiteral("accessing a core component of Quendra Fluvane (qdAudio)"));

    Log(QStringLiteral("Create fFvPlay"));
    SetPlaySpeed(1);
    SetTimeStretch(1);
    SetChannels(2);
    m_lSampleRate = 44100;
    m_pFvPlay = new frmFluvPlay;

    Log(QStringLiteral("Load fFvPlay"));
    m_pFvPlay->Load();
    m_pFvPlay->clsFVPlay = this;
    // The handle is what the driver is later told to post to; it stays valid until the destructor
    // unregisters it.
    m_uMessageWindowHandle = RegisterDigigramWindow(m_pFvPlay);

    SetReportErrors(true);
    Log(QStringLiteral("Set WaveDeviceNumber"));
    SetWaveDeviceNumber(1);
    Log(QStringLiteral("Finish Class_Initialise"), 2);
}

cFluvPlayDH3::~cFluvPlayDH3()
{
    Log(QStringLiteral("Start Class_Terminate"), 1);
    Log(QStringLiteral("Call TerminateFluvane"));
    // The order is needed: TerminateFluvane closes file and pipe and raises Terminated while the
    // callback is still set, and the handle is unregistered before the mailbox is deleted so
    // PostDigigramNotice can no longer find it.
    TerminateFluvane();
    Log(QStringLiteral("Clear Callback handler"));
    m_pCallBack = nullptr;
    if (m_pFvPlay) {
        Log(QStringLiteral("Set fFvPlay.cFvPlay=Nothing"));
        UnregisterDigigramWindow(m_uMessageWindowHandle);
        m_pFvPlay->clsFVPlay = nullptr;
        Log(QStringLiteral("Unload fFvPlay"));
        m_pFvPlay->Unload();
        Log(QStringLiteral("Set fFvPlay=nothing"));
        delete m_pFvPlay; // pending notices go with it
        m_pFvPlay = nullptr;
        m_uMessageWindowHandle = 0;
    }
    Log(QStringLiteral("Finish Class_Terminate"), 2);
}

void cFluvPlayDH3::Log(const QString& strText, int32_t lIndent, int32_t lLevel) const
{
    EngineLog(kTag, m_lPlayerReference, strText, lLevel, lIndent);
}

void cFluvPlayDH3::Warn(const QString& strText) const
{
    Prompter::Current().MessageBox(strText, FluvaneAppTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
}

void cFluvPlayDH3::DriverFailure(const QString& strError, const QString& strDisplay, const QString& strLog,
                                 int32_t lLevel)
{
    // PlayerError reaches the owner even when ReportErrors is off; only the driver's own error
    // display depends on it.
    if (m_pCallBack)
        m_pCallBack->PlayerError(-1, strError);
    if (m_bReportErrors) {
        DigigramDriver& driver = CurrentDigigramDriver();
        driver.TOOLDisplayError(driver.TOOLGetLastError(0, 0), strDisplay, -1, 0);
    }
    Log(strLog, 0, lLevel);
}

int32_t cFluvPlayDH3::AddArray(const std::vector<int16_t>&, int32_t)
{
    // The card reads the file itself, so sample arrays are ignored and 0 is returned.
    return 0;
}

void cFluvPlayDH3::SetCallBack(IFluvPlayCallback* pCallBack)
{
    Log(QStringLiteral("Start Set Callback: (") +
            (pCallBack ? QStringLiteral("<Callback>") : QStringLiteral("Nothing")) + QLatin1Char(')'),
        1);
    m_pCallBack = pCallBack;
    Log(QStringLiteral("Finish Set Callback"), 2);
}

void cFluvPlayDH3::SetChannels(int16_t iChannels)
{
    Log(QStringLiteral("Start Set Channels: ") + QString::number(iChannels), 1);
    // Any count other than 1 or 2 leaves the previous count in place.
    if (iChannels != 1 && iChannels != 2) {
        if (m_bReportErrors)
            Warn(QStringLiteral("Invalid Channels Specified : \nMax = 2"));
        Log(QStringLiteral("Exit as invalid Channels specified"), 2);
        return;
    }
    m_iChannels = iChannels;
    Log(QStringLiteral("Finish Set Channels"), 2);
}

void cFluvPlayDH3::SetReportErrors(bool bReportErrors)
{
    Log(QStringLiteral("Start Set ReportErrors: ") + BoolText(bReportErrors), 1);
    m_bReportErrors = bReportErrors;
    Log(QStringLiteral("Finish Set ReportErrors"), 2);
}

void cFluvPlayDH3::SetPlayerReference(int32_t lReference)
{
    Log(QStringLiteral("Start Set PlayerReference: ") + QString::number(lReference), 1);
    m_lPlayerReference = lReference;
    Log(QStringLiteral("Finish Set PlayerReference: ") + QString::number(lReference), 2);
}

void cFluvPlayDH3::SetWaveDeviceNumber(int32_t lDevice)
{
    Log(QStringLiteral("Start WaveDeviceNumber: ") + QString::number(lDevice), 1);
    int16_t outputs = 0;
    if (CurrentDigigramDriver().TOOLHowManyTotalOutputs(outputs) == 0) {
        Log(QStringLiteral("Exit WaveDeviceNumber: the driver gave no output count"), 2);
        return;
    }
    // Each device is a pair of outputs: 6 outputs allow 3 devices, while 5 give 2.5 and 3 give
    // 1.5, both rounded to 2.
    const int32_t max = RoundEven(double(outputs) / 2.0);
    if (lDevice < 1 || lDevice > max) {
        if (m_bReportErrors)
            Warn(QStringLiteral("FluvPlay: Invalid Digigram Output Device Number Specified : %1\nMax = %2")
                     .arg(lDevice)
                     .arg(max));
        Log(QStringLiteral("Exit as invalid Digigram Output Device Number specified (Max=%1)").arg(max), 2);
        // A card without a pair of outputs leaves no device to play on.
        if (max < 1)
            m_lWaveDeviceNumber = 0;
        return;
    }
    m_lWaveDeviceNumber = lDevice;
    Log(QStringLiteral("Finish WaveDeviceNumber"), 2);
}

bool cFluvPlayDH3::OpenPipe()
{
    if (m_lWaveDeviceNumber < 1)
        return false;
    // Device n plays on output 2n-1, the first of its pair: device 1 gives output 1, device 3
    // gives output 5.
    const auto output = int16_t((m_lWaveDeviceNumber - 1) * 2 + 1);
    // The slot is asked afresh: a slot number left from an earlier pipe must
    // never pass for a slot of this one.
    int16_t stream = 0;
    // A return of 0 means no pipe; otherwise stream is set to the slot taken on it.
    const uint32_t pipe = AllocateDigigramPipe(output, stream);
    if (pipe == 0)
        return false;
    if (stream < 1 || stream > 8) {
        // All eight streams of the pipe are taken: playing on another
        // engine's stream would disturb it, so the use is given back.
        ReleaseDigigramPipe(output, 0);
        Log(QStringLiteral("No free stream on the Digigram pipe of output %1").arg(output));
        return false;
    }
    // The members change only on success, so a failed OpenPipe leaves the previous pipe fields
    // untouched.
    m_uPipeHandle = pipe;
    m_iPipeOutput = output;
    m_iStreamNumber = stream;
    const DigigramPipe info = GetDigigramPipeInfo(pipe);
    m_bStretchSupported = info.StretchSupported;
    m_bSpeedSupported = info.SpeedSupported;
    return true;
}

void cFluvPlayDH3::ClosePipe()
{
    // Given back on the output it was obtained on, whatever the device
    // number has become since.
    ReleaseDigigramPipe(m_iPipeOutput, m_iStreamNumber);
    // Clearing the handle makes HasStream and OpenAudioFile see no pipe; the speed and stretch
    // support flags are kept.
    m_uPipeHandle = 0;
    m_iPipeOutput = 0;
    m_iStreamNumber = 0;
}

int32_t cFluvPlayDH3::InitialiseFluvane()
{
    Log(QStringLiteral("Start InitialiseFluvane"), 1);
    // Returns 0 at once when already running, without touching the pipe.
    if (m_status == efsRunning) {
        Log(QStringLiteral("Exit as already running"), 2);
        return 0;
    }
    m_status = efsInitialising;
    if (!OpenPipe()) {
        if (m_pCallBack)
            m_pCallBack->PlayerError(-1, QStringLiteral("Couldn't Initialise Digigram Pipe"));
        // TerminateFluvane marks the engine closed and raises Terminated after the PlayerError
        // above.
        TerminateFluvane();
        Log(QStringLiteral("Exit - Failed to InitPipe "), 2);
        return -1;
    }
    // With no file open HasStream is false, so this only keeps the volume; OpenAudioFile applies
    // it to the stream.
    SetPlayVolume(m_sPlayVolume);
    m_status = efsRunning;
    m_bPlaying = false;
    m_bIsPaused = false;
    if (m_pCallBack) {
        Log(QStringLiteral("Raising Initialised Callback"));
        m_pCallBack->Initialised();
    }
    Log(QStringLiteral("Finish InitialiseFluvane"), 2);
    return 0;
}

int32_t cFluvPlayDH3::TerminateFluvane()
{
    Log(QStringLiteral("Start TerminateFluvane"), 1);
    // Calling it again is harmless: a closed engine returns 0 with no callbacks.
    if (m_status == efsClosed) {
        Log(QStringLiteral("Exit - already closed"), 2);
        return 0;
    }
    m_status = efsClosing;
    // The file is closed before the pipe, as its stream lives on that pipe.
    if (m_lStreamMask != 0)
        CloseAudioFile();
    if (m_uPipeHandle != 0)
        ClosePipe();
    m_status = efsClosed;
    m_bPlaying = false;
    m_bIsPaused = false;
    m_iLeftLevel = 0;
    m_iRightLevel = 0;
    if (m_pCallBack) {
        Log(QStringLiteral("Raising Terminated Callback"));
        m_pCallBack->Terminated();
    }
    Log(QStringLiteral("Finish TerminateFluvane"), 2);
    return 0;
}

bool cFluvPlayDH3::LoadAudioEngine()
{
    int16_t outputs = 0;
    // True only when the driver reports at least one output.
    if (CurrentDigigramDriver().TOOLHowManyTotalOutputs(outputs) == 0 || outputs == 0)
        return false;
    // With no pipe open, one is opened and released at once only to read its speed and stretch
    // support, which stay set after ClosePipe; a failed probe still returns true.
    if (m_uPipeHandle == 0 && OpenPipe())
        ClosePipe();
    return true;
}

bool cFluvPlayDH3::ReadPosition(int32_t lUnit, int32_t& lPlayed, int32_t& lRemaining)
{
    DigigramDriver& driver = CurrentDigigramDriver();
    // The time unit is set on the shared driver object, so each read sets it afresh rather than
    // trusting an earlier call.
    driver.TOOLSetTimeUnit(lUnit);
    return driver.TOOLStreamGetPosition(m_uPipeHandle, 0, m_lStreamMask, lPlayed, lRemaining) != 0;
}

bool cFluvPlayDH3::OpenAudioFile(const QString& strFileName)
{
    if (m_uPipeHandle == 0 || m_iStreamNumber < 1)
        return false;
    if (!qdFileFunctions.FileExists(strFileName))
        return false;
    const QString extension = qdFileFunctions.GetExtension(strFileName).toLower();
    if (extension != QLatin1String("wav") && extension != QLatin1String("mp2") && extension != QLatin1String("mp3"))
        return false;
    // A file cut short while it was being written is taken as the samples it
    // holds, as the card plays it.
    PlayableWave wave;
    if (ReadPlayableWave(QFile::encodeName(strFileName).toStdString(), wave) != pwOk)
        return false;
    // Every accepted extension goes through ReadPlayableWave, so only a RIFF WAVE file with format
    // tag 1 gets past here.
    if (wave.FormatTag != 1)
        return false;
    // Less than a tenth of a second is refused: at 176400 bytes per second, anything under 17640
    // data bytes.
    if (int64_t(wave.DataLength) * 10 < int64_t(wave.AvgBytesPerSec))
        return false;

    DigigramDriver& driver = CurrentDigigramDriver();
    m_pFvPlay->BeginOpening(); // notices about an earlier file are dropped
    // Stream n is bit n-1: stream 3 gives mask 4.
    m_lStreamMask = int32_t(1u << (m_iStreamNumber - 1));
    // The driver is told to post this stream's end-of-file notice to the mailbox handle; the same
    // call with 0 in place of fnEndOfFile withdraws it.
    driver.TOOLSetMsgNotifyHWnd(m_uPipeHandle, 0, m_lStreamMask, 4, 0, fnEndOfFile, m_uMessageWindowHandle);
    // Stored before TOOLPlayFile and cleared again on failure; SeekAudioFile and CloseAudioFile
    // treat an empty name as no file.
    m_strOpenFileName = strFileName;
    if (driver.TOOLPlayFile(m_uPipeHandle, m_lStreamMask, strFileName, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, -1999.0f, 0) ==
        0) {
        m_strOpenFileName.clear();
        // The stream holds no file of ours: no notices, no mask.
        driver.TOOLSetMsgNotifyHWnd(m_uPipeHandle, 0, m_lStreamMask, 4, 0, 0, m_uMessageWindowHandle);
        m_lStreamMask = 0;
        DriverFailure(QStringLiteral("Couldn't Open Digigram Stream"), QStringLiteral("Couldn't Open Digigram Stream"),
                      QStringLiteral("Call to TOOLPlayFile failed "));
        return false;
    }

    int32_t played = 0, remaining = 0;
    // The length is read twice, in frames and in milliseconds, to derive the sample rate below.
    if (ReadPosition(1, played, remaining))
        m_lTotalSamples = played + remaining;
    if (ReadPosition(0, played, remaining))
        m_sFileLengthSeconds = float(double(played) + double(remaining)) / 1000.0f;
    if (m_sFileLengthSeconds > 0) {
        // Frames per millisecond picks a rate: 441000 frames over 10 s gives 44.1, rounded to 44,
        // so 44100; 220500 over 10 s gives 22.05, so 22050. A k not listed keeps the previous rate
        // and warns.
        const int32_t k = RoundEven(double(m_lTotalSamples) / double(m_sFileLengthSeconds) / 1000.0);
        int32_t rate = 0;
        switch (k) {
        case 8: rate = 8000; break;
        case 11: rate = 11025; break;
        case 16: rate = 16000; break;
        case 22: rate = 22050; break;
        case 32: rate = 32000; break;
        case 33: rate = 33075; break;
        case 44: rate = 44100; break;
        case 48: rate = 48000; break;
        case 88: rate = 88200; break;
        case 96: rate = 96000; break;
        default: break;
        }
        if (rate != 0)
            m_lSampleRate = rate;
        else
            Warn(QStringLiteral("There was problem calculating the Sample Rate - File Length=%1, Length=%2")
                     .arg(m_lTotalSamples)
                     .arg(Num(m_sFileLengthSeconds)));
    }
    // Now HasStream is true with the new mask, so the stored volume reaches the stream.
    SetPlayVolume(m_sPlayVolume);
    return true;
}

bool cFluvPlayDH3::SeekAudioFile(float fSeconds)
{
    if (!HasStream() || m_strOpenFileName.isEmpty())
        return false;
    // Close enough to the target means no driver call at all.
    if (WithinTolerance(double(float(SecondsPlayed())), double(fSeconds), 0.005))
        return true;
    const bool wasPlaying = m_bPlaying;
    // Milliseconds rounded to nearest: 12.3456 s gives 12346; a negative start is clamped to 0
    // below.
    const auto startMs = int32_t(std::lround(double(fSeconds) * 1000.0));
    // The file is put on the stream again from the new start rather than moved within, which
    // leaves it not playing.
    if (CurrentDigigramDriver().TOOLPlayFile(m_uPipeHandle, m_lStreamMask, m_strOpenFileName, 1, 0, 0, 0, 10,
                                             std::max(0, startMs), 0, 0, 0, 20, 20, -1999.0f, 0) == 0) {
        DriverFailure(QStringLiteral("Couldn't Open Digigram Stream"), QStringLiteral("Couldn't Open Digigram Stream"),
                      QStringLiteral("Call to TOOLPlayFile failed "));
        return false;
    }
    // Cleared so the StartPlayback below takes the start path, not the resume-from-pause path.
    m_bIsPaused = false;
    if (wasPlaying)
        StartPlayback();
    return true;
}

bool cFluvPlayDH3::CloseAudioFile()
{
    // Nothing open means nothing to do, and true.
    if (m_uPipeHandle == 0 || m_lStreamMask == 0 || m_strOpenFileName.isEmpty())
        return true;
    DigigramDriver& driver = CurrentDigigramDriver();
    // A failed stop is reported but cleanup continues, so the engine keeps no mask or name for a
    // stream it has let go.
    if (driver.TOOLStreamStop(m_uPipeHandle, 0, m_lStreamMask, 0) == 0)
        DriverFailure(QStringLiteral("Couldn't stop Digigram Stream"), QStringLiteral("Couldn't stop Digigram stream"),
                      QStringLiteral("Call to TOOLStreamStop failed "));
    // The notice is withdrawn before BeginOpening, so one posted just before the withdrawal is
    // still dropped.
    driver.TOOLSetMsgNotifyHWnd(m_uPipeHandle, 0, m_lStreamMask, 4, 0, 0, m_uMessageWindowHandle);
    m_pFvPlay->BeginOpening(); // an end-of-file notice already queued is dropped
    m_lTotalSamples = 0;
    m_sFileLengthSeconds = 0;
    m_lStreamMask = 0;
    m_strOpenFileName.clear();
    return true;
}

void cFluvPlayDH3::StartPlayback()
{
    Log(QStringLiteral("Start StartPlayback"), 1);
    if (!HasStream()) {
        Log(QStringLiteral("Exit as no Pipe or Stream open"), 2);
        return;
    }
    DigigramDriver& driver = CurrentDigigramDriver();
    // The ratio is turned into the pipe's factor (ratio 0.5 gives factor 2), which is set only
    // when the current factor can be read and differs.
    if (m_sPendingStretch != 0 && m_bStretchSupported) {
        float factor = 0;
        const float wanted = 1.0f / m_sPendingStretch;
        if (driver.TOOLPipeGetStretch(m_uPipeHandle, factor) != 0 && wanted != factor &&
            driver.TOOLPipeSetStretch(m_uPipeHandle, wanted) == 0)
            DriverFailure(QStringLiteral("Couldn't change Digigram Pipe Speed (Stretch)"),
                          QStringLiteral("Couldn't change Digigram Pipe Speed (Stretch)"),
                          QStringLiteral("Call to TOOLPipeSetStretch failed"));
    }
    // Pending values are cleared whether they were applied or not, including when the board does
    // not support them.
    m_sPendingStretch = 0;
    if (m_sPendingSpeed != 0 && m_bSpeedSupported) {
        float speed = 0;
        if (driver.TOOLPipeGetSpeed(m_uPipeHandle, speed) != 0 && speed != m_sPendingSpeed &&
            driver.TOOLPipeSetSpeed(m_uPipeHandle, m_sPendingSpeed) == 0)
            DriverFailure(QStringLiteral("Couldn't change Digigram Pipe Speed"),
                          QStringLiteral("Couldn't change Digigram Pipe Speed"),
                          QStringLiteral("Call to TOOLPipeSetSpeed failed"));
    }
    m_sPendingSpeed = 0;
    // A paused stream is resumed through TOOLStreamPause; otherwise the stream is started.
    const int32_t result = m_bIsPaused ? driver.TOOLStreamPause(m_uPipeHandle, 0, m_lStreamMask, 0)
                                       : driver.TOOLStreamStart(m_uPipeHandle, 0, m_lStreamMask);
    if (result == 0) {
        DriverFailure(QStringLiteral("Couldn't start Digigram Playing"),
                      QStringLiteral("Couldn't start Digigram Playing"),
                      QStringLiteral("Call to ToolStreamPause/Start failed"), 2);
        Log(QStringLiteral("Exit StartPlayback"), 2);
        return;
    }
    m_bPlaying = true;
    m_bIsPaused = false;
    Log(QStringLiteral("Raising Playing Callback"));
    if (m_pCallBack)
        m_pCallBack->Playing();
    Log(QStringLiteral("Finish StartPlayback"), 2);
}

void cFluvPlayDH3::PausePlayback()
{
    Log(QStringLiteral("Start PausePlayback"), 1);
    if (!HasStream()) {
        Log(QStringLiteral("Exit as no Pipehandle or StreamHandle"), 2);
        return;
    }
    // The flags and the Paused callback follow whatever the driver returns; m_bIsPaused makes the
    // next StartPlayback resume rather than start.
    CurrentDigigramDriver().TOOLStreamPause(m_uPipeHandle, 0, m_lStreamMask, -1);
    m_bPlaying = false;
    m_bIsPaused = true;
    Log(QStringLiteral("Raising Pause Callback"));
    if (m_pCallBack)
        m_pCallBack->Paused();
    Log(QStringLiteral("Finish PausePlayback"), 2);
}

void cFluvPlayDH3::SetPlaySpeed(float sSpeed)
{
    Log(QStringLiteral("Start Set PlaySpeed: ") + Num(sSpeed), 1);
    if (!m_bSpeedSupported) {
        Log(QStringLiteral("Exit Set PlaySpeed: Not Supported"), 2);
        return;
    }
    // While playing the speed goes to the pipe at once; otherwise it waits for StartPlayback.
    if (m_bPlaying) {
        m_sPendingSpeed = 0;
        if (CurrentDigigramDriver().TOOLPipeSetSpeed(m_uPipeHandle, sSpeed) == 0)
            DriverFailure(QStringLiteral("Couldn't change Digigram Pipe Speed (Speed)"),
                          QStringLiteral("Couldn't change Digigram Pipe Speed (Speed)"),
                          QStringLiteral("Call to TOOLPipeSetSpeed failed"));
    } else {
        m_sPendingSpeed = sSpeed;
    }
    Log(QStringLiteral("Finish Set PlaySpeed: ") + Num(sSpeed), 2);
}

float cFluvPlayDH3::PlaySpeed() const
{
    if (!m_bSpeedSupported)
        return 1;
    // A pending speed is reported before the driver's; without a pipe 1 is reported, and a failed
    // driver read gives 0.
    if (m_sPendingSpeed != 0)
        return m_sPendingSpeed;
    if (m_uPipeHandle == 0)
        return 1;
    float speed = 0;
    return CurrentDigigramDriver().TOOLPipeGetSpeed(m_uPipeHandle, speed) != 0 ? speed : 0.0f;
}

void cFluvPlayDH3::SetTimeStretch(float sRatio)
{
    Log(QStringLiteral("Start Set TimeStretch: ") + Num(sRatio), 1);
    if (!m_bStretchSupported) {
        Log(QStringLiteral("Exit Set TimeStretch: Not Supported"), 2);
        return;
    }
    // A pending value of 0 means none, so a ratio of 0 set while stopped is never applied.
    if (m_bPlaying) {
        m_sPendingStretch = 0;
        DigigramDriver& driver = CurrentDigigramDriver();
        float factor = 0;
        const float wanted = 1.0f / sRatio;
        if (driver.TOOLPipeGetStretch(m_uPipeHandle, factor) != 0 && wanted != factor &&
            driver.TOOLPipeSetStretch(m_uPipeHandle, wanted) == 0)
            DriverFailure(QStringLiteral("Couldn't change Digigram Pipe Speed (Stretch)"),
                          QStringLiteral("Couldn't change Digigram Pipe Speed (Stretch)"),
                          QStringLiteral("Call to TOOLPipeSetStretch failed"));
    } else {
        m_sPendingStretch = sRatio;
    }
    Log(QStringLiteral("Finish Set TimeStretch: ") + Num(sRatio), 2);
}

float cFluvPlayDH3::TimeStretch() const
{
    if (!m_bStretchSupported)
        return 1;
    if (m_sPendingStretch != 0)
        return m_sPendingStretch;
    if (m_uPipeHandle == 0)
        return 1;
    float factor = 0;
    // A factor the driver cannot report reads as no stretch.
    if (CurrentDigigramDriver().TOOLPipeGetStretch(m_uPipeHandle, factor) == 0 || factor == 0)
        return 1;
    // A pipe factor of 2 reads as a ratio of 0.5.
    return 1.0f / factor;
}

void cFluvPlayDH3::SetPlayVolume(float sVolume)
{
    // The volume is kept even without a stream, for OpenAudioFile to apply later.
    m_sPlayVolume = sVolume;
    if (!HasStream())
        return;
    // Maps volume to decibels with 100 as full level: 100 gives 0, 10 gives -55, 1 or less gives
    // -110.
    const float level = sVolume >= 1 ? float(110.0 * std::log(double(sVolume)) / std::log(100.0) - 110.0) : -110.0f;
    if (CurrentDigigramDriver().TOOLStreamSetPanLevel(m_uPipeHandle, m_lStreamMask, level, -110.0f, -110.0f, level) ==
        0)
        DriverFailure(QStringLiteral("Couldn't set Digigram Level"), QStringLiteral("Couldn't change Digigram Level"),
                      QStringLiteral("Call to TOOLStreamSetPanLevel failed"));
}

void cFluvPlayDH3::LevelUpdate()
{
    if (!HasStream())
        return;
    float left = 0, right = 0, leftPeak = 0, rightPeak = 0;
    int32_t overLeft = 0, overRight = 0;
    // A failed read keeps the previous levels: its values are not readings.
    if (CurrentDigigramDriver().TOOLStreamGetVuMeter(m_uPipeHandle, 0, m_lStreamMask, left, right, leftPeak, rightPeak,
                                                     overLeft, overRight) != 0) {
        auto scale = [](float sDb) {
            // Maps -110 to 0 dB onto 0 to 100: -55 dB gives 50; a reading above 0 dB goes past
            // 100, and the clamp keeps it within int16_t.
            const float value = (sDb + 110.0f) / 110.0f * 100.0f;
            return int16_t(std::clamp<float>(std::nearbyint(value), -32768.0f, 32767.0f));
        };
        m_iLeftLevel = scale(left);
        m_iRightLevel = scale(right);
    }
    // The owner is called even after a failed read, with the previous levels.
    if (m_pCallBack) {
        int16_t l = m_iLeftLevel, r = m_iRightLevel;
        m_pCallBack->LevelUpdate(l, r);
    }
}

void cFluvPlayDH3::EndOfFile()
{
    // Without an open file the notice cannot be about a file of ours (it was
    // posted before the file was closed).
    if (m_uPipeHandle == 0 || m_lStreamMask == 0)
        return;
    int32_t played = 0, remaining = 0;
    // The notice counts as the end only when the position cannot be read, the played frames have
    // reached the total, or nothing remains: with 441000 total frames and 441000 played,
    // BufferAvailable(-1) is raised.
    if (!ReadPosition(1, played, remaining) || played >= m_lTotalSamples || remaining == 0) {
        if (m_pCallBack)
            m_pCallBack->BufferAvailable(-1);
    }
}

double cFluvPlayDH3::SamplesPlayed()
{
    if (!HasStream())
        return 0;
    int32_t played = 0, remaining = 0;
    // Frames played, or 0 without a stream or on a failed read.
    return ReadPosition(1, played, remaining) ? double(played) : 0.0;
}

double cFluvPlayDH3::SecondsPlayed()
{
    if (!HasStream())
        return 0;
    int32_t played = 0, remaining = 0;
    // Milliseconds to seconds: 12345 gives 12.345; 0 without a stream or on a failed read.
    return ReadPosition(0, played, remaining) ? double(played) / 1000.0 : 0.0;
}

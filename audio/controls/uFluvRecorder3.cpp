/*
 * Drives one audio recording at a time from a capture engine into a file, either written straight
 * to the destination or to a temporary file in the destination's folder that replaces it on save.
 * RecordAudio opens the file now or, with delayed creation, on the first resume, and starts the
 * engine either writing or waiting for a level above the trigger. Engine callbacks then feed
 * samples to the writer, resume on the trigger, and start or stop a 50 ms position timer.
 * PositionTick turns engine seconds plus paused time into seconds and a percentage of a limit
 * taken from free disk space or the caller's maximum, pausing when the limit is reached.
 * CloseRecording stops the engine, finishes the file, saves or discards it and resets the
 * per-recording state; m_lRecordingCount changes for each opened file so code that emits a signal
 * can tell whether a handler started another recording meanwhile.
 */
#include "audio/controls/uFluvRecorder3.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "audio/base/FluvaneNumbers.h"
#include "audio/components/AudioFileComponent.h"
#include "audio/components/FormatSettingsComponent.h"
#include "audio/components/MultimediaAPI.h"
#include "audio/controls/IPropertyBag.h"
#include "audio/engines/cFluvRecord3.h"
#include "common/GetTempFile.h"
#include "common/ProblemReport.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// Log tags: kTag for entries made through Log, kCreateTag for construction, kPropertiesTag for the
// property-bag methods; kIndent and kOutdent are passed to EngineLog at the start and end of a
// method.
const QString kTag = QStringLiteral("FV3Record");
const QString kCreateTag = QStringLiteral("FV3Rec");
const QString kPropertiesTag = QStringLiteral("FV3REC");
constexpr int32_t kIndent = 1;
constexpr int32_t kOutdent = 2;
// Upper bound for m_lRecordingCount; OpenRecordingFile wraps the counter to 0 once it goes past
// this, so adding one never overflows int32_t.
constexpr int32_t kRecordingCountLimit = 1073741824; // 2^30
// Stands in for errno when a call failed but errno is 0, so a failure is never reported as 0,
// which callers read as success.
constexpr int32_t kFileAccessError = 75;             // when the system gives no reason

// Text is read with LeadingNumber, rounded to the nearest integer and clamped to the int32_t
// range, so a huge number becomes INT32_MAX instead of overflowing; other types go through
// QVariant::toInt, which gives 0 when it cannot convert.
int32_t VariantInt(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return int32_t(std::clamp(std::nearbyint(LeadingNumber(v.toString())), double(INT32_MIN), double(INT32_MAX)));
    return v.toInt();
}

// Text equal to True in any letter case, after trimming, is true; other text is true exactly when
// LeadingNumber gives a nonzero value; other types use QVariant::toBool.
bool VariantBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        return LeadingNumber(t) != 0;
    }
    return v.toBool();
}

// The message strerror gives for the number, decoded from the local 8-bit encoding.
QString ErrnoText(int lErrno)
{
    return QString::fromLocal8Bit(std::strerror(lErrno));
}

// A plain file of that name (what a directory search for it finds).
bool IsPlainFile(const QString& strPath)
{
    // A directory or a missing path gives false; QFileInfo follows symbolic links, so a link to a
    // plain file counts as one.
    const QFileInfo info(strPath);
    return info.exists() && info.isFile();
}

// A relative name is resolved against the current directory, so a bare file name gives that
// directory.
QString FolderOf(const QString& strPath)
{
    return QFileInfo(strPath).absolutePath();
}

// Removes a file; 0 or the system's error number.
int RemoveFile(const QString& strPath)
{
    // encodeName gives the path in the file system's encoding for the POSIX call; unlink sets
    // errno on failure, and the fallback covers a zero value.
    const QByteArray path = QFile::encodeName(strPath);
    if (::unlink(path.constData()) == 0)
        return 0;
    return errno == 0 ? kFileAccessError : errno;
}
} // namespace

uFluvRecorder3::uFluvRecorder3(QObject* pParent) : QObject(pParent)
{
    EngineLog(kCreateTag, m_lRecorderReference, QStringLiteral("Start UserControl_Initialize"), 5, kIndent);
    ReadEngineSettings();
    // Default format until RecordAudio supplies one: Wave, format tag 1, 16 bits, 2 channels,
    // 44100 Hz.
    m_format.SetFileType(aftWave);
    m_format.SetFormatTag(1);
    m_format.SetBitsPerSample(16);
    m_format.SetChannels(2);
    m_format.SetSampleRate(44100);
    // Bytes of one frame over all channels, here 16 / 8 * 2 = 4; AudioArrayReceived divides
    // written bytes by it to count frames.
    m_lBytesPerFrame = int32_t(std::nearbyint(m_format.BitsPerSample() / 8.0 * m_format.Channels()));
    m_pEngine = std::make_unique<cFluvRecord3>();
    m_pEngine->SetCallBack(this);
    m_pEngine->SetRecorderReference(m_lRecorderReference);
    m_pWriter = std::make_unique<AudioFileComponent>();
    // PositionTick runs every 50 ms, but only between the Initialised callback, which starts the
    // timer, and Terminated, which stops it.
    m_tmrPosition.setInterval(50);
    connect(&m_tmrPosition, &QTimer::timeout, this, &uFluvRecorder3::PositionTick);
    // Must follow the engine's creation, since it sets the engine's rate and channels; an invalid
    // value shows a message box and leaves the engine's own values.
    SetSoundcardFormat(EngineSettings().SampleRate, EngineSettings().Channels);
    EngineLog(kCreateTag, m_lRecorderReference, QStringLiteral("Finish UserControl_Initialize"), 5, kOutdent);
}

uFluvRecorder3::~uFluvRecorder3()
{
    Log(QStringLiteral("Start UserControl_Terminate"), 5, kIndent);
    // CloseRecording takes the flag by reference and clears it when no frames were written, so a
    // recording in progress is saved on destruction and an empty one is discarded.
    bool save = true;
    CloseRecording(save);
    if (m_pEngine) {
        m_pEngine->TerminateFluvane();
        m_pEngine->SetCallBack(nullptr);
        m_pEngine.reset();
    }
    m_pWriter.reset();
    Log(QStringLiteral("Finish UserControl_Terminate"), 5, kOutdent);
}

void uFluvRecorder3::Log(const QString& strText, int32_t lLevel, int32_t lIndent) const
{
    // Entries carry the current recorder reference, which SetRecorderReference can change.
    EngineLog(kTag, m_lRecorderReference, strText, lLevel, lIndent);
}

void uFluvRecorder3::Box(const QString& strText, bool bWarning) const
{
    // bWarning picks the warning icon, otherwise the information icon; only an OK button is
    // offered.
    Prompter::Current().MessageBox(strText, FluvaneAppTitle(),
                                   bWarning ? Prompter::Icon::Warning : Prompter::Icon::Information,
                                   Prompter::Buttons::Ok);
}

// ---- life cycle ------------------------------------------------------------

void uFluvRecorder3::InitProperties()
{
    EngineLog(kPropertiesTag, m_lRecorderReference, QStringLiteral("Start UserControl_InitProperties"), 5, kIndent);
    // The same values ReadProperties falls back on and WriteProperties passes as defaults.
    SetWaveBufferLengthms(50);
    SetNumberWaveRecordBuffers(20);
    SetNumberBuffersToCache(20);
    SetReportErrors(true);
    SetWaveInDeviceNumber(0);
    EngineLog(kPropertiesTag, m_lRecorderReference, QStringLiteral("Finish UserControl_InitProperties"), 5, kOutdent);
}

void uFluvRecorder3::ReadProperties(IPropertyBag& bag)
{
    EngineLog(kPropertiesTag, m_lRecorderReference, QStringLiteral("Start UserControl_ReadProperties"), 5, kIndent);
    // Each key on its own: one that cannot be read or applied leaves its
    // setting as it was.
    try {
        SetWaveBufferLengthms(VariantInt(bag.ReadProperty(QStringLiteral("WaveBufferLengthms"), 50)));
    } catch (...) { }
    try {
        // The default is a double here; VariantInt converts it with toInt, giving 20.
        const QVariant v = bag.ReadProperty(QStringLiteral("NumberWaveRecordBuffers"), 20.0);
        SetNumberWaveRecordBuffers(VariantInt(v));
    } catch (...) { }
    try {
        const int32_t count = VariantInt(bag.ReadProperty(QStringLiteral("NumberBuffersToCache"), 20));
        // Values outside int16_t are dropped rather than truncated, so 40000 leaves the cache
        // count unchanged instead of wrapping to a negative number.
        if (count >= INT16_MIN && count <= INT16_MAX)
            SetNumberBuffersToCache(int16_t(count));
    } catch (...) { }
    try {
        const QString text = bag.ReadProperty(QStringLiteral("AudioFormat"), m_format.FormatText()).toString();
        // The text is applied to a copy, so a text SetFormatText rejects leaves m_format as it
        // was; m_bHasFormat is not set here.
        AudioFormat format = m_format;
        if (format.SetFormatText(text))
            m_format = format;
    } catch (...) { }
    try {
        const int32_t device = VariantInt(bag.ReadProperty(QStringLiteral("WaveInDeviceNumber"), 0));
        if (device >= INT16_MIN && device <= INT16_MAX)
            SetWaveInDeviceNumber(int16_t(device));
    } catch (...) { }
    try {
        SetReportErrors(VariantBool(bag.ReadProperty(QStringLiteral("ReportErrors"), true)));
    } catch (...) { }
    EngineLog(kPropertiesTag, m_lRecorderReference, QStringLiteral("Finish UserControl_ReadProperties"), 5, kOutdent);
}

void uFluvRecorder3::WriteProperties(IPropertyBag& bag)
{
    EngineLog(kPropertiesTag, m_lRecorderReference, QStringLiteral("Start UserControl_WriteProperties"), 5, kIndent);
    // Values are read back from the engine, where the setters store them; AudioFormat's default is
    // an empty string, unlike the current format text ReadProperties falls back on.
    bag.WriteProperty(QStringLiteral("NumberWaveRecordBuffers"), int32_t(m_pEngine->NumberWaveBuffers()), 20);
    bag.WriteProperty(QStringLiteral("NumberBuffersToCache"), int32_t(m_pEngine->NumberBuffersToCache()), 20);
    bag.WriteProperty(QStringLiteral("WaveBufferLengthms"), m_pEngine->WaveBufferLengthms(), 50);
    bag.WriteProperty(QStringLiteral("WaveInDeviceNumber"), m_pEngine->WaveDeviceNumber(), 0);
    bag.WriteProperty(QStringLiteral("AudioFormat"), m_format.FormatText(), QString());
    bag.WriteProperty(QStringLiteral("ReportErrors"), m_bReportErrors, true);
    EngineLog(kPropertiesTag, m_lRecorderReference, QStringLiteral("Finish UserControl_WriteProperties"), 5, kOutdent);
}

// ---- properties ------------------------------------------------------------

enRecorderStatus uFluvRecorder3::Status() const
{
    // Order matters: a delayed file not yet created reports rsWaitingLevel though nothing is open;
    // then no format, the WMA type (Writer gives null) or a closed writer give rsClosed; then
    // waiting for the trigger; otherwise m_bWritingToDisk tells recording from paused.
    if (m_bDelayedCreate)
        return rsWaitingLevel;
    if (!m_bHasFormat || !Writer() || !WriterOpen())
        return rsClosed;
    if (m_bTriggerLevelActive)
        return rsWaitingLevel;
    return m_bWritingToDisk ? rsRecording : rsPaused;
}

int32_t uFluvRecorder3::WaveBufferLengthms() const
{
    return m_pEngine->WaveBufferLengthms();
}

void uFluvRecorder3::SetWaveBufferLengthms(int32_t lLength)
{
    // Zero or negative lengths are ignored, without PropertyChanged.
    if (lLength <= 0)
        return;
    m_pEngine->SetWaveBufferLengthms(lLength);
    emit PropertyChanged(QStringLiteral("WaveBufferLengthms"));
}

void uFluvRecorder3::SetRecordVolume(float sVolume)
{
    // Clamped to 0.1..500, so 0 becomes 0.1 and 1000 becomes 500; the clamped value is both kept
    // and passed to the engine.
    m_sRecordVolume = float(qdGeneralFunctions.ClampDouble(double(sVolume), 0.1, 500.0));
    m_pEngine->SetRecordVolume(m_sRecordVolume);
}

int16_t uFluvRecorder3::LeftLevel() const
{
    return m_pEngine->LeftLevel();
}

int16_t uFluvRecorder3::RightLevel() const
{
    return m_pEngine->RightLevel();
}

void uFluvRecorder3::SetReportErrors(bool bReportErrors)
{
    m_bReportErrors = bReportErrors;
    m_pEngine->SetReportErrors(bReportErrors);
    emit PropertyChanged(QStringLiteral("ReportErrors"));
}

int32_t uFluvRecorder3::NumberWaveRecordBuffers() const
{
    return m_pEngine->NumberWaveBuffers();
}

bool uFluvRecorder3::SetNumberWaveRecordBuffers(int32_t lCount)
{
    // A count of 0 or less leaves the setting unchanged and reports true; above 32767 it cannot
    // fit the engine's int16_t and reports false; neither raises PropertyChanged.
    if (lCount <= 0)
        return true;
    if (lCount > INT16_MAX)
        return false;
    m_pEngine->SetNumberWaveBuffers(int16_t(lCount));
    emit PropertyChanged(QStringLiteral("NumberWaveRecordBuffers"));
    return true;
}

int16_t uFluvRecorder3::NumberBuffersToCache() const
{
    return m_pEngine->NumberBuffersToCache();
}

void uFluvRecorder3::SetNumberBuffersToCache(int16_t iCount)
{
    // Passed on without a range check and without PropertyChanged.
    m_pEngine->SetNumberBuffersToCache(iCount);
}

bool uFluvRecorder3::SetSoundcardFormat(int32_t eSampleRate, int32_t eChannels)
{
    static const int32_t kRates[] = {8000, 11025, 22050, 33075, 44100, 48000, 96000};
    // Only the rates in kRates pass; any other is refused with a warning box even when
    // ReportErrors is off.
    if (std::find(std::begin(kRates), std::end(kRates), eSampleRate) == std::end(kRates)) {
        Box(QStringLiteral("Invalid SampleRate Specified, must be 8000, 11025, 22050, 33075, 44100, 48000,96000"),
            true);
        return false;
    }
    // Rate and channels are applied together, so a valid rate with 3 channels changes neither;
    // that case shows a box only when ReportErrors is on.
    if (eChannels == 1 || eChannels == 2) {
        m_pEngine->SetChannels(int16_t(eChannels));
        m_pEngine->SetSampleRate(eSampleRate);
    } else if (m_bReportErrors) {
        Box(QStringLiteral("Invalid Channels Specified : \nMax = 2"), true);
    }
    return false;
}

int32_t uFluvRecorder3::SampleRate() const
{
    return m_pEngine->SampleRate();
}

int32_t uFluvRecorder3::Channels() const
{
    return m_pEngine->Channels();
}

QString uFluvRecorder3::WaveInDeviceName() const
{
    return m_pEngine->DeviceName();
}

int16_t uFluvRecorder3::WaveInDeviceNumber() const
{
    return int16_t(m_pEngine->WaveDeviceNumber());
}

void uFluvRecorder3::SetWaveInDeviceNumber(int16_t iDevice)
{
    m_pEngine->SetWaveDeviceNumber(iDevice);
    emit PropertyChanged(QStringLiteral("WaveInDeviceNumber"));
}

void uFluvRecorder3::SetRecorderReference(int32_t lReference)
{
    Log(QStringLiteral("Start Set RecorderReference: %1").arg(lReference), 5, kIndent);
    m_lRecorderReference = lReference;
    m_pEngine->SetRecorderReference(lReference);
    Log(QStringLiteral("Finish Set RecorderReference: %1").arg(lReference), 5, kOutdent);
}

// ---- the file --------------------------------------------------------------

AudioFileComponent* uFluvRecorder3::Writer() const
{
    // The WMA type has no writer in this library.
    if (m_format.FileType() == aftWma)
        return nullptr;
    return m_pWriter.get();
}

bool uFluvRecorder3::WriterOpen() const
{
    const AudioFileComponent* writer = Writer();
    // False when Writer gives null, so the WMA type always reads as not open.
    return writer && writer->IsOpen();
}

bool uFluvRecorder3::EngineRunning() const
{
    // False once the engine is released or in any status other than efsRunning.
    return m_pEngine && m_pEngine->Status() == efsRunning;
}

int32_t uFluvRecorder3::RecordAudio(const QString& FileName, const AudioFormat* pAudioFormat, int16_t TriggerLevel,
                                    float MaxRecordLength, int32_t RecordFlags)
{
    Log(QStringLiteral("Starting RecordAudio(%1, TriggerLevel: %2, MaxLength: %3, Flags: %4)")
            .arg(FileName)
            .arg(TriggerLevel)
            .arg(double(MaxRecordLength))
            .arg(RecordFlags),
        5, kIndent);
    // Without a format nothing of the recorder changes; the host gets RecorderErrorEvent with -1
    // and the call returns -1.
    if (!pAudioFormat) {
        ReportErrorNumber(QStringLiteral("starting to record a new file ") + FileName +
                              QStringLiteral(" becuase no Audio Format was specified"),
                          0, !m_bReportErrors);
        emit RecorderErrorEvent(-1, QStringLiteral("No audio format specified for ") + FileName);
        Log(QStringLiteral("Exit as no AudioFormat specified"), 5, kOutdent);
        return -1;
    }
    // The caller's format becomes the recorder's and bytes per frame are recomputed, for example
    // 24-bit stereo gives 24 / 8 * 2 = 6.
    m_format = *pAudioFormat;
    m_bHasFormat = true;
    m_lBytesPerFrame = int32_t(std::nearbyint(m_format.BitsPerSample() / 8.0 * m_format.Channels()));
    // rfRecordDirectToDestination writes into FileName itself; delayed creation needs both bits 2
    // and 4 of RecordFlags, so either bit alone does not delay.
    const bool direct = (RecordFlags & rfRecordDirectToDestination) != 0;
    const bool delayed = (RecordFlags & 2) && (RecordFlags & 4);

    if (IsPlainFile(FileName)) {
        // Straight to the destination: the old file goes now. Through a
        // temporary file it is replaced only when the new one is saved, so
        // here it is only checked that it can be replaced.
        int err = 0;
        if (direct) {
            Log(QStringLiteral("Deleting Old Audio"));
            err = RemoveFile(FileName);
        } else {
            const QByteArray folder = QFile::encodeName(FolderOf(FileName));
            // Renaming the saved file into the folder later needs write and search permission on
            // it, hence W_OK | X_OK.
            if (::access(folder.constData(), W_OK | X_OK) != 0)
                err = errno == 0 ? kFileAccessError : errno;
        }
        // The error number is returned positive while RecorderErrorEvent gets it negated; no
        // recorder state has changed yet.
        if (err != 0) {
            if (m_bReportErrors)
                Box(QStringLiteral("There was a problem deleting ") + FileName, false);
            emit RecorderErrorEvent(-err, QStringLiteral("Couldn't delete old audio file - ") + ErrnoText(err));
            Log(QStringLiteral("Exiting as couldn't delete old audio - Code %1,").arg(err) + ErrnoText(err), 5,
                kOutdent);
            return err;
        }
    }

    m_bDirect = direct;
    // On the temporary route the name stays empty when creation is delayed; OpenRecordingFile
    // makes the file later.
    m_strRecordingFileName = direct ? FileName : QString();
    if (!direct && !delayed) {
        // Created here, exclusively, so nobody else can hold the name.
        m_strRecordingFileName = GetTempFile(FolderOf(FileName), QFileInfo(FileName).suffix());
        Log(QStringLiteral("Temporary FileName - ") + m_strRecordingFileName);
    }
    m_strAudioFileName = FileName;
    m_sMaxRecordLength = MaxRecordLength;
    // Trigger levels below 1, negative ones included, mean no trigger.
    m_iTriggerLevel = TriggerLevel >= 1 ? TriggerLevel : int16_t(0);
    // Delayed: no file yet; ResumeRecording creates it on the first resume, either straight away
    // below or when the trigger level is crossed.
    if (delayed) {
        m_bDelayedCreate = true;
    } else {
        m_bDelayedCreate = false;
        const int32_t rc = OpenRecordingFile();
        // OpenRecordingFile's code, which is negative, is returned after removing any temporary
        // file made for this call; a direct destination deleted above stays deleted.
        if (rc != 0) {
            if (!m_bDirect && !m_strRecordingFileName.isEmpty())
                RemoveFile(m_strRecordingFileName);
            m_strAudioFileName.clear();
            m_strRecordingFileName.clear();
            Log(QStringLiteral("Exiting as couldn't open Recording File"), 5, kOutdent);
            return rc;
        }
    }

    // m_lRecordingCount changes only when OpenRecordingFile opens a file, so a different value
    // after PositionTick means a handler of its signal started another recording; that one then
    // owns the state and this call just returns 0.
    const int32_t count = m_lRecordingCount;
    m_sLastReportedPosition = -1;
    m_sTimeRecordedBeforeLastPause = 0;
    m_sSecondsAtResume = 0;
    m_sTotalSecondsRecorded = 0;
    PositionTick();
    if (count != m_lRecordingCount) {
        Log(QStringLiteral("Exit as another recording started"), 5, kOutdent);
        return 0;
    }
    m_bWritingToDisk = false;
    m_bTriggerLevelActive = false;
    // Waiting mode: the engine runs with synchronous level events and nothing is written until
    // LevelUpdate sees a level above m_iTriggerLevel or the host calls ResumeRecording.
    if (m_iTriggerLevel != 0 || (RecordFlags & rfEnterPauseModeImmediately)) {
        m_bTriggerLevelActive = true;
        Log(QStringLiteral("FluvRecord - Start Fluv Stream"));
        m_pEngine->SetSynchronousLevelEvents(true);
        m_pEngine->InitialiseFluvane();
        emit RecordOpenEvent();
    } else {
        Log(QStringLiteral("FluvRecord - Start Fluv Stream"));
        m_pEngine->SetSynchronousLevelEvents(false);
        m_pEngine->InitialiseFluvane();
        emit RecordOpenEvent();
        // -1 tells ResumeRecording that the engine has just started, so the resume point is 0
        // seconds rather than the engine's count.
        m_sSecondsAtResume = -1;
        ResumeRecording();
    }
    Log(QStringLiteral("Finished RecordAudioEx"), 5, kOutdent);
    return 0;
}

int32_t uFluvRecorder3::OpenRecordingFile()
{
    // Returns 0 when the file is open, -1 without a format or when an old direct file cannot be
    // removed, otherwise a negated error number; on success it also advances m_lRecordingCount and
    // sets the length limit m_sAudioLength.
    Log(QStringLiteral("Start OpenRecordingFile"), 5, kIndent);
    if (!m_bHasFormat) {
        if (m_bReportErrors)
            Box(QStringLiteral("There was a problem opening the file to record becuase no Audio Format has been "
                               "specified"),
                true);
        Log(QStringLiteral("Exit as no AudioFormat set"), 5, kOutdent);
        return -1;
    }
    if (m_strRecordingFileName.isEmpty() && !m_bDirect) {
        // Delayed creation: the temporary file is made only now.
        m_strRecordingFileName = GetTempFile(FolderOf(m_strAudioFileName), QFileInfo(m_strAudioFileName).suffix());
        Log(QStringLiteral("Temporary FileName - ") + m_strRecordingFileName);
    }
    // Still empty means GetTempFile gave no name; errno as it stands is reported, or
    // kFileAccessError when it is 0.
    if (m_strRecordingFileName.isEmpty()) {
        const int err = errno == 0 ? kFileAccessError : errno;
        if (m_bReportErrors)
            ReportErrorNumber(QStringLiteral("creating the new audio file ") + m_strAudioFileName, err, false);
        Log(QStringLiteral("Exit with File Create error ") + ErrnoText(err), 5, kOutdent);
        return -err;
    }
    // A file left under the destination's name (straight recording) goes;
    // the temporary file was just made for this recording and is kept.
    if (m_bDirect && IsPlainFile(m_strRecordingFileName)) {
        const int err = RemoveFile(m_strRecordingFileName);
        if (err != 0) {
            ReportErrorNumber(QStringLiteral("deleting the old file to record over"), err, !m_bReportErrors);
            Log(QStringLiteral("Exit as couldn't delete old File ") + m_strRecordingFileName, 5, kOutdent);
            return -1;
        }
    }

    // A new writer for each file, so no set-up of an earlier one is carried over.
    m_pWriter = std::make_unique<AudioFileComponent>();
    int32_t writerFormat = awfWave;
    QString failure;
    switch (m_format.FileType()) {
    case aftWave: {
        writerFormat = awfWave;
        // The Wave writer takes its format from a WAV file created with the wanted rate, channels
        // and format tag; that file is removed whether or not this worked, and if no name can be
        // had the writer's format is left as it is.
        const QString templateFile = GetTempFile(QString(), QStringLiteral("WAV"));
        if (!templateFile.isEmpty()) {
            if (CreateAudioFile(templateFile, m_format.SampleRate(), int16_t(m_format.Channels()),
                                int16_t(m_format.FormatTag()))) {
                if (!m_pWriter->SetFormatFromTemplate(templateFile))
                    failure = m_pWriter->LastError();
            } else {
                failure = QStringLiteral("The format tag %1 cannot be written").arg(m_format.FormatTag());
            }
            QFile::remove(templateFile);
        }
        break;
    }
    case aftFlac: {
        writerFormat = awfFlac;
        FormatSettingsComponent settings;
        settings.SetSampleRate(m_format.SampleRate());
        // EncoderValue serves as the FLAC compression level here and is passed as an encoder
        // setting for MP3 and Ogg Vorbis.
        settings.SetCompressionLevel(m_format.EncoderValue());
        settings.SetChannels(m_format.Channels());
        m_pWriter->SetupFlacEncoder(settings);
        break;
    }
    case aftMp3:
        writerFormat = awfMp3;
        m_pWriter->SetupMp3Encoder(m_format.SampleRate(), m_format.Channels(), m_format.EncoderValue(), 0, 0, true);
        break;
    // No setup and, below, no file for WMA; Writer gives null for that type anyway.
    case aftWma: writerFormat = awfWma; break;
    case aftOggVorbis:
        writerFormat = awfOggVorbis;
        m_pWriter->SetupVorbisEncoder(m_format.SampleRate(), m_format.EncoderValue(), m_format.Channels());
        break;
    default: writerFormat = awfWave; break;
    }
    Log(QStringLiteral("Opening Audio File - Format Number %1").arg(writerFormat));

    int err = 0;
    // The writer's sample format follows the engine's rate and channels, which may differ from
    // m_format's, and is applied before and again after CreateFile; errno is cleared first so a
    // stale value is not reported for a CreateFile failure.
    if (writerFormat != awfWma && failure.isEmpty()) {
        m_pWriter->SetFormat(m_pEngine->SampleRate(), m_pEngine->Channels());
        errno = 0;
        if (!m_pWriter->CreateFile(m_strRecordingFileName, writerFormat)) {
            err = errno == 0 ? kFileAccessError : errno;
            failure = m_pWriter->LastError();
        } else {
            m_pWriter->SetFormat(m_pEngine->SampleRate(), m_pEngine->Channels());
        }
    }
    if (!failure.isEmpty()) {
        // A template failure leaves err at 0, so it becomes kFileAccessError and the return is
        // still negative.
        if (err == 0)
            err = kFileAccessError;
        if (m_bReportErrors)
            ReportProblem(QStringLiteral("creating the new audio file ") + m_strRecordingFileName, failure, false);
        Log(QStringLiteral("Exit with File Create error ") + failure, 5, kOutdent);
        return -err;
    }

    // Wraps past 2^30: a count of 1073741825 goes to 0 and then 1, so the counter stays positive
    // and still differs from any snapshot taken before.
    if (m_lRecordingCount > kRecordingCountLimit)
        m_lRecordingCount = 0;
    ++m_lRecordingCount;

    // The length limit: the free space of the destination's folder, or the
    // caller's maximum when that is shorter.
    struct statvfs fs
    { };
    // If statvfs fails, freeBytes stays 0, so m_sAudioLength is 0 and, since a caller's maximum
    // only replaces a longer length, the recording runs with no length limit.
    int64_t freeBytes = 0;
    const QByteArray folder = QFile::encodeName(FolderOf(m_strAudioFileName));
    if (::statvfs(folder.constData(), &fs) == 0)
        freeBytes = int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
    Log(QStringLiteral("Reading Disk Space - %1,%2").arg(freeBytes >> 32).arg(uint32_t(freeBytes & 0xffffffff)));
    // Free space is capped at INT32_MAX bytes, about 2 GiB, which bounds the length limit.
    if (freeBytes > INT32_MAX) {
        freeBytes = INT32_MAX;
        Log(QStringLiteral("Too much Disk Space - rounding down to %1").arg(freeBytes));
    }
    // At least 1 so a format giving 0 cannot divide by zero; if BytesPerSecond gives 176400,
    // 2147483647 bytes allow about 12174 seconds.
    const int32_t bytesPerSecond = std::max(1, m_format.BytesPerSecond());
    m_sAudioLength = float(double(freeBytes) / double(bytesPerSecond));
    // Only logged, clamped to 2^30.
    const double frames =
        std::clamp(double(freeBytes) / double(bytesPerSecond) * double(m_format.SampleRate()), 0.0, 1073741824.0);
    Log(QStringLiteral("Number Audio Samples/Audio File Length %1/%2")
            .arg(qlonglong(std::nearbyint(frames)))
            .arg(double(m_sAudioLength)));
    // A positive maximum replaces the free-space length only when shorter: with room for 12174
    // seconds and a maximum of 60, the limit is 60.
    if (m_sMaxRecordLength > 0 && m_sMaxRecordLength < m_sAudioLength)
        m_sAudioLength = m_sMaxRecordLength;
    Log(QStringLiteral("Finish OpenRecordingFile"), 5, kOutdent);
    return 0;
}

bool uFluvRecorder3::PauseRecording()
{
    Log(QStringLiteral("Start PauseRecording"), 5, kIndent);
    if (!Writer()) {
        Log(QStringLiteral("Exit PauseRecording as no Audio File Object"), 5, kOutdent);
        return false;
    }
    if (!WriterOpen()) {
        Log(QStringLiteral("Exit PauseRecording as no Audio File open"), 5, kOutdent);
        return false;
    }
    if (!EngineRunning()) {
        Log(QStringLiteral("Exit PauseRecording as Fluvane not running"), 5, kOutdent);
        return false;
    }
    // What the engine holds is still written.
    m_pEngine->ReturnAudio();
    m_bWritingToDisk = false;
    // The seconds recorded so far are kept; PositionTick shows them while paused and adds new
    // engine seconds to them after the next resume.
    m_sTimeRecordedBeforeLastPause = m_sTotalSecondsRecorded;
    Log(QStringLiteral("TimeRecordedBeforeLastPause=%1").arg(double(m_sTimeRecordedBeforeLastPause)));
    Log(QStringLiteral("Raise Paused Event"));
    emit PausedEvent();
    Log(QStringLiteral("Finish PauseRecording"), 5, kOutdent);
    return true;
}

bool uFluvRecorder3::ResumeRecording()
{
    Log(QStringLiteral("Started ResumeRecording"), 5, kIndent);
    // With delayed creation the file is made on the first resume; if that fails m_bDelayedCreate
    // stays set, so a later resume tries again and Status still reports rsWaitingLevel.
    if (m_bDelayedCreate) {
        if (OpenRecordingFile() != 0) {
            Log(QStringLiteral("Exit as failed to open recording file"), 5, kOutdent);
            return false;
        }
        m_bDelayedCreate = false;
    }
    if (!Writer()) {
        Log(QStringLiteral("Exit as no File Object"), 5, kOutdent);
        return false;
    }
    if (!WriterOpen()) {
        Log(QStringLiteral("Exit as no File open"), 5, kOutdent);
        return false;
    }
    if (!EngineRunning()) {
        Log(QStringLiteral("Exit as Fluvane not running"), 5, kOutdent);
        return false;
    }
    m_bTriggerLevelActive = false;
    ClearBuffer();
    // Resume point in engine seconds, 0 after the -1 set by RecordAudio. Example: resuming at
    // engine time 30 s after 20 s recorded, a tick at engine time 35 s gives 35 - 30 + 20 = 25 s.
    m_sSecondsAtResume = m_sSecondsAtResume == -1 ? 0.0f : float(m_pEngine->SecondsRecorded());
    m_bWritingToDisk = true;
    Log(QStringLiteral("Raising Recording Event"));
    emit RecordingEvent();
    Log(QStringLiteral("Finished ResumeRecording"), 5, kOutdent);
    return true;
}

int32_t uFluvRecorder3::CloseRecording(bool& bSaveRecording)
{
    Log(QStringLiteral("Start Function CloseRecording(%1)").arg(bSaveRecording ? "True" : "False"), 5, kIndent);
    // The engine is returned its audio and stopped before the file is finished.
    if (EngineRunning()) {
        Log(QStringLiteral("Pre-FluvRecord ReturnAudio"));
        m_pEngine->ReturnAudio();
        Log(QStringLiteral("Pre-FluvRecord StopFluvane"));
        m_pEngine->TerminateFluvane();
    } else {
        Log(QStringLiteral("FluvRecord already finished"));
    }
    int32_t result = 0;
    bool closedWell = true;
    // Nothing written (also where no file was made): nothing to save, and a
    // destination that existed stays as it was.
    if (m_lFramesWritten <= 0)
        bSaveRecording = false;
    if (m_pWriter && m_pWriter->IsOpen()) {
        Log(QStringLiteral("Pre-Close file"));
        // errno is cleared so a failing CloseFile is reported with its own error, or -1 when it
        // sets none.
        errno = 0;
        if (!m_pWriter->CloseFile()) {
            closedWell = false;
            result = errno == 0 ? -1 : errno;
        }
    }
    if (!m_strRecordingFileName.isEmpty()) {
        // Discarding removes the recording file; on the direct route that file is the destination
        // itself.
        if (!bSaveRecording) {
            if (QFileInfo::exists(m_strRecordingFileName))
                RemoveFile(m_strRecordingFileName);
        } else if (!closedWell) {
            // The file's end could not be written: it stays where it is.
            const QString text = QStringLiteral("Couldn't finish the audio file ") + m_strRecordingFileName +
                QStringLiteral(" - ") + (result > 0 ? ErrnoText(result) : QString());
            Log(text);
            emit RecorderErrorEvent(result, text);
        } else if (m_strRecordingFileName != m_strAudioFileName) {
            const QByteArray from = QFile::encodeName(m_strRecordingFileName);
            const QByteArray to = QFile::encodeName(m_strAudioFileName);
            // The temporary file was private to this recording; the saved
            // one gets the permissions of any new file.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(from.constData(), 0666 & ~mask);
            // Replaces an existing destination in one step.
            if (::rename(from.constData(), to.constData()) != 0) {
                // On failure the temporary file is kept and named in the message, and the error
                // number becomes the return value.
                result = errno == 0 ? -1 : errno;
                const QString text = QStringLiteral("Couldn't save the recording as ") + m_strAudioFileName +
                    QStringLiteral(" - ") + ErrnoText(result) + QStringLiteral("; the audio is kept in ") +
                    m_strRecordingFileName;
                Log(text);
                emit RecorderErrorEvent(result, text);
            }
        }
    }
    // The per-recording fields go back to idle values whatever happened above; with
    // m_strAudioFileName empty PositionTick returns early from now on.
    m_strAudioFileName.clear();
    m_strRecordingFileName.clear();
    m_sMaxRecordLength = 0;
    m_bDelayedCreate = false;
    m_sLastReportedPosition = -1;
    m_sTimeRecordedBeforeLastPause = 0;
    m_sSecondsAtResume = 0;
    m_sTotalPercentageRecorded = 0;
    m_sTotalSecondsRecorded = 0;
    m_sTotalSecondsRemain = 0;
    m_iTriggerLevel = 0;
    m_lFramesWritten = 0;
    m_bTrimPending = false;
    m_bTriggerLevelActive = false;
    m_bWritingToDisk = false;
    if (m_pEngine)
        m_pEngine->SetSynchronousLevelEvents(false);
    emit ClosedEvent();
    emit AudioPositionChangedEvent();
    Log(QStringLiteral("Finished CloseRecording"), 5, kOutdent);
    // 0 on success, otherwise a positive error number or -1 from closing or renaming.
    return result;
}

void uFluvRecorder3::LoadAudioEngine()
{
    Log(QStringLiteral("Start Function LoadAudioEngine"));
    m_pEngine->LoadAudioEngine();
    Log(QStringLiteral("End Function LoadAudioEngine"));
}

void uFluvRecorder3::ClearBuffer()
{
    Log(QStringLiteral("Start Function ClearBuffer"));
    if (m_pEngine)
        m_pEngine->ClearSampleBuffer();
    Log(QStringLiteral("End Function ClearBuffer"));
}

// ---- engine callbacks ------------------------------------------------------

void uFluvRecorder3::AudioArrayReceived(std::vector<int16_t>& aryInteger)
{
    Log(QStringLiteral("Starting BufferReceived(%1 samples)").arg(qlonglong(aryInteger.size())), 10, kIndent);
    Log(QStringLiteral("Raising BufferReceived Event"), 10);
    // The host sees every buffer, even while paused, waiting for the trigger or with no file open,
    // because the signal comes before any check.
    emit AudioArrayReceivedEvent(aryInteger);
    // A buffer of one sample or none is not written.
    if (aryInteger.size() <= 1) {
        Log(QStringLiteral("Exiting as no buffer size"), 10, kOutdent);
        return;
    }
    AudioFileComponent* writer = Writer();
    if (!writer) {
        Log(QStringLiteral("Exiting as no file object"), 10, kOutdent);
        return;
    }
    if (!writer->IsOpen()) {
        Log(QStringLiteral("Exiting as no file open"), 10, kOutdent);
        return;
    }
    if (!EngineRunning()) {
        Log(QStringLiteral("Exiting as FluvRecord not running"), 10, kOutdent);
        return;
    }
    if (!m_bWritingToDisk) {
        Log(QStringLiteral("Exiting as not writing to disk"), 10, kOutdent);
        return;
    }
    // Set by LevelUpdate when the trigger fired: the first buffer after resuming is cut to start
    // at the first frame above the trigger level, and only that buffer.
    if (m_bTrimPending) {
        Log(QStringLiteral("Find First Buffer above trigger level"), 10);
        // On the trigger's own scale, frame by frame as the levels were measured.
        const int32_t channels = m_pEngine->Channels();
        // FirstFrameAboveLevel takes a length in bytes, 2 per int16_t sample, capped to int32_t;
        // its offset is halved into samples, so an offset of 400 drops 200 samples, 100 stereo
        // frames.
        const int64_t bytes = int64_t(aryInteger.size()) * 2;
        const int32_t offset = cFluvRecord3::FirstFrameAboveLevel(
            aryInteger.data(), int32_t(std::min<int64_t>(bytes, INT32_MAX)), channels, m_iTriggerLevel);
        if (offset > 0)
            aryInteger.erase(aryInteger.begin(), aryInteger.begin() + offset / 2);
        m_bTrimPending = false;
    }
    // Trimming may leave too little to write.
    if (aryInteger.size() > 1) {
        errno = 0;
        if (!writer->WriteSamples(aryInteger)) {
            // errno was cleared before the write so only a value it sets reaches WriteFailed,
            // which uses -1 otherwise.
            WriteFailed(writer->LastError(), errno);
        } else {
            const int64_t bytes = int64_t(aryInteger.size()) * 2;
            // 4410 samples are 8820 bytes, at 4 bytes per frame 2205 frames; when bytes per frame
            // round below 1, bytes are counted instead. CloseRecording saves only when this total
            // is above 0.
            m_lFramesWritten +=
                m_lBytesPerFrame >= 1 ? int64_t(std::nearbyint(double(bytes) / m_lBytesPerFrame)) : bytes;
        }
    }
    Log(QStringLiteral("End Function BufferReceived"), 10, kOutdent);
}

void uFluvRecorder3::WriteFailed(const QString& strDescription, int32_t lErrno)
{
    // What is already in the file stays; nothing more is written until the
    // host resumes, and closing saves what is there.
    const int32_t code = lErrno > 0 ? lErrno : -1;
    Log(QStringLiteral("Failed to write to the file: ") + strDescription);
    m_bWritingToDisk = false;
    m_sTimeRecordedBeforeLastPause = m_sTotalSecondsRecorded;
    // A handler of the error may start another recording; PausedEvent follows only if none did.
    // The engine keeps running, so ResumeRecording can continue the same file.
    const int32_t count = m_lRecordingCount;
    emit RecorderErrorEvent(code, QStringLiteral("Couldn't write to the audio file - ") + strDescription);
    if (count == m_lRecordingCount)
        emit PausedEvent();
}

void uFluvRecorder3::Initialised()
{
    m_tmrPosition.start();
}

void uFluvRecorder3::Terminated()
{
    m_tmrPosition.stop();
    ClearBuffer();
}

void uFluvRecorder3::LevelUpdate(int16_t& iLeftLevel, int16_t& iRightLevel)
{
    // If a handler of the level signal started another recording, this update belongs to the old
    // one and is ignored.
    const int32_t count = m_lRecordingCount;
    emit LevelChangedEvent(iLeftLevel, iRightLevel);
    if (count != m_lRecordingCount)
        return;
    // Either channel strictly above the trigger level starts writing: with a trigger of 1000, a
    // level of 1200 resumes and 1000 does not.
    if (m_bTriggerLevelActive && (iLeftLevel > m_iTriggerLevel || iRightLevel > m_iTriggerLevel)) {
        m_bTrimPending = true;
        // Level events go back to asynchronous, the trim flag makes AudioArrayReceived cut the
        // next buffer, and the engine's sample buffer is cleared before resuming.
        m_pEngine->SetSynchronousLevelEvents(false);
        ClearBuffer();
        ResumeRecording();
    }
}

void uFluvRecorder3::RecorderError(int32_t lErrorCode, const QString& strDescription)
{
    emit RecorderErrorEvent(lErrorCode, strDescription);
}

void uFluvRecorder3::PositionTick()
{
    const int32_t count = m_lRecordingCount;
    // Nothing to report without a destination name; CloseRecording clears it.
    if (m_strAudioFileName.isEmpty())
        return;
    // Engine time counts only while writing; paused or waiting, t stays at the seconds kept at the
    // last pause.
    const bool recording = EngineRunning() && Status() == rsRecording;
    const double t = recording ? m_pEngine->SecondsRecorded() - m_sSecondsAtResume + m_sTimeRecordedBeforeLastPause
                               : double(m_sTimeRecordedBeforeLastPause);
    // With a limit, seconds come from a percentage clamped to 0..100, so they never pass the
    // limit: limit 60 and t 15 give 25%, 15 s recorded and 45 s left; t 61 gives 100%, 60 s and 0
    // s. Without one, t is reported as is.
    if (m_sAudioLength > 0) {
        m_sTotalPercentageRecorded = float(std::clamp(t / m_sAudioLength * 100.0, 0.0, 100.0));
        m_sTotalSecondsRecorded = m_sAudioLength * m_sTotalPercentageRecorded / 100.0f;
        m_sTotalSecondsRemain = (100.0f - m_sTotalPercentageRecorded) * m_sAudioLength / 100.0f;
    } else {
        m_sTotalPercentageRecorded = 0;
        m_sTotalSecondsRecorded = float(t);
        m_sTotalSecondsRemain = 0;
    }
    // RecordAudio resets m_sLastReportedPosition to -1, so the first tick of a recording always
    // reports.
    if (m_sTotalSecondsRecorded != m_sLastReportedPosition)
        emit AudioPositionChangedEvent();
    // Skipped when a handler started another recording, whose fresh state must not get this one's
    // position or be paused by it.
    if (count == m_lRecordingCount) {
        // Reaching the limit pauses rather than closes; RecordingEndReachedEvent follows only if
        // PausedEvent's handlers did not start another recording.
        if (m_sAudioLength > 0 && m_sTotalSecondsRecorded >= m_sAudioLength && recording) {
            PauseRecording();
            if (count == m_lRecordingCount)
                emit RecordingEndReachedEvent();
        }
        m_sLastReportedPosition = m_sTotalSecondsRecorded;
    }
}

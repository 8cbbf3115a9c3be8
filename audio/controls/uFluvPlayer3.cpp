/*
 * A Qt player control that plays a file through one of two engines, a PCM engine or a card engine,
 * with m_pEngine pointing at whichever SetEngineType chose. Unless the engine plays files itself,
 * the file is read through AudioFileComponent, converted to the card format and, when a ratio
 * other than 1 is set, time-stretched before being handed to the engine. Engine callbacks
 * (Initialised, Playing, Paused, Terminated) start and stop the two position timers and the
 * playing flag. m_lFileCount changes when a file is opened; methods that emit signals or call into
 * the engine compare a saved copy afterwards and stop if it changed.
 */
#include "audio/controls/uFluvPlayer3.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "audio/components/AudioFileComponent.h"
#include "audio/components/SampleConverterComponent.h"
#include "audio/components/TimeStretchComponent.h"
#include "audio/controls/IPropertyBag.h"
#include "audio/device/AudioDeviceProvider.h"
#include "audio/digigram/DigigramHiCommon.h"
#include "audio/digigram/cFluvPlayDH3.h"
#include "audio/engines/cFluvPlay3.h"
#include "audio/base/FluvaneNumbers.h"
#include "common/helpers/Prompter.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {
// Tag passed with each log line of this player.
const QString kTag = QStringLiteral("FV3Play");
// kIndent opens a Start block in the log and kOutdent closes it; early exits pass kOutdent too, so
// the blocks stay balanced.
constexpr int32_t kIndent = 1;
constexpr int32_t kOutdent = 2;
constexpr int32_t kFileCountLimit = 1073741824; // 2^30

// Values from the INI bag arrive as text, so text is read from its leading number and rounded:
// "12.6" gives 13. Other types convert directly.
int32_t VariantInt(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return int32_t(std::nearbyint(LeadingNumber(v.toString())));
    return v.toInt();
}

double VariantDouble(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return LeadingNumber(v.toString());
    return v.toDouble();
}

// Ends an engine the player made: it closes its device, lets go of the
// player and goes.
template <typename Engine> void EndEngine(std::unique_ptr<Engine>& pEngine)
{
    if (!pEngine)
        return;
    pEngine->TerminateFluvane();
    // Cleared before the engine is freed, so the engine keeps no pointer back to the player.
    pEngine->SetCallBack(nullptr);
    pEngine.reset();
}

// Applies a setting to each engine the player has made: the card's engine
// first, then the PCM engine.
template <typename Apply> void ForEachEngine(cFluvPlayDH3* pCardEngine, cFluvPlay3* pPCMEngine, Apply apply)
{
    if (pCardEngine)
        apply(static_cast<_cFluvPlay3&>(*pCardEngine));
    if (pPCMEngine)
        apply(static_cast<_cFluvPlay3&>(*pPCMEngine));
}

// Reads "True" in any case, then any text whose leading number is nonzero, so the INI bag's -1
// reads as true and 0 as false.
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
} // namespace

uFluvPlayer3::uFluvPlayer3(QObject* pParent) : QObject(pParent)
{
    Log(QStringLiteral("Start UserControl_Initialize"), 5, kIndent);
    // Engine settings are read before SetSoundcardFormat uses them, and the converter exists by
    // then so it receives the format. No engine is made here, so the format reaches engines made
    // later only through ApplyFormatAndBuffers.
    ReadEngineSettings();
    m_bReturnBuffers = true;
    m_pConverter = std::make_unique<SampleConverterComponent>();
    // Both timers drive PositionTick: this one repeats every 50 ms once started, the other fires
    // once each time it is started.
    m_tmrPosition.setInterval(50);
    connect(&m_tmrPosition, &QTimer::timeout, this, &uFluvPlayer3::PositionTick);
    m_tmrDue.setSingleShot(true);
    m_tmrDue.setTimerType(Qt::PreciseTimer);
    m_tmrPosition.setTimerType(Qt::PreciseTimer);
    connect(&m_tmrDue, &QTimer::timeout, this, &uFluvPlayer3::PositionTick);
    SetSoundcardFormat(EngineSettings().SampleRate, EngineSettings().Channels);
    Log(QStringLiteral("Finish UserControl_Initialize"), 5, kOutdent);
}

uFluvPlayer3::~uFluvPlayer3()
{
    Log(QStringLiteral("Start UserControl_Terminate"), 5, kIndent);
    // Closing first still has the engines to pause and terminate; m_pEngine is nulled after them
    // because it points into the engine objects just freed.
    CloseAudio();
    m_tmrPosition.stop();
    EndEngine(m_pPCMEngine);
    EndEngine(m_pDHEngine);
    m_pEngine = nullptr;
    m_pFile.reset();
    m_pConverter.reset();
    m_pSplitter.reset();
    m_pStretchLeft.reset();
    m_pStretchRight.reset();
    m_pStretchPlain.reset();
    Log(QStringLiteral("Finish UserControl_Terminate"), 5, kOutdent);
}

void uFluvPlayer3::Log(const QString& strText, int32_t lLevel, int32_t lIndent) const
{
    EngineLog(kTag, m_lPlayerReference, strText, lLevel, lIndent);
}

void uFluvPlayer3::Box(const QString& strText, bool bWarning) const
{
    Prompter::Current().MessageBox(strText, FluvaneAppTitle(),
                                   bWarning ? Prompter::Icon::Warning : Prompter::Icon::Information,
                                   Prompter::Buttons::Ok);
}

bool uFluvPlayer3::DirectFilePlay() const
{
    // Engines with this flag open and read the file themselves, so m_pFile is not used and an open
    // file means a running engine (see FileOpen).
    return m_pEngine && (m_pEngine->Flags() & epffUsesDirectFilePlay);
}

bool uFluvPlayer3::FileOpen() const
{
    if (DirectFilePlay())
        return m_pEngine->Status() == efsRunning;
    return m_pFile && m_pFile->IsOpen();
}

int32_t uFluvPlayer3::NextFileCount(int32_t lCount) const
{
    // Counts above 2^30 start again at 1, so the counter does not overflow: 1073741825 becomes 1.
    return (lCount > kFileCountLimit ? 0 : lCount) + 1;
}

bool uFluvPlayer3::HasAudioFile(const QString& strNoFile, const QString& strNotOpen, int32_t lIndent) const
{
    // Direct-play engines count as having a file. An empty strNotOpen skips the log line, as
    // SeekTime asks.
    if (DirectFilePlay())
        return true;
    if (!m_pFile) {
        Log(strNoFile, 5, lIndent);
        return false;
    }
    if (!m_pFile->IsOpen()) {
        if (!strNotOpen.isEmpty())
            Log(strNotOpen, 5, lIndent);
        return false;
    }
    return true;
}

bool uFluvPlayer3::FileChangedSince(int32_t lFileCount) const
{
    if (lFileCount == m_lFileCount)
        return false;
    // Logs with kOutdent, so the caller can return at once and leave the log balanced.
    Log(QStringLiteral("Exit: File Changed"), 5, kOutdent);
    return true;
}

// ---- life cycle ------------------------------------------------------------

void uFluvPlayer3::InitProperties()
{
    EngineLog(kTag, 0, QStringLiteral("Start UserControl_InitProperties"), 5, kIndent);
    ReadEngineSettings();
    SetMaxLoopCount(1000);
    SetWaveBufferLengthms(GetPlayBufferLengthMS());
    // The buffer count is the total length over one buffer's length, at least 2: 2000 ms over 250
    // ms gives 8, and 300 over 250 gives 2.
    const double quotient = std::max(2.0, double(GetTotalPlayBufferLengthMS()) / double(GetPlayBufferLengthMS()));
    // Within what the engine accepts, whatever the lengths in the settings.
    SetNumberWaveBuffers(int32_t(std::clamp(std::nearbyint(quotient), 1.0, 250.0)));
    SetEngineType(efetPCMWave);
    SetPlaySpeed(1.0f);
    // A variable because SetTimeStretchRatio takes the ratio by reference and may clamp it.
    float ratio = 1.0f;
    SetTimeStretchRatio(ratio);
    SetTimeStretchPreservePitch(false);
    SetReportErrors(true);
    SetWaveOutDeviceNumber(0);
    EngineLog(kTag, 0, QStringLiteral("Finish UserControl_InitProperties"), 5, kOutdent);
}

void uFluvPlayer3::ReadProperties(IPropertyBag& bag)
{
    EngineLog(kTag, 0, QStringLiteral("Start UserControl_ReadProperties"), 5, kIndent);
    // With 2000 ms in total and 250 ms buffers, the default is 8.0.
    const double countDefault = double(GetTotalPlayBufferLengthMS()) / double(GetPlayBufferLengthMS());
    // Buffer length and count are set before EngineType, so an engine made by SetEngineType gets
    // them through ApplyFormatAndBuffers.
    SetWaveBufferLengthms(VariantInt(bag.ReadProperty(QStringLiteral("WaveBufferLengthms"), GetPlayBufferLengthMS())));
    {
        // Within what the engine accepts, so a stored or default count that
        // rounds outside 1..250 still lets the player play.
        const double stored = VariantDouble(bag.ReadProperty(QStringLiteral("NumberWaveBuffers"), countDefault));
        SetNumberWaveBuffers(int32_t(std::clamp(std::nearbyint(stored), 1.0, 250.0)));
    }
    SetPlaySpeed(float(VariantDouble(bag.ReadProperty(QStringLiteral("PlaySpeed"), 1.0f))));
    SetEngineType(VariantInt(bag.ReadProperty(QStringLiteral("EngineType"), 0)));
    // Read after EngineType, so the chosen engine's speed-change flag decides how the ratio is
    // applied.
    float ratio = float(VariantDouble(bag.ReadProperty(QStringLiteral("TimeStretchRatio"), 1.0f)));
    SetTimeStretchRatio(ratio);
    SetTimeStretchPreservePitch(VariantBool(bag.ReadProperty(QStringLiteral("TimeStretchPreservePitch"), false)));
    // Assigned directly, not through SetMaxLoopCount: values below 1 are kept as stored, and no
    // PropertyChanged is emitted.
    m_iMaxLoopCount = int16_t(VariantInt(bag.ReadProperty(QStringLiteral("MaxLoopCount"), 1000)));
    SetReportErrors(VariantBool(bag.ReadProperty(QStringLiteral("ReportErrors"), true)));
    SetWaveOutDeviceNumber(int16_t(VariantInt(bag.ReadProperty(QStringLiteral("WaveOutDeviceNumber"), 0))));
    EngineLog(kTag, 0, QStringLiteral("Finish UserControl_ReadProperties"), 5, kOutdent);
}

void uFluvPlayer3::WriteProperties(IPropertyBag& bag)
{
    EngineLog(kTag, 0, QStringLiteral("Start UserControl_WriteProperties"), 5, kIndent);
    bag.WriteProperty(QStringLiteral("EngineType"), m_lEngineType, 0);
    // Buffer and device values are taken from the engine and are written only when one exists.
    if (m_pEngine) {
        bag.WriteProperty(QStringLiteral("WaveBufferLengthms"), m_pEngine->WaveBufferLengthms(),
                          GetPlayBufferLengthMS());
        bag.WriteProperty(QStringLiteral("NumberWaveBuffers"), int32_t(m_pEngine->NumberWaveBuffers()),
                          double(GetTotalPlayBufferLengthMS()) / double(GetPlayBufferLengthMS()));
        bag.WriteProperty(QStringLiteral("WaveOutDeviceNumber"), m_pEngine->WaveDeviceNumber(), 0);
    }
    bag.WriteProperty(QStringLiteral("PlaySpeed"), m_sPlaySpeed, 1.0f);
    bag.WriteProperty(QStringLiteral("TimeStretchRatio"), m_sTimeStretchRatio, 1.0f);
    bag.WriteProperty(QStringLiteral("TimeStretchPreservePitch"), m_bTimeStretchPreservePitch, false);
    bag.WriteProperty(QStringLiteral("MaxLoopCount"), int32_t(m_iMaxLoopCount), 1000);
    bag.WriteProperty(QStringLiteral("ReportErrors"), m_bReportErrors, true);
    EngineLog(kTag, 0, QStringLiteral("Finish UserControl_WriteProperties"), 5, kOutdent);
}

// ---- properties ------------------------------------------------------------

int16_t uFluvPlayer3::WaveOutDeviceNumber() const
{
    // With an engine, the device number comes from it; otherwise from the stored field.
    return m_pEngine ? int16_t(m_pEngine->WaveDeviceNumber()) : m_iWaveOutDeviceNumber;
}

void uFluvPlayer3::SetWaveOutDeviceNumber(int16_t iDevice)
{
    m_iWaveOutDeviceNumber = iDevice;
    ForEachEngine(m_pDHEngine.get(), m_pPCMEngine.get(),
                  [&](_cFluvPlay3& engine) { engine.SetWaveDeviceNumber(iDevice); });
    emit PropertyChanged(QStringLiteral("WaveOutDeviceNumber"));
}

void uFluvPlayer3::SetWaveBufferLengthms(int32_t lLength)
{
    // Zero or negative lengths are refused with a warning box and change nothing.
    if (lLength <= 0) {
        Box(QStringLiteral("Invalid Buffer Length Specified"), true);
        return;
    }
    ForEachEngine(m_pDHEngine.get(), m_pPCMEngine.get(),
                  [&](_cFluvPlay3& engine) { engine.SetWaveBufferLengthms(lLength); });
    m_lWaveBufferLengthms = lLength;
    emit PropertyChanged(QStringLiteral("WaveBufferLengthms"));
}

void uFluvPlayer3::SetNumberWaveBuffers(int32_t lCount)
{
    if (lCount <= 0) {
        Box(QStringLiteral("Invalid Number of Wave Buffers Specified "), true);
        return;
    }
    ForEachEngine(m_pDHEngine.get(), m_pPCMEngine.get(),
                  [&](_cFluvPlay3& engine) { engine.SetNumberWaveBuffers(int16_t(std::min(lCount, 32767))); });
    m_lNumberWaveBuffers = lCount;
    emit PropertyChanged(QStringLiteral("NumberWaveBuffers"));
}

void uFluvPlayer3::SetTimeStretchPreservePitch(bool bPreserve)
{
    m_bTimeStretchPreservePitch = bPreserve;
    emit PropertyChanged(QStringLiteral("TimeStretchPreservePitch"));
}

float uFluvPlayer3::TimeStretchRatio() const
{
    if (m_pEngine && (m_pEngine->Flags() & epffSupportsSpeedChange))
        return m_lEngineType == efetDigigramHigh && m_pDHEngine ? m_pDHEngine->TimeStretch() : 0.0f;
    return m_sTimeStretchRatio;
}

void uFluvPlayer3::SetTimeStretchRatio(float& sRatio)
{
    // Clamped to 0.5..1.5; a NaN fails the first test and becomes 0.5. The clamped value is
    // written back to the caller's variable.
    if (!(sRatio >= 0.5f))
        sRatio = 0.5f;
    if (sRatio > 1.5f)
        sRatio = 1.5f;
    // Engines that change speed themselves only store the ratio; the card engine also gets it at
    // once. The player's stretchers are not involved.
    if (m_pEngine && (m_pEngine->Flags() & epffSupportsSpeedChange)) {
        m_sTimeStretchRatio = sRatio;
        if (m_lEngineType == efetDigigramHigh && m_pDHEngine)
            m_pDHEngine->SetTimeStretch(sRatio);
    } else {
        // Here the player stretches the audio itself. An unchanged ratio does nothing, and a ratio
        // other than 1 builds the stretchers. Until they exist no signal is emitted, so setting
        // 1.0 on a fresh player stays silent.
        if (sRatio == m_sTimeStretchRatio)
            return;
        // Buffers already handed to the engine keep the ratio they were
        // stretched with; the clock counts each with its own.
        m_sTimeStretchRatio = sRatio;
        if (sRatio != 1.0f)
            InitTimeStretch();
        if (!m_pSplitter)
            return;
    }
    emit PropertyChanged(QStringLiteral("TimeStretchRatio"));
    Log(QStringLiteral("Raising TimeStretchRatioChanged Event:") + FloatText(sRatio));
    emit TimeStretchRatioChangedEvent(sRatio);
}

void uFluvPlayer3::SetAudioStart(float v)
{
    if (!DirectFilePlay() && !(m_pFile && m_pFile->IsOpen()))
        return;
    // Only with an open file. NaN and negative values become 0, values past the length become the
    // length, and the end is pushed up so the start does not pass it.
    if (!(v >= 0))
        v = 0;
    if (v > m_sTotalLength)
        v = m_sTotalLength;
    m_sAudioStart = v;
    if (v > m_sAudioEnd)
        m_sAudioEnd = v;
    // A play position before the new start is moved up to it.
    if (m_sSecondsPlayed < m_sAudioStart)
        SeekTime(m_sAudioStart);
    PositionTick();
}

void uFluvPlayer3::SetAudioEnd(float v)
{
    if (!DirectFilePlay() && !(m_pFile && m_pFile->IsOpen()))
        return;
    if (!(v >= 0))
        v = 0;
    if (v > m_sTotalLength)
        v = m_sTotalLength;
    m_sAudioEnd = v;
    // The finished flag is cleared when the end moves, and a start past the new end is pulled down
    // to it.
    m_bAudioFinished = false;
    if (v < m_sAudioStart)
        m_sAudioStart = v;
    PositionTick();
}

float uFluvPlayer3::PlaySpeed() const
{
    if (m_pEngine && (m_pEngine->Flags() & epffSupportsSpeedChange))
        return m_lEngineType == efetDigigramHigh ? m_pEngine->PlaySpeed() : 0.0f;
    return m_sPlaySpeed;
}

void uFluvPlayer3::SetPlaySpeed(float v)
{
    // Without an engine the value is only stored. With one, the engine's own value is read back,
    // so what the engine accepted is what is reported and signalled.
    if (!m_pEngine) {
        m_sPlaySpeed = v;
    } else {
        m_pEngine->SetPlaySpeed(v);
        m_sPlaySpeed = m_pEngine->PlaySpeed();
    }
    emit PropertyChanged(QStringLiteral("PlaySpeed"));
    Log(QStringLiteral("Raising PlaySpeedChanged Event:") + FloatText(m_sPlaySpeed));
    emit PlaySpeedChangedEvent(m_sPlaySpeed);
}

float uFluvPlayer3::PlayVolume() const
{
    if (!m_pEngine)
        return 0.0f;
    // Turns the engine's level back into the caller's 0..100 scale for the PCM fade modes,
    // inverting SetAudioVolume: slow start 50 gives 100^0.5 = 10, and fast start 50 gives 101 - 10
    // = 91.
    const double w = m_pEngine->PlayVolume();
    const int32_t mode = m_pEngine->EngineType() == efetPCMWave ? EngineSettings().FadeModePCM : fmNormal;
    switch (mode) {
    case fmSlowStart: return float(std::pow(100.0, w / 100.0));
    case fmFastStart: return float(101.0 - std::pow(100.0, (100.0 - w) / 100.0));
    default: return float(w);
    }
}

void uFluvPlayer3::SetPlayVolume(float v)
{
    if (v > 100.0f)
        v = 100.0f;
    if (!(v >= 0.0f))
        v = 0.0f;
    m_sStoredVolume = v;
    SetAudioVolume(v);
}

void uFluvPlayer3::SetAudioVolume(float sVolume)
{
    if (!m_pEngine)
        return;
    Log(QStringLiteral("Start SetAudioVolume(") + FloatText(sVolume) + QStringLiteral(")"), 5, kIndent);
    if (sVolume > 100.0f)
        sVolume = 100.0f;
    if (!(sVolume >= 0.0f))
        sVolume = 0.0f;
    // Saved before the signal and compared at the end, only to choose the closing log line.
    const int32_t fileCount = m_lFileCount;
    const int32_t mode = m_pEngine->EngineType() == efetPCMWave ? EngineSettings().FadeModePCM : fmNormal;
    // Maps the 0..100 volume onto the engine's scale for the PCM fade modes. Slow start gives
    // 100·log100(v), so 10 becomes 50. Fast start gives 100 - 100·log100(101 - v), so 91 becomes
    // 50 and 100 becomes 100. Values below 1 become 0 in both.
    float w = sVolume;
    if (mode == fmSlowStart)
        w = sVolume < 1.0f ? 0.0f : float(100.0 * std::log(double(sVolume)) / std::log(100.0));
    else if (mode == fmFastStart)
        w = sVolume < 1.0f ? 0.0f : float(100.0 - 100.0 * std::log(101.0 - double(sVolume)) / std::log(100.0));
    m_pEngine->SetPlayVolume(w);
    Log(QStringLiteral("Raising AudioVolumeChanged Event:") + FloatText(sVolume));
    // The signal carries the volume rounded to a whole number: 49.6 gives 50.
    emit VolumeChangedEvent(int32_t(std::nearbyint(sVolume)));
    if (fileCount != m_lFileCount)
        Log(QStringLiteral("Exit as file has changed"), 5, kOutdent);
    else
        Log(QStringLiteral("Finish SetAudioVolume"), 5, kOutdent);
}

void uFluvPlayer3::SetReportErrors(bool bReport)
{
    Log(QStringLiteral("Start ReportErrors: ") + (bReport ? QStringLiteral("True") : QStringLiteral("False")), 5,
        kIndent);
    m_bReportErrors = bReport;
    if (m_pEngine)
        m_pEngine->SetReportErrors(bReport);
    emit PropertyChanged(QStringLiteral("ReportErrors"));
    Log(QStringLiteral("Finish ReportErrors"), 5, kOutdent);
}

void uFluvPlayer3::SetMaxLoopCount(int16_t iCount)
{
    // Counts below 1 become 0.
    m_iMaxLoopCount = iCount < 1 ? int16_t(0) : iCount;
    emit PropertyChanged(QStringLiteral("MaxLoopCount"));
}

void uFluvPlayer3::SetPlayerReference(int32_t r)
{
    Log(QStringLiteral("Start Set PlayerReference: %1").arg(r), 5, kIndent);
    m_lPlayerReference = r;
    if (m_pPCMEngine)
        m_pPCMEngine->SetPlayerReference(r);
    if (m_pDHEngine)
        m_pDHEngine->SetPlayerReference(r);
    Log(QStringLiteral("Finish Set PlayerReference: %1").arg(r), 5, kOutdent);
}

QString uFluvPlayer3::WaveOutDeviceName() const
{
    const QStringList names = AudioDeviceProvider::Current().PlaybackDeviceNames();
    const int32_t number = WaveOutDeviceNumber();
    // A negative or out-of-range number gives an empty name.
    return number >= 0 && number < names.size() ? names.at(number) : QString();
}

int16_t uFluvPlayer3::LeftLevel() const
{
    return m_pEngine ? m_pEngine->LeftLevel() : int16_t(0);
}

int16_t uFluvPlayer3::RightLevel() const
{
    return m_pEngine ? m_pEngine->RightLevel() : int16_t(0);
}

int32_t uFluvPlayer3::Flags() const
{
    return m_pEngine ? m_pEngine->Flags() : 0;
}

QString uFluvPlayer3::EngineName() const
{
    return m_pEngine ? m_pEngine->EngineName() : QString();
}

bool uFluvPlayer3::SetSoundcardFormat(int32_t eSampleRate, int32_t eChannels)
{
    // Only these rates and 1 or 2 channels are accepted; otherwise nothing changes. The rate
    // warning is shown whatever m_bReportErrors says, the channel warning only when it is set.
    static const int32_t kRates[] = {8000, 11025, 22050, 33075, 44100, 48000, 96000};
    if (std::find(std::begin(kRates), std::end(kRates), eSampleRate) == std::end(kRates)) {
        Box(QStringLiteral("Invalid SampleRate Specified, must be 8000, 11025, 22050, 33075, 44100, 48000,96000"),
            true);
        return false;
    }
    if (eChannels != 1 && eChannels != 2) {
        if (m_bReportErrors)
            Box(QStringLiteral("Invalid Channels Specified : \nMax = 2"), true);
        return false;
    }
    m_lSampleRate = eSampleRate;
    // Output channels follow the card channels; OpenAudio points the converter at them.
    m_iChannels = int16_t(eChannels);
    m_iOutputChannels = int16_t(eChannels);
    // Input and output are set alike here; OpenAudio later sets the input to the file's format.
    if (m_pConverter) {
        m_pConverter->SetInputFormat(m_lSampleRate, m_iChannels);
        m_pConverter->SetOutputFormat(m_lSampleRate, m_iChannels, 16);
        m_pConverter->Prepare(1);
    }
    if (m_pSplitter) {
        m_pSplitter->SetSampleRate(m_lSampleRate);
        m_pSplitter->SetChannels(m_iChannels);
        // The three other stretchers exist whenever m_pSplitter does, since InitTimeStretch makes
        // all four together. The left and right ones stay mono, so only their rate changes.
        m_pStretchPlain->SetSampleRate(m_lSampleRate);
        m_pStretchPlain->SetChannels(m_iChannels);
        m_pStretchLeft->SetSampleRate(m_lSampleRate);
        m_pStretchRight->SetSampleRate(m_lSampleRate);
    }
    ForEachEngine(m_pDHEngine.get(), m_pPCMEngine.get(), [&](_cFluvPlay3& engine) {
        engine.SetChannels(m_iChannels);
        engine.SetSampleRate(m_lSampleRate);
    });
    return false;
}

// ---- engine choice and time stretch -----------------------------------------

void uFluvPlayer3::SetEngineType(int32_t v)
{
    Log(QStringLiteral("Start Set EngineType: %1").arg(v), 5, kIndent);
    // The engine can only be switched while closed. Engines are made once and kept: switching
    // repoints m_pEngine, and if making one fails, neither m_pEngine nor m_lEngineType changes.
    // Any value other than efetDigigramHigh picks the PCM engine.
    if (m_pEngine && m_pEngine->Status() != efsClosed) {
        Box(QStringLiteral("You can only change the EngineType Property when FluvPlayer is not in use!"), true);
        Log(QStringLiteral("Exit as currently running"), 5, kOutdent);
        return;
    }
    if (v == efetDigigramHigh) {
        if (!m_pDHEngine && !InitDHPlayer()) {
            Log(QStringLiteral("Exit as failed to InitDHPlayer"), 5, kOutdent);
            return;
        }
        m_pEngine = m_pDHEngine.get();
        Log(QStringLiteral("Engine Type set to DigigramHi"));
    } else {
        if (!m_pPCMEngine && !InitPCMPlayer()) {
            Log(QStringLiteral("Exit as failed to InitPCMPlayer"), 5, kOutdent);
            return;
        }
        m_pEngine = m_pPCMEngine.get();
        Log(QStringLiteral("Engine Type set to PCM"));
    }
    m_lEngineType = v;
    emit PropertyChanged(QStringLiteral("EngineType"));
    Log(QStringLiteral("Finish Set EngineType"), 5, kOutdent);
}

bool uFluvPlayer3::InitPCMPlayer()
{
    Log(QStringLiteral("Start InitPCMPlayer"), 5, kIndent);
    // A failed construction is logged and reported as false, leaving m_pPCMEngine empty.
    try {
        m_pPCMEngine = std::make_unique<cFluvPlay3>();
    } catch (const std::exception& e) {
        Log(QStringLiteral("Error Creating PCMPlayer: 0:") + QString::fromLocal8Bit(e.what()), 5, kOutdent);
        return false;
    }
    m_pPCMEngine->SetCallBack(this);
    m_pPCMEngine->SetPlayerReference(m_lPlayerReference);
    // The stored volume starts at the new engine's own volume.
    m_sStoredVolume = m_pPCMEngine->PlayVolume();
    ApplyFormatAndBuffers(*m_pPCMEngine, m_iWaveOutDeviceNumber);
    Log(QStringLiteral("Finish InitPCMPlayer"), 5, kOutdent);
    return true;
}

bool uFluvPlayer3::InitDHPlayer()
{
    Log(QStringLiteral("Start InitDHPlayer"), 5, kIndent);
    // Without a driver backend that loads the machine has no card: the
    // player keeps the engine it has.
    const bool silent = false;
    // The driver is loaded only to test that it can be, then freed before the engine is made.
    if (!LoadDigigramDriver(silent)) {
        Log(QStringLiteral("Failed - Couldn't load DLL"), 5, kOutdent);
        return false;
    }
    FreeDigigramDriver();
    try {
        m_pDHEngine = std::make_unique<cFluvPlayDH3>();
    } catch (const std::exception& e) {
        Log(QStringLiteral("Error Creating DHPlayer: 0:") + QString::fromLocal8Bit(e.what()), 5, kOutdent);
        return false;
    }
    m_pDHEngine->SetCallBack(this);
    m_pDHEngine->SetPlayerReference(m_lPlayerReference);
    // The card's outputs are numbered from 1.
    ApplyFormatAndBuffers(*m_pDHEngine, std::max<int32_t>(1, m_iWaveOutDeviceNumber));
    Log(QStringLiteral("Finish InitDHPlayer"), 5, kOutdent);
    return true;
}

void uFluvPlayer3::ApplyFormatAndBuffers(_cFluvPlay3& engine, int32_t lDevice)
{
    engine.SetChannels(m_iChannels);
    engine.SetSampleRate(m_lSampleRate);
    engine.SetWaveDeviceNumber(lDevice);
    engine.SetWaveBufferLengthms(m_lWaveBufferLengthms);
    // Capped to int16_t as in SetNumberWaveBuffers.
    engine.SetNumberWaveBuffers(int16_t(std::min(m_lNumberWaveBuffers, 32767)));
}

void uFluvPlayer3::InitNCTFile()
{
    Log(QStringLiteral("Start InitNCTFile"), 5, kIndent);
    // The file reader is made once and reused for every open.
    if (m_pFile) {
        Log(QStringLiteral("Exit InitNCTFile as already Initiated"), 5, kOutdent);
        return;
    }
    m_pFile = std::make_unique<AudioFileComponent>();
    Log(QStringLiteral("Finish InitNCTFile"), 5, kOutdent);
}

void uFluvPlayer3::InitTimeStretch()
{
    Log(QStringLiteral("Start InitTimeStretch"), 5, kIndent);
    // All four stretchers are made together, so other code tests only m_pSplitter. The left and
    // right ones are mono; the splitter and the plain one take the card's channel count.
    if (m_pSplitter) {
        Log(QStringLiteral("Exit InitTimeStretch as already Initiated"), 5, kOutdent);
        return;
    }
    m_pSplitter = std::make_unique<TimeStretchComponent>();
    m_pSplitter->SetSampleRate(m_lSampleRate);
    m_pSplitter->SetChannels(m_iChannels);
    m_pSplitter->SetQuickSeek(0);
    m_pSplitter->SetSpeechTuning(0);
    for (auto* p : {&m_pStretchLeft, &m_pStretchRight}) {
        *p = std::make_unique<TimeStretchComponent>();
        (*p)->SetSampleRate(m_lSampleRate);
        (*p)->SetChannels(1);
        (*p)->SetQuickSeek(0);
        (*p)->SetSpeechTuning(0);
    }
    m_pStretchPlain = std::make_unique<TimeStretchComponent>();
    m_pStretchPlain->SetSampleRate(m_lSampleRate);
    m_pStretchPlain->SetChannels(m_iChannels);
    m_pStretchPlain->SetQuickSeek(0);
    m_pStretchPlain->SetSpeechTuning(0);
    Log(QStringLiteral("Finish InitTimeStretch"), 5, kOutdent);
}

void uFluvPlayer3::TimeStretchArray(std::vector<int16_t>& aryInteger)
{
    if (!m_pSplitter)
        return;
    Log(QStringLiteral("Start TimeStretchArray: %1 samples").arg(qlonglong(aryInteger.size()) - 1), 10, kIndent);
    // The tempo in percent is the inverse of the ratio: 0.8 gives 125, and 1.25 gives 80.
    const double tempo = double(1.0f / m_sTimeStretchRatio) * 100.0;
    // Mono output uses the left stretcher to keep pitch and the plain one otherwise;
    // m_pStretchRight is not used here.
    if (m_iOutputChannels == 1) {
        if (m_bTimeStretchPreservePitch)
            m_pStretchLeft->StretchKeepingPitch(aryInteger, tempo);
        else
            m_pStretchPlain->Stretch(aryInteger, tempo);
    } else {
        if (m_bTimeStretchPreservePitch) {
            // One stereo stream: both channels are cut at the same places
            // (two mono stretchers choose their own, and do the work twice).
            m_pSplitter->StretchKeepingPitch(aryInteger, tempo);
            Log(QStringLiteral("Finish TimeStretch"), 10, kOutdent);
            return;
        }
        // The plain stretcher is stereo: it keeps the channels together.
        m_pStretchPlain->Stretch(aryInteger, tempo);
    }
    Log(QStringLiteral("Finish TimeStretch"), 10, kOutdent);
}

// ---- transport --------------------------------------------------------------

int32_t uFluvPlayer3::OpenAudio(const QString& fName)
{
    // Closes any previous file and refuses a missing or empty one. It then either opens the file
    // through the reader and preloads the first buffer before the engine is initialised, or, for
    // direct play, initialises the engine and lets the card engine open the file. Returns 0 on
    // success, and -1 after closing on any failure.
    Log(QStringLiteral("Start OpenAudio(") + fName + QStringLiteral(")"), 5, kIndent);
    CloseAudio();
    const QFileInfo info(fName);
    if (!info.isFile() || info.size() <= 0) {
        if (m_bReportErrors)
            Box(QStringLiteral("The file: ") + fName + QStringLiteral(" did not exist"), false);
        emit PlayerErrorEvent(-1, QStringLiteral("File '") + fName + QStringLiteral("' does not exist/is empty"));
        Log(QStringLiteral("Exiting as file zero length or missing"), 5, kOutdent);
        return -1;
    }
    // The current volume on the caller's scale, which CloseAudio restores.
    m_sStoredVolume = PlayVolume();
    if (!DirectFilePlay()) {
        InitNCTFile();
        if (!m_pFile->OpenFile(fName, 0, 1)) {
            const QString error = m_pFile->LastError();
            if (m_bReportErrors)
                Box(QStringLiteral("There was a problem opening the audio file:") + fName +
                        QStringLiteral(" and the error was ") + error,
                    true);
            emit PlayerErrorEvent(-1,
                                  QStringLiteral("Couldn't open '") + fName + QStringLiteral("' - Error : ") + error);
            Log(QStringLiteral("Exiting as file couldn't open file - ") + error, 5, kOutdent);
            return -1;
        }
        // Bumped as soon as the new file is open, so methods still holding the old count stop.
        m_lFileCount = NextFileCount(m_lFileCount);
        m_pFile->SetFormat(m_pFile->SampleRate(), m_pFile->Channels());
        m_lTotalFileSamples = m_pFile->TotalFrames();
        m_sTotalLength = float(m_pFile->LengthMs()) / 1000.0f;
        Log(QStringLiteral("Get length of the audio OK - ") + FloatText(m_sTotalLength));
        if (m_lTotalFileSamples <= 0) {
            CloseAudio();
            if (m_bReportErrors)
                Box(QStringLiteral("The audio file was opened successfully but does not contain any audio: '") + fName +
                        QStringLiteral("'"),
                    true);
            emit PlayerErrorEvent(-1,
                                  QStringLiteral("Couldn't open '") + fName + QStringLiteral("' - Error : Empty File"));
            Log(QStringLiteral("Exiting : Empty File "), 5, kOutdent);
            return -1;
        }
    }
    m_lFilePCMCurSample = 0;
    m_sBaseTime = 0;
    m_sLastSecondsPlayed = -1;
    m_bFileFinished = m_bAudioFinished = false;
    m_strAudioFileName = fName;
    m_sAudioStart = 0;
    m_sAudioEnd = m_sTotalLength;
    m_bUseLoop = false;
    m_iLoopCount = 0;
    m_lLoopStartSample = m_lLoopEndSample = 0;
    m_sFirstVolumeChangeEventTime = m_sLastVolumeChangeEventTime = -1;
    m_sFirstPositionNotifyEventTime = m_sLastPositionNotifyEventTime = -1;
    m_lEmptyFills = 0;
    // The converter takes the file's output format in and gives out the card's rate and channels
    // at 16 bits.
    if (!DirectFilePlay() && m_pConverter) {
        m_pConverter->SetInputFormat(m_pFile->OutputSampleRate(), m_pFile->OutputChannels());
        m_pConverter->SetOutputFormat(m_lSampleRate, m_iOutputChannels, 16);
        m_pConverter->Prepare(1);
    }
    ResetStreams();
    ForgetHandedBuffers();
    m_overflow.clear();
    bool initialised = false;
    if (m_pEngine && !DirectFilePlay()) {
        int32_t tag = -1;
        m_preloadBuffer.clear();
        // Reading the first buffer before initialising means a file with nothing readable is
        // closed and refused here.
        if (!ReadBuffer(m_preloadBuffer, tag)) {
            CloseAudio();
            if (m_bReportErrors)
                Box(QStringLiteral("No buffers could be read from the file"), false);
            emit PlayerErrorEvent(-1, QStringLiteral("No buffers read from file"));
            Log(QStringLiteral("Exiting as no buffers could be read"), 5, kOutdent);
            return -1;
        }
        m_bReturnBuffers = true;
        m_iAllocatedBuffers = m_pEngine->NumberWaveBuffers();
        if (m_pPCMEngine && m_pEngine == m_pPCMEngine.get()) {
            // What one engine buffer holds: twice the buffer length.
            const double bytes = double(m_pEngine->WaveBufferLengthms()) / 1000.0 * m_pEngine->SampleRate() *
                m_pEngine->Channels() * 2.0 * 2.0;
            m_lEngineBufferSamples = int32_t(std::nearbyint(bytes)) / 2;
        }
        initialised = m_pEngine->InitialiseFluvane() == 0;
        if (initialised && m_pPCMEngine && m_pEngine == m_pPCMEngine.get())
            m_lEngineBufferSamples = m_pPCMEngine->BufferBytes() / 2;
    } else if (m_pEngine && m_pEngine->InitialiseFluvane() == 0 && m_lEngineType == efetDigigramHigh && m_pDHEngine) {
        if (!m_pDHEngine->OpenAudioFile(fName)) {
            CloseAudio();
            if (m_bReportErrors)
                Box(QStringLiteral("There was a problem opening the audio file:") + fName, true);
            emit PlayerErrorEvent(-1, QStringLiteral("Couldn't open '") + fName + QStringLiteral("'"));
            Log(QStringLiteral("Exiting as file couldn't open file"), 5, kOutdent);
            return -1;
        }
        m_lTotalFileSamples = m_pDHEngine->TotalSamples();
        m_sTotalLength = m_pDHEngine->FileLengthSeconds();
        m_sAudioStart = 0;
        m_sAudioEnd = m_sTotalLength;
        m_lFileCount = NextFileCount(m_lFileCount);
        initialised = true;
    }
    if (!initialised) {
        CloseAudio();
        Log(QStringLiteral("Exiting as InitialiseFluvaneFailure"), 5, kOutdent);
        return -1;
    }
    emit OpenedEvent();
    Log(QStringLiteral("Finish OpenAudio"), 5, kOutdent);
    return 0;
}

bool uFluvPlayer3::CloseAudio()
{
    Log(QStringLiteral("Start CloseAudio"), 5, kIndent);
    // With an engine but no open file, there is nothing to close and no signal is sent; without an
    // engine, the reset below still runs.
    if (m_pEngine &&
        !HasAudioFile(QStringLiteral("Exit: No file object"), QStringLiteral("Exiting as no audio file open"),
                      kOutdent))
        return true;
    m_bReturnBuffers = false;
    if (m_pEngine && m_pEngine->Playing())
        PausePlaybackStream(false);
    if (DirectFilePlay() && m_lEngineType == efetDigigramHigh && m_pDHEngine)
        m_pDHEngine->CloseAudioFile();
    // Puts back the volume stored on the caller's scale.
    SetAudioVolume(m_sStoredVolume);
    if (m_pEngine) {
        m_pEngine->TerminateFluvane();
        if (!DirectFilePlay() && m_pFile && m_pFile->IsOpen())
            m_pFile->CloseFile();
    }
    m_lTotalFileSamples = m_lFilePCMCurSample = 0;
    m_sAudioEnd = m_sTotalLength = m_sAudioStart = 0;
    m_strAudioFileName.clear();
    m_bUseLoop = false;
    m_iLoopCount = 0;
    m_lLoopStartSample = m_lLoopEndSample = 0;
    m_sPercentPlayed = m_sSecondsPlayed = m_sSecondsRemain = 0;
    m_bAudioFinished = m_bFileFinished = false;
    m_preloadBuffer.clear();
    m_overflow.clear();
    ForgetHandedBuffers();
    ClearEventSlots();
    m_tmrDue.stop();
    emit ClosedEvent();
    emit PositionChangedEvent();
    emit LevelChangedEvent(0, 0);
    Log(QStringLiteral("Finish CloseAudio"), 5, kOutdent);
    return true;
}

bool uFluvPlayer3::PlayAudio()
{
    Log(QStringLiteral("Start PlayAudio"), 5, kIndent);
    if (!m_pEngine) {
        Log(QStringLiteral("Exit: No FluvPlay object"), 5, kOutdent);
        return false;
    }
    if (!HasAudioFile(QStringLiteral("Exit: No file object"), QStringLiteral("Exit: No file open"), kOutdent))
        return false;
    if (m_bIsPlaying) {
        Log(QStringLiteral("Exiting as already playing"), 5, kOutdent);
        return true;
    }
    m_bAudioFinished = m_bFileFinished = false;
    const int32_t fileCount = m_lFileCount;
    // The file count is checked after the engine starts and before buffers are filled; if it
    // changed, nothing more is done.
    m_pEngine->StartPlayback();
    if (FileChangedSince(fileCount))
        return true;
    FillPlaybackBuffers();
    TestForFinish();
    Log(QStringLiteral("Finish PlayAudio"), 5, kOutdent);
    return true;
}

bool uFluvPlayer3::PauseAudio()
{
    return PausePlaybackStream(true);
}

bool uFluvPlayer3::PausePlaybackStream(bool bResync)
{
    Log(QStringLiteral("Start PausePlaybackStream"), 5, kIndent);
    const int32_t fileCount = m_lFileCount;
    if (!m_pEngine) {
        Log(QStringLiteral("Exit: No FluvPlay object"), 5, kOutdent);
        return false;
    }
    if (!HasAudioFile(QStringLiteral("Exit: No file object"), QStringLiteral("Exit as no file opened"), kOutdent))
        return false;
    m_pEngine->PausePlayback();
    if (FileChangedSince(fileCount))
        return false;
    // For engines other than the card engine. With bResync (PauseAudio), the clock is brought up,
    // buffers are cleared and the reader seeks back to the played position, so play resumes there.
    // Without it, buffers are only cleared, as CloseAudio and CueAudio need before closing or
    // seeking.
    if (m_lEngineType != efetDigigramHigh) {
        if (bResync) {
            UpdateAudioTimes(false);
            if (FileChangedSince(fileCount))
                return false;
            const float position = m_sSecondsPlayed;
            ClearBuffer(true, false);
            SeekTime(position);
        } else {
            ClearBuffer(true, true);
        }
    }
    Log(QStringLiteral("Finish PausePlaybackStream"), 5, kOutdent);
    return true;
}

bool uFluvPlayer3::CueAudio()
{
    Log(QStringLiteral("Start CueAudio"), 5, kIndent);
    if (!m_pEngine) {
        Log(QStringLiteral("Exit: No FluvPlay object"), 5, kOutdent);
        return false;
    }
    if (!HasAudioFile(QStringLiteral("Exit: No file object"), QStringLiteral("Exiting CueAudio - no hAudioFile"),
                      kOutdent))
        return false;
    // Speed-changing card engines get the stored ratio again at each cue.
    if (m_pEngine && (m_pEngine->Flags() & epffSupportsSpeedChange) && m_lEngineType == efetDigigramHigh && m_pDHEngine)
        m_pDHEngine->SetTimeStretch(m_sTimeStretchRatio);
    // Status is cued when a file is open, not playing, and at 0 seconds played.
    if (Status() == psCued) {
        Log(QStringLiteral("Exiting CueAudio - already Cued"), 5, kOutdent);
        return true;
    }
    const int32_t fileCount = m_lFileCount;
    if (m_bIsPlaying) {
        // The clock is brought up to where the sound stops: pausing resets
        // the engine's count, and a clock the timer last set at 0 would make
        // the cue skip its seek and leave the reader where it was.
        UpdateAudioTimes(false);
        if (FileChangedSince(fileCount))
            return false;
        PausePlaybackStream(false);
    }
    if (FileChangedSince(fileCount))
        return false;
    // Flushing forces the seek to the start even when the position already matches it.
    const bool flush = EngineSettings().FlushBuffers;
    if (flush)
        m_pEngine->FlushPlayback();
    if (m_sSecondsPlayed != m_sAudioStart || flush) {
        Log(QStringLiteral("Seeking to AudioStart (") + FloatText(m_sAudioStart) + QStringLiteral(")"));
        SeekTime(m_sAudioStart);
    }
    if (FileChangedSince(fileCount))
        return false;
    emit CuedEvent();
    Log(QStringLiteral("Finish CueAudio"), 5, kOutdent);
    return true;
}

bool uFluvPlayer3::SeekPercentage(float NewPosition)
{
    if (!HasAudioFile(QStringLiteral("Exit: No file object"), QStringLiteral("Exiting as no Audio file open"), 0))
        return false;
    // NaN and out-of-range values are clamped to 0..100; 25 % of 1000000 samples seeks to sample
    // 250000.
    if (!(NewPosition >= 0.0f))
        NewPosition = 0.0f;
    if (NewPosition > 100.0f)
        NewPosition = 100.0f;
    const float fraction = NewPosition / 100.0f;
    return SeekSample(int32_t(std::nearbyint(double(fraction) * double(m_lTotalFileSamples))));
}

bool uFluvPlayer3::SeekTime(float newTime)
{
    if (!HasAudioFile(QStringLiteral("Exit: No file object"), QString(), 0))
        return false;
    // Clamped to the audio start and end, then scaled: 30 s of a 120 s file with 5292000 samples
    // gives sample 1323000. A zero length refuses the seek rather than divide by it.
    if (!(newTime >= m_sAudioStart))
        newTime = m_sAudioStart;
    if (newTime > m_sAudioEnd)
        newTime = m_sAudioEnd;
    if (!(m_sTotalLength > 0))
        return false;
    return SeekSample(int32_t(std::nearbyint(double(newTime) / double(m_sTotalLength) * double(m_lTotalFileSamples))));
}

bool uFluvPlayer3::SeekSample(int32_t lSample)
{
    Log(QStringLiteral("Start SeekSample(%1)").arg(lSample), 5, kIndent);
    // m_bSeeking refuses a seek started while this one runs. It is cleared on each exit after it
    // is set.
    if (m_bSeeking) {
        Log(QStringLiteral("Exiting as already seeking"), 5, kOutdent);
        return false;
    }
    if (!HasAudioFile(QStringLiteral("Exit: No file object"), QStringLiteral("Exiting as no audio file open"),
                      kOutdent))
        return false;
    // Samples past the end are refused; negative ones become 0.
    if (lSample > m_lTotalFileSamples) {
        Log(QStringLiteral("Exiting as request is after the end of the file (%1)").arg(m_lTotalFileSamples), 5,
            kOutdent);
        return false;
    }
    if (lSample < 0)
        lSample = 0;
    m_bSeeking = true;
    const int32_t fileCount = m_lFileCount;
    m_bFileFinished = m_bAudioFinished = false;
    // Noted before buffers are cleared, so playback can be restarted at the end.
    const bool wasPlaying = m_pEngine && m_pEngine->Playing();
    // The card engine seeks in seconds, so the sample is scaled back to time.
    if (DirectFilePlay() && m_lEngineType == efetDigigramHigh && m_pDHEngine && m_lTotalFileSamples > 0)
        m_pDHEngine->SeekAudioFile(float(double(lSample) / double(m_lTotalFileSamples) * double(m_sTotalLength)));
    if (!DirectFilePlay()) {
        // The clock restarts from the new position's time. Queued and handed-over buffers are
        // dropped before the reader seeks, and the first buffer is preloaded again.
        m_sBaseTime = float(double(m_sTotalLength) * (double(lSample) / double(m_lTotalFileSamples)));
        ClearBuffer(true, true);
        if (fileCount != m_lFileCount) {
            m_bSeeking = false;
            Log(QStringLiteral("Exit: File Changed"), 5, kOutdent);
            return false;
        }
        ForgetHandedBuffers();
        Log(QStringLiteral("Seeking to %1").arg(lSample));
        m_pFile->SeekFrame(lSample, 3);
        m_lFilePCMCurSample = lSample;
        ResetStreams();
        int32_t tag = -1;
        m_preloadBuffer.clear();
        m_overflow.clear();
        if (!ReadBuffer(m_preloadBuffer, tag)) {
            m_bSeeking = false;
            Log(QStringLiteral("Exit as nothing could be read"), 5, kOutdent);
            return false;
        }
    }
    PositionTick();
    // Playback resumes only if it was playing and no other file was opened meanwhile.
    if (fileCount == m_lFileCount && wasPlaying)
        PlayAudio();
    m_bSeeking = false;
    Log(QStringLiteral("Finish SeekSample"), 5, kOutdent);
    return true;
}

void uFluvPlayer3::LoadAudioEngine()
{
    // While this is set, Initialised does not start the position timer and Terminated returns at
    // once, so loading the engine leaves the position state alone.
    m_bLoadingEngine = true;
    if (!m_pEngine)
        SetEngineType(m_lEngineType);
    if (m_pEngine)
        m_pEngine->LoadAudioEngine();
    if (!DirectFilePlay())
        InitNCTFile();
    m_bLoadingEngine = false;
}

enPlayerStatus uFluvPlayer3::Status() const
{
    if (!FileOpen())
        return psClosed;
    if (m_bIsPlaying)
        return psPlaying;
    // With the file open and not playing, position 0 counts as cued and anything else as paused.
    return m_sSecondsPlayed == 0.0f ? psCued : psPaused;
}

// ---- engine callbacks -------------------------------------------------------

void uFluvPlayer3::Initialised()
{
    if (!m_bLoadingEngine)
        m_tmrPosition.start();
}

void uFluvPlayer3::Playing()
{
    // Callback when the engine plays: the position timer starts, and the playing flag is set
    // before ScheduleClock runs.
    m_tmrPosition.start();
    m_bIsPlaying = true;
    ScheduleClock();
    emit PlayingEvent();
}

void uFluvPlayer3::Paused()
{
    // Both timers stop, so no position ticks arrive while paused.
    m_tmrPosition.stop();
    m_tmrDue.stop();
    m_bIsPlaying = false;
    emit PausedEvent();
}

void uFluvPlayer3::LevelUpdate(int16_t& iLeftLevel, int16_t& iRightLevel)
{
    emit LevelChangedEvent(iLeftLevel, iRightLevel);
}

void uFluvPlayer3::PlayerError(int32_t lErrorCode, const QString& strDescription)
{
    emit PlayerErrorEvent(lErrorCode, strDescription);
}

void uFluvPlayer3::Terminated()
{
    if (m_bLoadingEngine) {
        Log(QStringLiteral("Exiting as Loading Audio Engine"));
        return;
    }
    // When the engine terminates outside loading, the reader goes back to frame 0 and the clock
    // restarts, leaving the file ready to play from the start.
    if (m_pFile && m_pFile->IsOpen()) {
        m_pFile->SeekFrame(0, 3);
        m_lFilePCMCurSample = 0;
    }
    m_sBaseTime = 0;
    m_sLastSecondsPlayed = -1;
    m_bFileFinished = m_bAudioFinished = false;
    m_tmrPosition.stop();
    m_tmrDue.stop();
    m_bIsPlaying = false;
    ClearBuffer(true, true);
}

/*
 * Captures PCM audio from a capture device into a ring of equal buffers and hands it to the owner
 * as int16 arrays. InitialiseFluvane sizes the buffers and the cache, opens the device and starts
 * it; a watcher then calls Pump, which reads one whole buffer at a time and posts its 1-based
 * number through the mailbox with the current opening token. BufferFilled, run from the event
 * loop, checks that token, updates the levels, appends the samples to the cache and puts the
 * buffer back in the free list. When the next buffer would overflow the cache, or while closing,
 * the cache goes out through AudioArrayReceived. TerminateFluvane stops the device and takes a new
 * token, so notices of the old opening are ignored.
 */
#include "audio/engines/cFluvRecord3.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "audio/base/MultimediaError.h"
#include "audio/components/MultimediaAPI.h"
#include "audio/components/qdAudio.h"
#include "audio/device/AudioDeviceProvider.h"
#include "audio/device/AudioDeviceWatcher.h"
#include "audio/engines/IFluvRecordCallback.h"
#include "audio/engines/cFluvEngineSetup.h"
#include "audio/engines/frmFluvRecord.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Tag on every line this engine writes through EngineLog.
const QString kTag = QStringLiteral("PCMRecord");
// Start lines log with kIndent and the matching Finish or Exit lines with kOutdent.
constexpr int32_t kIndent = 1;
constexpr int32_t kOutdent = 2;
// Upper bound handed to the checked setter of NumberWaveBuffers.
constexpr int16_t kMaxWaveBuffers = 250;
// Stride of the level scan in bytes: every 12th frame in stereo, every 24th in mono.
constexpr int32_t kLevelStepBytes = 48;
// Error code raised when the device dropped frames just before a buffer.
constexpr int32_t kLostBufferCode = -69;

QString BoolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A peak as the engine reports it: the level, rounded halves to even.
int32_t RoundedLevel(double dPercent)
{
    // Percentages of zero or below pass through unchanged. For example, 50% gives ln 50 / ln 96 ×
    // 100 ≈ 85.7, which rounds to 86.
    const double level = dPercent > 0 ? cFluvRecord3::LevelOfPercent(dPercent) : dPercent;
    return int32_t(std::nearbyint(level));
}
} // namespace

// The mailbox is created and loaded before its back pointer is set. The setters then run through
// the same checks as calls from the owner.
cFluvRecord3::cFluvRecord3()
{
    Log(QStringLiteral("Start Class_Initialise"), 5, kIndent);
    Log(QStringLiteral("Read Settings"));
    ReadEngineSettings();
    m_bReturnAudioEnabled = true;
    Log(QStringLiteral("Create fFvRecord"));
    m_pMailbox = new frmFluvRecord();
    Log(QStringLiteral("Load fFvRecord"));
    m_pMailbox->Load();
    m_pMailbox->clsFvRecord = this;
    SetWaveBufferLengthms(50);
    // 1000 / 50 = 20 buffers, one second of ring at 50 ms each; the max keeps at least two.
    SetNumberWaveBuffers(int16_t(std::max(2, 1000 / 50)));
    SetNumberBuffersToCache(20);
    SetChannels(2);
    SetSampleRate(44100);
    SetReportErrors(true);
    Log(QStringLiteral("Set WaveDeviceNumber"));
    // Device 0 is accepted only if the provider lists at least one capture device; otherwise the
    // number keeps its default.
    SetWaveDeviceNumber(0);
    Log(QStringLiteral("Finish Class_Initialise"), 5, kOutdent);
}

cFluvRecord3::~cFluvRecord3()
{
    Log(QStringLiteral("Start Class_Terminate"), 5, kIndent);
    Log(QStringLiteral("Call TerminateFluvane"));
    // Terminated reaches the callback here, before the callback is cleared below.
    TerminateFluvane();
    Log(QStringLiteral("Clear Callback handler"));
    m_pCallBack = nullptr;
    if (m_pMailbox) {
        // The lambda clears the mailbox's back pointer so it no longer reaches this object.
        Setup().ReleaseMailbox(m_pMailbox, QStringLiteral("fFvRecord"), QStringLiteral("cFvRecord"),
                               [this] { m_pMailbox->clsFvRecord = nullptr; });
        m_pMailbox = nullptr;
    }
    Log(QStringLiteral("Finish Class_Terminate"), 5, kOutdent);
}

void cFluvRecord3::Log(const QString& strText, int32_t lLevel, int32_t lIndent) const
{
    EngineLog(kTag, m_lRecorderReference, strText, lLevel, lIndent);
}

void cFluvRecord3::Warn(const QString& strText) const
{
    // Warnings appear only while ReportErrors is set and are not logged; otherwise they are
    // dropped.
    if (m_bReportErrors)
        Prompter::Current().MessageBox(strText, FluvaneAppTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
}

cFluvEngineSetup cFluvRecord3::Setup() const
{
    // Builds a fresh helper on each call that speaks through this object's Log and Warn. The
    // checked setters write into the member passed by reference.
    return cFluvEngineSetup(
        [this](const QString& strText, int32_t lLevel, int32_t lIndent) { Log(strText, lLevel, lIndent); },
        [this](const QString& strText) { Warn(strText); });
}

void cFluvRecord3::RaiseError(int32_t lCode, const QString& strDescription)
{
    // Errors go only to the callback; with none set they are dropped.
    if (m_pCallBack)
        m_pCallBack->RecorderError(lCode, strDescription);
}

// ---- properties ------------------------------------------------------------

void cFluvRecord3::SetCallBack(IFluvRecordCallback* pCallBack)
{
    // Setup is told whether the new callback is null and is given the assignment to run.
    Setup().SetCallBack(pCallBack != nullptr, [&] { m_pCallBack = pCallBack; });
}

void cFluvRecord3::SetSampleRate(int32_t lSampleRate)
{
    Setup().SetSampleRate(m_lSampleRate, lSampleRate);
}

void cFluvRecord3::SetChannels(int16_t iChannels)
{
    Setup().SetChannels(m_iChannels, iChannels);
}

void cFluvRecord3::SetNumberWaveBuffers(int16_t iCount)
{
    Setup().SetNumberWaveBuffers(m_iNumberWaveBuffers, iCount, kMaxWaveBuffers);
}

void cFluvRecord3::SetNumberBuffersToCache(int16_t iCount)
{
    Log(QStringLiteral("Start Set NumberBuffersToCache: %1").arg(iCount), 5, kIndent);
    // Refusing zero or negative counts keeps the cache capacity in InitialiseFluvane above zero.
    if (iCount < 1) {
        Warn(QStringLiteral("Invalid Number of Wave Buffers Specified (%1)").arg(iCount));
        Log(QStringLiteral("Exit as specified NumberBuffersToCache<1"), 5, kOutdent);
        return;
    }
    m_iNumberBuffersToCache = iCount;
    Log(QStringLiteral("Finish Set NumberBuffersToCache"), 5, kOutdent);
}

void cFluvRecord3::SetRecordVolume(float sVolume)
{
    Log(QStringLiteral("Start Set RecordVolume: %1").arg(double(sVolume)), 5, kIndent);
    // Held between 0.1 and 500, so 0 is stored as 0.1 and 900 as 500.
    m_sRecordVolume = float(qdGeneralFunctions.ClampDouble(double(sVolume), 0.1, 500.0));
    Log(QStringLiteral("Finish Set RecordVolume"), 5, kOutdent);
}

void cFluvRecord3::SetReportErrors(bool bReportErrors)
{
    Setup().SetReportErrors(m_bReportErrors, bReportErrors);
}

void cFluvRecord3::SetSynchronousLevelEvents(bool bSynchronous)
{
    Log(QStringLiteral("Start SynchronousLevelEvents: ") + BoolText(bSynchronous), 5, kIndent);
    // Chooses whether BufferFilled calls LevelUpdate at once or posts fnLevel through the mailbox.
    m_bSynchronousLevelEvents = bSynchronous;
    Log(QStringLiteral("Finish SynchronousLevelEvents"), 5, kOutdent);
}

void cFluvRecord3::SetWaveBufferLengthms(int32_t lLength)
{
    Setup().SetWaveBufferLengthms(m_lWaveBufferLengthms, lLength);
}

int32_t cFluvRecord3::DeviceCount()
{
    // The highest valid device index: with three names this is 2; with none it is -1.
    return int32_t(AudioDeviceProvider::Current().CaptureDeviceNames().size()) - 1;
}

void cFluvRecord3::SetWaveDeviceNumber(int32_t lDevice)
{
    Log(QStringLiteral("Start WaveDeviceNumber: %1").arg(lDevice), 5, kIndent);
    const int32_t count = DeviceCount();
    // Out-of-range numbers keep the previous device number.
    if (lDevice < 0 || lDevice > count) {
        Warn(QStringLiteral("FluvRecord Invalid WaveIn DeviceNumber Specified : %1\nMax = %2").arg(lDevice).arg(count));
        Log(QStringLiteral("Exit as invalid WaveIn DeviceNumber specified (Max=%1)").arg(count), 5, kOutdent);
        return;
    }
    m_lWaveDeviceNumber = lDevice;
    Log(QStringLiteral("Finish WaveDeviceNumber"), 5, kOutdent);
}

void cFluvRecord3::SetRecorderReference(int32_t lReference)
{
    Log(QStringLiteral("Start Set RecorderReference: %1").arg(lReference), 5, kIndent);
    m_lRecorderReference = lReference;
    Log(QStringLiteral("Finish Set RecorderReference: %1").arg(lReference), 5, kOutdent);
}

QString cFluvRecord3::DeviceName() const
{
    const QStringList names = AudioDeviceProvider::Current().CaptureDeviceNames();
    // Any out-of-range number yields an empty name.
    return m_lWaveDeviceNumber >= 0 && m_lWaveDeviceNumber < names.size() ? names.at(m_lWaveDeviceNumber) : QString();
}

// ---- levels ----------------------------------------------------------------

double cFluvRecord3::LevelOfPercent(double dPercent)
{
    // This is log base 96 of the percentage, times 100. So 96% gives 100 and 1% gives 0. Below 1%
    // the result is negative: 0.5% gives about -15.2.
    return dPercent > 0 ? std::log(dPercent) / std::log(96.0) * 100.0 : dPercent;
}

// Answers the byte offset of the first sampled frame with a channel whose rounded level exceeds
// iLevel, or -1 if there is none. Frames are sampled every lStepBytes bytes.
int32_t cFluvRecord3::FirstFrameAboveLevel(const int16_t* pSamples, int32_t lByteLength, int32_t lChannels,
                                           int32_t iLevel, int32_t lStepBytes)
{
    // The step must be whole frames, so frames stay aligned; bad arguments answer -1.
    if (!pSamples || (lChannels != 1 && lChannels != 2) || lStepBytes <= 0 || lStepBytes % (2 * lChannels) != 0)
        return -1;
    const int32_t frameBytes = 2 * lChannels;
    // The offset is 64-bit so adding the step cannot overflow. A trailing partial frame is never
    // read.
    for (int64_t offset = 0; offset + frameBytes <= lByteLength; offset += lStepBytes) {
        // offset is in bytes and the pointer steps in int16 samples, hence the halving.
        const int16_t* frame = pSamples + offset / 2;
        for (int32_t c = 0; c < lChannels; ++c) {
            // The percentage exactly as the peak scan computes it.
            const float percent = float(std::abs(int32_t(frame[c]))) / 32768.0f * 100.0f;
            // Strictly above: 50% rounds to 86, which does not pass an iLevel of 86.
            if (RoundedLevel(double(percent)) > iLevel)
                return int32_t(offset);
        }
    }
    return -1;
}

// Stores the new rounded levels and answers whether they differ from the stored ones.
bool cFluvRecord3::CalculateLevels(const CaptureBuffer& buffer)
{
    if (buffer.Data.empty())
        return false;
    float left = 0;
    float right = 0;
    // The whole buffer, not only the bytes recorded.
    AudioScanBufferForMaxLevel(buffer.Data.data(), int32_t(buffer.Data.size() * 2), m_lOpenChannels, left, right,
                               kLevelStepBytes);
    const double newLeft = left > 0 ? LevelOfPercent(left) : double(left);
    const double newRight = right > 0 ? LevelOfPercent(right) : double(right);
    // The stored whole-number levels are compared with the unrounded new values. So 85.7 against a
    // stored 86 counts as changed, even though both round to 86.
    const bool same = double(m_iLeftLevel) == newLeft && double(m_iRightLevel) == newRight;
    m_iLeftLevel = int16_t(std::nearbyint(newLeft));
    m_iRightLevel = int16_t(std::nearbyint(newRight));
    return !same;
}

void cFluvRecord3::LevelReport()
{
    // Level 10 marks verbose lines; the levels sent are the ones last stored by CalculateLevels.
    Log(QStringLiteral("Start RaiseLevelEvent"), 10, kIndent);
    if (m_pCallBack)
        m_pCallBack->LevelUpdate(m_iLeftLevel, m_iRightLevel);
    Log(QStringLiteral("Finish RaiseLevelEvent"), 10, kOutdent);
}

// ---- cache -----------------------------------------------------------------

void cFluvRecord3::ClearSampleBuffer()
{
    Log(QStringLiteral("Start ClearSampleBuffer: (Current=%1)").arg(CacheFill()), 5, kIndent);
    // clear keeps the reserved capacity; only TerminateFluvane shrinks it.
    m_cache.clear();
    Log(QStringLiteral("Finish ClearSampleBuffer"), 5, kOutdent);
}

void cFluvRecord3::ReturnAudio()
{
    Log(QStringLiteral("Start ReturnAudio: (Current=%1)").arg(CacheFill()), 5, kIndent);
    if (m_cache.empty()) {
        Log(QStringLiteral("Exit ReturnAudio as no buffer to return"), 5, kOutdent);
        return;
    }
    // The cache is copied and emptied before the callback, so samples added during the callback
    // start a new cache.
    std::vector<int16_t> array(m_cache.begin(), m_cache.end());
    ClearSampleBuffer();
    if (m_pCallBack)
        m_pCallBack->AudioArrayReceived(array);
    Log(QStringLiteral("Finish ReturnAudio"), 5, kOutdent);
}

// ---- device ----------------------------------------------------------------

int32_t cFluvRecord3::InitialiseFluvane()
{
    Log(QStringLiteral("Start InitialiseFluvane"), 5, kIndent);
    // A second call while running does nothing and answers 0.
    if (m_status == efsRunning) {
        Log(QStringLiteral("Exit as already running"), 5, kOutdent);
        return 0;
    }
    // What an earlier failed opening left open goes first.
    CloseDevice();

    // For example, stereo at 44100 Hz gives a block of 4 bytes and 176400 bytes per second.
    const int32_t blockAlign = 2 * m_iChannels;
    const int64_t avgBytesPerSecond = int64_t(blockAlign) * m_lSampleRate;
    // Whole frames only: a device fills frames, never part of one.
    const int64_t bufferBytes = int64_t(std::nearbyint(double(m_lWaveBufferLengthms) / 1000.0 * avgBytesPerSecond));
    // At least one frame, even for a length that rounds to zero bytes.
    const int64_t bufferFrames = std::max<int64_t>(1, bufferBytes / blockAlign);
    const int64_t capacity = bufferFrames * blockAlign * int64_t(m_iNumberBuffersToCache);
    m_dSecondsRecorded = 0;
    m_iLeftLevel = m_iRightLevel = 0;
    // Both the cache and the device's whole ring, in frames, must fit in 32 bits.
    if (capacity > INT32_MAX || bufferFrames * int64_t(m_iNumberWaveBuffers) > INT32_MAX) {
        Warn(QStringLiteral("Couldn't allocate record buffer"));
        Log(QStringLiteral("Exit - Overflow: record buffer larger than 2147483647 bytes"), 5, kOutdent);
        return -1;
    }
    try {
        m_cache.clear();
        // The old allocation is released first, so a smaller setting does not keep a larger block.
        // reserve counts int16 samples, hence the halving.
        m_cache.shrink_to_fit();
        m_cache.reserve(size_t(capacity / 2));
    } catch (const std::bad_alloc&) {
        Warn(QStringLiteral("Couldn't allocate record buffer"));
        Log(QStringLiteral("Exit - Failed to allocate large waveform buffer"), 5, kOutdent);
        return -1;
    }
    m_lOpenChannels = m_iChannels;
    m_lAvgBytesPerSecond = int32_t(avgBytesPerSecond);
    m_lBufferFrames = int32_t(bufferFrames);
    m_lBufferBytes = int32_t(bufferFrames * blockAlign);
    m_lCacheCapacity = int32_t(capacity);
    ClearSampleBuffer();

    m_status = efsInitialising;
    std::unique_ptr<AudioDevice> device = AudioDeviceProvider::Current().CreateCapture(m_lWaveDeviceNumber);
    // With no device for this number, the opening fails as a bad device id.
    int32_t code = device ? 0 : int32_t(mmeBadDeviceId);
    if (device) {
        // The device holds the whole ring, so the thread may stall that long.
        code = device->Open(AudioDeviceFormat{m_lSampleRate, m_iChannels}, m_lBufferFrames,
                            m_lBufferFrames * m_iNumberWaveBuffers);
        if (code != 0)
            Log(QStringLiteral("Device: ") + device->LastErrorText());
    }
    if (code != 0) {
        // Codes of zero or below are reported as a bad device id.
        CheckMultimediaResult(code > 0 ? code : int32_t(mmeBadDeviceId), m_bReportErrors,
                              QStringLiteral("FluvRecord Open"));
        RaiseError(0, QStringLiteral("Couldn't open WaveIn Device"));
        m_status = efsProblem;
        Log(QStringLiteral("Exit - Failed to open wave in device"), 5, kOutdent);
        return -1;
    }
    m_pDevice = std::move(device);
    // Every notice posted from now on carries this token. BufferFilled ignores notices that carry
    // any other.
    m_uOpening = m_pMailbox->BeginOpening();
    m_lOverrunsSeen = 0;
    m_lLastBufferNumber = 0;

    m_ring.clear();
    m_free.clear();
    // Buffer numbers are 1-based: m_free holds numbers, and buffer n is m_ring[n - 1].
    for (int32_t n = 1; n <= m_iNumberWaveBuffers; ++n) {
        try {
            // Each buffer is zero-filled with one buffer's worth of samples.
            m_ring.push_back(CaptureBuffer{std::vector<int16_t>(size_t(m_lBufferBytes / 2), 0), 0, false});
        } catch (const std::bad_alloc&) {
            Warn(QStringLiteral("Couldn't allocate waveform input buffer"));
            Log(QStringLiteral("Exit - Failed to allocate waveform buffer: %1").arg(n), 5, kOutdent);
            return -1;
        }
        m_free.push_back(n);
    }
    // The first callback pumps and turns a failed read into DeviceFailed; the second reports
    // device errors.
    m_pWatcher = std::make_unique<AudioDeviceWatcher>(
        m_pDevice.get(),
        [this] {
            if (const int32_t rc = Pump())
                DeviceFailed(rc, QStringLiteral("Couldn't add prepared header to WaveIn Device"));
        },
        [this](int32_t lCode) { DeviceFailed(lCode, QStringLiteral("WaveIn Device failed")); });
    m_pWatcher->Attach();
    // The device wakes once a whole buffer of frames is ready, which matches the test in Pump.
    if (m_pDevice->SetWakeThreshold(m_lBufferFrames) != 0)
        Log(QStringLiteral("Device: ") + m_pDevice->LastErrorText());

    Log(QStringLiteral("Start StartRecording"), 5, kIndent);
    // A failed start is reported, but the method still goes on to read the position.
    const int32_t started = m_pDevice->Start();
    if (started != 0) {
        CheckMultimediaResult(started, m_bReportErrors, QStringLiteral("FluvRecord Start"));
        RaiseError(started, QStringLiteral("Couldn't Start WaveIn device"));
        Log(QStringLiteral("Exit - Failed to restart stream: %1").arg(started), 5, kOutdent);
    } else {
        Log(QStringLiteral("Finish StartRecording"), 5, kOutdent);
    }

    int32_t position = 0;
    // A failed delay read ends the call with its code, and the status stays efsInitialising.
    const int32_t positionCode = m_pDevice->Delay(&position);
    if (positionCode != 0) {
        CheckMultimediaResult(positionCode, m_bReportErrors, QStringLiteral("FluvRecord Get Position"));
        RaiseError(positionCode, QStringLiteral("Couldn't retrieve current WaveIn Position"));
        Log(QStringLiteral("Exit - Failed to read the position: %1").arg(positionCode), 5, kOutdent);
        return positionCode;
    }

    // Running must be set before UpdateWatch, or the watcher would not be told that buffers are
    // waiting.
    m_status = efsRunning;
    UpdateWatch();
    if (m_pCallBack) {
        Log(QStringLiteral("Raising Initialised Callback"));
        m_pCallBack->Initialised();
    }
    Log(QStringLiteral("Finish InitialiseFluvane"), 5, kOutdent);
    return 0;
}

// Reads only whole buffers: it stops once the device holds fewer than m_lBufferFrames frames or no
// buffer is free. A posted buffer stays out of m_free until BufferFilled requeues it.
int32_t cFluvRecord3::Pump()
{
    if (!m_pDevice || m_status != efsRunning)
        return 0;
    int32_t rc = 0;
    while (!m_free.empty()) {
        int32_t available = 0;
        if ((rc = m_pDevice->Available(&available)) != 0 || available < m_lBufferFrames)
            break;
        const int32_t number = m_free.front();
        CaptureBuffer& buffer = m_ring[size_t(number - 1)];
        int32_t read = 0;
        if ((rc = m_pDevice->Read(buffer.Data.data(), m_lBufferFrames, &read)) != 0)
            break;
        // A read of nothing ends the loop without an error and leaves the buffer free.
        if (read <= 0)
            break;
        m_free.pop_front();
        // A read may be short of a full buffer, so only the bytes read are recorded.
        buffer.BytesRecorded = read * 2 * m_lOpenChannels;
        // Frames the device dropped since the last buffer (one count a gap)
        // lie just before this buffer.
        const int64_t overruns = m_pDevice->OverrunCount();
        // Any rise in the overrun count since the last buffer marks this buffer, however many gaps
        // it covers.
        buffer.LostBefore = overruns > m_lOverrunsSeen;
        m_lOverrunsSeen = overruns;
        Log(QStringLiteral("Posting buffer: %1").arg(number), 10);
        m_pMailbox->Post(fnDeviceBufferFilled, intptr_t(m_uOpening), number);
    }
    if (rc != 0)
        Log(QStringLiteral("Failed to read from the device: %1 ").arg(rc) + m_pDevice->LastErrorText());
    UpdateWatch();
    return rc;
}

void cFluvRecord3::UpdateWatch()
{
    // The watcher waits on the device only while running with a free buffer.
    if (m_pWatcher && m_pDevice)
        m_pWatcher->SetPending(m_status == efsRunning && !m_free.empty());
}

void cFluvRecord3::DeviceFailed(int32_t lCode, const QString& strDescription)
{
    // A device that cannot take its buffers back captures nothing more.
    Log(QStringLiteral("Device failure: %1").arg(lCode));
    CheckMultimediaResult(lCode, m_bReportErrors, QStringLiteral("FluvRecord Re-Add Buffer"));
    // Problem status makes Pump read nothing more, and UpdateWatch then clears the watch.
    m_status = efsProblem;
    UpdateWatch();
    RaiseError(lCode, strDescription);
}

void cFluvRecord3::Requeue(int32_t lNumber)
{
    // The buffer goes to the back of the free list. Pump then reads at once if the device already
    // holds a buffer's worth.
    m_free.push_back(lNumber);
    if (const int32_t rc = Pump())
        DeviceFailed(rc, QStringLiteral("Couldn't add prepared header to WaveIn Device"));
}

void cFluvRecord3::BufferFilled(intptr_t wParam, intptr_t lParam)
{
    Log(QStringLiteral("Start BufferFinished: %1,%2").arg(qlonglong(wParam)).arg(qlonglong(lParam)), 10, kIndent);
    const int32_t number = int32_t(lParam);
    // Notices of an earlier opening, or with a number outside the ring, are ignored.
    if (number < 1 || number > int32_t(m_ring.size()) || uint32_t(wParam) != m_uOpening) {
        Log(QStringLiteral("Exit as not a buffer of this opening"), 10, kOutdent);
        return;
    }
    // The callbacks below may close or reopen the engine. Each later step compares the token with
    // this copy and stops if it has changed.
    const uint32_t opening = m_uOpening;
    if (m_ring[size_t(number - 1)].LostBefore) {
        const QString text = QStringLiteral("Lost a wavhdr : received %1").arg(number);
        Log(text, 10);
        RaiseError(kLostBufferCode, text);
        if (m_uOpening != opening) {
            Log(QStringLiteral("Finish BufferFinished"), 10, kOutdent);
            return;
        }
    }
    m_lLastBufferNumber = number;
    // While closing, the cache is handed out but the buffer is neither added nor requeued.
    if (m_status == efsRunning || m_status == efsClosing) {
        if (CalculateLevels(m_ring[size_t(number - 1)])) {
            if (m_bSynchronousLevelEvents) {
                if (m_pCallBack)
                    m_pCallBack->LevelUpdate(m_iLeftLevel, m_iRightLevel);
            } else {
                Log(QStringLiteral("Posting Message : Level_Event"), 10);
                m_pMailbox->Post(fnLevel, 0, 0);
            }
        }
        if (m_uOpening != opening) {
            Log(QStringLiteral("Finish BufferFinished"), 10, kOutdent);
            return;
        }
        const int32_t bytes = m_ring[size_t(number - 1)].BytesRecorded;
        // For example, a cache of 173000 bytes plus 8820 bytes exceeds 176400. The cache goes out
        // first, and this buffer starts the next one.
        if (CacheFill() + int64_t(bytes) > m_lCacheCapacity || m_status == efsClosing) {
            // Disabled during LoadAudioEngine, so that opening's audio is discarded and never
            // returned.
            if (m_bReturnAudioEnabled)
                ReturnAudio();
            else
                ClearSampleBuffer();
        }
        if (m_uOpening == opening && m_status == efsRunning) {
            const CaptureBuffer& buffer = m_ring[size_t(number - 1)];
            // Only the bytes recorded are kept, although the level scan covered the whole buffer.
            m_cache.insert(m_cache.end(), buffer.Data.begin(), buffer.Data.begin() + bytes / 2);
        }
        // Checked again because AudioArrayReceived may have changed the state.
        if (m_uOpening == opening && m_status == efsRunning) {
            Requeue(number);
            // For example, 8820 bytes at 176400 bytes per second adds 0.05 s.
            if (m_lAvgBytesPerSecond > 0)
                m_dSecondsRecorded += double(bytes) / double(m_lAvgBytesPerSecond);
        }
    }
    Log(QStringLiteral("Finish BufferFinished"), 10, kOutdent);
}

void cFluvRecord3::CloseDevice()
{
    // The watcher goes first, then the device is closed and freed; the buffers go last.
    cFluvEngineSetup::ReleaseWatcher(m_pWatcher);
    if (m_pDevice) {
        m_pDevice->Close();
        m_pDevice.reset();
    }
    m_ring.clear();
    m_free.clear();
}

int32_t cFluvRecord3::TerminateFluvane()
{
    Log(QStringLiteral("Start TerminateFluvane"), 5, kIndent);
    if (m_status == efsClosed) {
        Log(QStringLiteral("Exit - already closed"), 5, kOutdent);
        return 0;
    }
    // Closing makes Pump read nothing more.
    m_status = efsClosing;
    if (m_pDevice) {
        const int32_t stopped = m_pDevice->Pause();
        if (stopped != 0) {
            CheckMultimediaResult(stopped, m_bReportErrors, QStringLiteral("FluvRecord Stop"));
            if (m_pCallBack) {
                RaiseError(stopped, QStringLiteral("Couldn't stop WaveIn Device"));
                Log(QStringLiteral("Failed to stop stream: %1").arg(stopped));
            }
        }
        const int32_t reset = m_pDevice ? m_pDevice->Drop() : 0;
        if (reset != 0) {
            CheckMultimediaResult(reset, m_bReportErrors, QStringLiteral("FluvRecord Reset"));
            if (m_pCallBack) {
                RaiseError(reset, QStringLiteral("Couldn't reset WaveIn Device"));
                Log(QStringLiteral("Failed to reset stream: %1").arg(reset));
            }
        }
    }
    CloseDevice();
    // Notices of this opening still on their way are dropped.
    if (m_pMailbox)
        m_uOpening = m_pMailbox->BeginOpening();
    m_lLastBufferNumber = 0;
    m_iLeftLevel = m_iRightLevel = 0;
    m_dSecondsRecorded = 0;
    ClearSampleBuffer();
    // After clearing, this frees the cache's memory as well.
    m_cache.shrink_to_fit();
    m_status = efsClosed;
    if (m_pCallBack) {
        Log(QStringLiteral("Raising Terminated Callback"));
        m_pCallBack->Terminated();
    }
    Log(QStringLiteral("Finish TerminateFluvane"), 5, kOutdent);
    return 0;
}

bool cFluvRecord3::LoadAudioEngine()
{
    Log(QStringLiteral("PCMRecordStart LoadAudioEngine"), 5, kIndent);
    // Opens and closes once with audio return disabled. Initialised and Terminated still reach a
    // set callback, and the answer is true whatever the device did.
    m_bReturnAudioEnabled = false;
    InitialiseFluvane();
    TerminateFluvane();
    m_bReturnAudioEnabled = true;
    Log(QStringLiteral("Finish LoadAudioEngine"), 5, kOutdent);
    return true;
}

/*
 * Implements the PCM play engine on top of an AudioDevice. Arrays from AddArray go into a ring of
 * buffers, and m_order keeps their ring indices in queue order. Pump writes frames from those
 * buffers into the device whenever it has room. Progress is tracked in frames: m_lQueuedEnd counts
 * every frame queued and m_lWritten every frame handed to the device. A buffer's EndFrame is the
 * running total at its last frame, and subtracting the device's delay from m_lWritten gives the
 * frames played. Finished buffers are posted to the mailbox, and the owner hears of them later
 * from the event loop. Opening, pausing, clearing and closing all reset these counters.
 */
#include "audio/engines/cFluvPlay3.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "audio/base/MultimediaError.h"
#include "audio/components/MultimediaAPI.h"
#include "audio/components/qdAudio.h"
#include "audio/device/AudioDeviceProvider.h"
#include "audio/device/AudioDeviceWatcher.h"
#include "audio/engines/IFluvPlayCallback.h"
#include "audio/engines/cFluvEngineSetup.h"
#include "audio/engines/frmFluvPlay.h"
#include "common/helpers/Prompter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Tag and log indents for this engine's log lines. kMaxWaveBuffers is the highest buffer count
// SetNumberWaveBuffers accepts. kLevelStepBytes is the byte stride of the level scans: 12 stereo
// frames or 24 mono samples.
const QString kTag = QStringLiteral("PCMPlay");
constexpr int32_t kIndent = 1;
constexpr int32_t kOutdent = 2;
constexpr int16_t kMaxWaveBuffers = 250;
constexpr int32_t kLevelStepBytes = 48;
} // namespace

// Reads the settings, runs the level scanner once over 128 zero samples (the result is discarded),
// and creates and loads the mailbox, pointing it back at this engine. It then sets the defaults
// through the checked setters.
cFluvPlay3::cFluvPlay3()
{
    Log(QStringLiteral("Start Class_Initialise"), 5, kIndent);
    Log(QStringLiteral("Read Settings"));
    ReadEngineSettings();
    Log(QStringLiteral("Check QDAudio"));
    {
        int16_t zeros[128] = {};
        float left = 0;
        float right = 0;
        AudioScanBufferForMaxLevel(zeros, int32_t(sizeof zeros), 2, left, right, kLevelStepBytes);
    }
    m_bCallbacksEnabled = true;
    m_sPlayVolume = 100;
    Log(QStringLiteral("Create fFvPlay"));
    m_pMailbox = new frmFluvPlay();
    Log(QStringLiteral("Load fFvPlay"));
    m_pMailbox->Load();
    m_pMailbox->clsFVPlay = this;
    // Reporting is off while the defaults are set, so a bad length in the settings only fails that
    // setter without showing a box.
    m_bReportErrors = false; // no boxes while the defaults are set
    SetWaveBufferLengthms(GetPlayBufferLengthMS());
    // At least 2 and never more than the ring allows, whatever the lengths
    // in the settings, so an engine can always play.
    const double quotient = std::max(2.0, double(GetTotalPlayBufferLengthMS()) / double(GetPlayBufferLengthMS()));
    SetNumberWaveBuffers(int16_t(std::clamp(std::nearbyint(quotient), 1.0, double(kMaxWaveBuffers))));
    SetChannels(2);
    SetSampleRate(44100);
    m_bReportErrors = true;
    Log(QStringLiteral("Set WaveDeviceNumber"));
    SetWaveDeviceNumber(0);
    Log(QStringLiteral("Finish Class_Initialise"), 5, kOutdent);
}

// Terminates first, so the Terminated callback can still reach the owner, then clears the owner
// pointer. The mailbox's handler is cut before the mailbox goes, so a notice still queued is not
// handed to this deleted engine.
cFluvPlay3::~cFluvPlay3()
{
    Log(QStringLiteral("Start Class_Terminate"), 5, kIndent);
    Log(QStringLiteral("Call TerminateFluvane"));
    TerminateFluvane();
    Log(QStringLiteral("Clear Callback handler"));
    m_pCallBack = nullptr;
    if (m_pMailbox) {
        Setup().ReleaseMailbox(m_pMailbox, QStringLiteral("fFvPlay"), QStringLiteral("cFvPlay"),
                               [this] { m_pMailbox->clsFVPlay = nullptr; });
        m_pMailbox = nullptr;
    }
    Log(QStringLiteral("Finish Class_Terminate"), 5, kOutdent);
}

void cFluvPlay3::Log(const QString& strText, int32_t lLevel, int32_t lIndent) const
{
    EngineLog(kTag, m_lPlayerReference, strText, lLevel, lIndent);
}

// A box is shown only while ReportErrors is on; with it off, a refusal leaves only its log lines.
void cFluvPlay3::Warn(const QString& strText) const
{
    if (m_bReportErrors)
        Prompter::Current().MessageBox(strText, FluvaneAppTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
}

// Returns a fresh helper on each call. Its functions capture this, so it must not outlive the
// engine.
cFluvEngineSetup cFluvPlay3::Setup() const
{
    return cFluvEngineSetup(
        [this](const QString& strText, int32_t lLevel, int32_t lIndent) { Log(strText, lLevel, lIndent); },
        [this](const QString& strText) { Warn(strText); });
}

// Errors are passed to the owner only when a callback is set; with none, they show only in the log
// and the optional box.
void cFluvPlay3::RaiseError(int32_t lCode, const QString& strDescription)
{
    if (m_pCallBack)
        m_pCallBack->PlayerError(lCode, strDescription);
}

void cFluvPlay3::SetCallBack(IFluvPlayCallback* pCallBack)
{
    // The lambda captures by reference, which works because the helper runs it before this call
    // returns.
    Setup().SetCallBack(pCallBack != nullptr, [&] { m_pCallBack = pCallBack; });
}

void cFluvPlay3::SetChannels(int16_t iChannels)
{
    Setup().SetChannels(m_iChannels, iChannels);
}

void cFluvPlay3::SetNumberWaveBuffers(int16_t iCount)
{
    Setup().SetNumberWaveBuffers(m_iNumberWaveBuffers, iCount, kMaxWaveBuffers);
}

// Speed changes are not supported: the value is logged and ignored, and nothing is stored.
void cFluvPlay3::SetPlaySpeed(float sSpeed)
{
    Log(QStringLiteral("Start Set PlaySpeed: %1").arg(double(sSpeed)), 5, kIndent);
    Log(QStringLiteral("Exit: Setting Play Speed not supported"), 5, kOutdent);
}

void cFluvPlay3::SetReportErrors(bool bReportErrors)
{
    Setup().SetReportErrors(m_bReportErrors, bReportErrors);
}

void cFluvPlay3::SetSampleRate(int32_t lSampleRate)
{
    Setup().SetSampleRate(m_lSampleRate, lSampleRate);
}

void cFluvPlay3::SetWaveBufferLengthms(int32_t lLength)
{
    Setup().SetWaveBufferLengthms(m_lWaveBufferLengthms, lLength);
}

// The valid range is 0 to the number of playback device names minus one. With three names, 0 to 2
// are accepted and 3 is refused with "Max = 2". With no names the maximum is -1, so every value is
// refused.
void cFluvPlay3::SetWaveDeviceNumber(int32_t lDevice)
{
    Log(QStringLiteral("Start WaveDeviceNumber: %1").arg(lDevice), 5, kIndent);
    const int32_t count = int32_t(AudioDeviceProvider::Current().PlaybackDeviceNames().size()) - 1;
    if (lDevice < 0 || lDevice > count) {
        Warn(QStringLiteral("FluvPlay: Invalid WaveOut DeviceNumber Specified : %1\nMax = %2").arg(lDevice).arg(count));
        Log(QStringLiteral("Exit as invalid WaveOut DeviceNumber specified (Max=%1)").arg(count), 5, kOutdent);
        return;
    }
    m_lWaveDeviceNumber = lDevice;
    Log(QStringLiteral("Finish WaveDeviceNumber"), 5, kOutdent);
}

void cFluvPlay3::SetPlayerReference(int32_t lReference)
{
    Log(QStringLiteral("Start Set PlayerReference: %1").arg(lReference), 5, kIndent);
    m_lPlayerReference = lReference;
    Log(QStringLiteral("Finish Set PlayerReference: %1").arg(lReference), 5, kOutdent);
}

// Clamped to 10..1000 ms. InitialiseFluvane uses it to size the device's own buffer.
void cFluvPlay3::SetDeviceBufferLengthms(int32_t lLength)
{
    m_lDeviceBufferLengthms = std::clamp(lLength, 10, 1000);
}

QString cFluvPlay3::DeviceName() const
{
    const QStringList names = AudioDeviceProvider::Current().PlaybackDeviceNames();
    return m_lWaveDeviceNumber >= 0 && m_lWaveDeviceNumber < names.size() ? names.at(m_lWaveDeviceNumber) : QString();
}

// While a device is open, the value is read back from the 16-bit volume word, so it can differ
// slightly from what was set. For example, 50 becomes the word 32768, which reads back as about
// 50.0008.
float cFluvPlay3::PlayVolume() const
{
    if (!m_pDevice)
        return m_sPlayVolume;
    return float(double(m_lVolumeWord) / 65535.0 * 100.0);
}

// The test !(sVolume >= 0) also catches NaN, which becomes 0. The percentage is stored even with
// no device open, so the next InitialiseFluvane can apply it.
void cFluvPlay3::SetPlayVolume(float sVolume)
{
    if (!(sVolume >= 0.0f))
        sVolume = 0.0f;
    if (sVolume > 100.0f)
        sVolume = 100.0f;
    m_sPlayVolume = sVolume;
    m_lVolumeWord = int32_t(std::nearbyint(double(sVolume) / 100.0 * 65535.0));
    if (m_pDevice)
        m_pDevice->SetGain(float(double(m_lVolumeWord) / 65535.0));
}

// Refuses nothing while already running. Otherwise it takes the current channel count and rate as
// the device format, sizes the buffers and opens the device. On success it resets the ring and the
// frame counters and calls back BufferAvailable(-1) and then Initialised.
int32_t cFluvPlay3::InitialiseFluvane()
{
    Log(QStringLiteral("Start InitialiseFluvane"), 5, kIndent);
    if (m_status == efsRunning) {
        Log(QStringLiteral("Exit as already running"), 5, kOutdent);
        return 0;
    }
    // A device that an earlier, failed opening left open is closed first.
    CloseDevice();
    m_deviceChannels = m_iChannels;
    m_deviceRate = m_lSampleRate;
    const double bytesPerSecond = double(m_deviceChannels) * double(m_deviceRate) * 2.0;
    m_iLeftLevel = m_iRightLevel = 0;
    m_bLevelsSuspended = true;
    // The byte limit of one engine buffer is twice WaveBufferLengthms of audio. For 250 ms of 44.1
    // kHz stereo (176400 bytes per second) that is 88200 bytes, trimmed down to whole frames.
    // AddArray refuses anything longer.
    m_lBufferBytes = int32_t(std::nearbyint(double(m_lWaveBufferLengthms) / 1000.0 * bytesPerSecond * 2.0));
    m_lBufferBytes -= m_lBufferBytes % FrameBytes();
    m_status = efsInitialising;

    std::unique_ptr<AudioDevice> device = AudioDeviceProvider::Current().CreatePlayback(m_lWaveDeviceNumber);
    int32_t code = device ? 0 : int32_t(-1);
    if (device) {
        // The device buffer holds m_lDeviceBufferLengthms of frames, at least 4, and is split into
        // quarters for its period. At 44100 Hz and 100 ms that gives 4410 frames with a period of
        // 1102.
        const int32_t deviceFrames =
            std::max(4, int32_t(std::nearbyint(double(m_deviceRate) * m_lDeviceBufferLengthms / 1000.0)));
        code = device->Open(AudioDeviceFormat{m_deviceRate, m_deviceChannels}, std::max(1, deviceFrames / 4),
                            deviceFrames);
        if (code != 0)
            Log(QStringLiteral("Device: ") + device->LastErrorText());
    }
    // A missing device gives -1. For the error box, any non-positive code is reported as
    // mmeBadDeviceId, while the owner receives code 0 as the interface documents.
    if (code != 0) {
        CheckMultimediaResult(code > 0 ? code : int32_t(mmeBadDeviceId), m_bReportErrors,
                              QStringLiteral("FluvPlay Open"));
        m_status = efsProblem;
        RaiseError(0, QStringLiteral("Couldn't open WaveOut Device"));
        Log(QStringLiteral("Exit - Failed to open wave out device"), 5, kOutdent);
        return -1;
    }
    m_pDevice = std::move(device);
    // A new opening means any notice still queued from an earlier opening is dropped when it
    // arrives.
    m_pMailbox->BeginOpening();
    // When the watcher signals, the first handler writes more frames; the second reports a device
    // failure to the owner.
    m_pWatcher = std::make_unique<AudioDeviceWatcher>(
        m_pDevice.get(),
        [this] {
            if (const int32_t rc = Pump())
                RaiseError(rc, QStringLiteral("Couldn't write to WaveOut Device"));
        },
        [this](int32_t lCode) {
            Log(QStringLiteral("Device failure: %1").arg(lCode));
            RaiseError(lCode, QStringLiteral("WaveOut Device failed"));
        });
    m_pWatcher->Attach();
    m_lWakeFrames = m_pDevice->PeriodFrames();
    SetPlayVolume(m_sPlayVolume);

    // Every buffer starts free. Reserving half of m_lBufferBytes as samples (each sample is 2
    // bytes) lets the largest accepted array be copied in without reallocation.
    m_ring.assign(size_t(m_iNumberWaveBuffers), RingBuffer{});
    for (RingBuffer& buffer : m_ring)
        buffer.Data.reserve(size_t(m_lBufferBytes / 2));
    // 100 ms of audio in bytes at the device format.
    m_lSilenceBytes = int32_t(std::nearbyint(bytesPerSecond * 100.0 / 1000.0));
    m_order.clear();
    m_lQueuedEnd = m_lWritten = 0;
    m_bWriteFailed = false;

    // The -1 tag is passed here only while callbacks are enabled, so LoadAudioEngine's trial open
    // does not send it.
    if (m_pCallBack && m_bCallbacksEnabled) {
        Log(QStringLiteral("Raising BufferAvailable Callback: -1"));
        m_pCallBack->BufferAvailable(-1);
    }
    m_status = efsRunning;
    m_bPlaying = false;
    if (m_pCallBack) {
        Log(QStringLiteral("Raising Initialised Callback"));
        m_pCallBack->Initialised();
    }
    Log(QStringLiteral("Finish InitialiseFluvane"), 5, kOutdent);
    return 0;
}

// Returns -1 without queuing anything for an empty array, no open device, an array longer than a
// buffer, or no free buffer. Otherwise it queues the array and writes what the device can take
// now, and the result of that write is returned.
int32_t cFluvPlay3::AddArray(const std::vector<int16_t>& aryInteger, int32_t lUserData)
{
    Log(QStringLiteral("Start AddArray: %1,%2").arg(qlonglong(aryInteger.size()) - 1).arg(lUserData), 10, kIndent);
    if (aryInteger.empty()) {
        Log(QStringLiteral("Exit as no array supplied"), 10, kOutdent);
        return -1;
    }
    if (!m_pDevice) {
        Log(QStringLiteral("Exit as no wave device open"), 10, kOutdent);
        return -1;
    }
    const int64_t bytes = int64_t(aryInteger.size()) * 2;
    if (bytes > m_lBufferBytes) {
        Log(QStringLiteral("Exit as array longer than a buffer"), 10, kOutdent);
        return -1;
    }
    auto free = std::find_if(m_ring.begin(), m_ring.end(), [](const RingBuffer& b) { return !b.InQueue; });
    if (free == m_ring.end()) {
        Log(QStringLiteral("Exit as no free buffer"), 10, kOutdent);
        return -1;
    }
    // Only whole frames are kept. For example, 5 stereo samples give 2 frames, 4 samples are
    // stored and the last one is dropped.
    const int32_t frames = int32_t(aryInteger.size() / size_t(m_deviceChannels));
    free->Data.assign(aryInteger.begin(), aryInteger.begin() + ptrdiff_t(size_t(frames) * size_t(m_deviceChannels)));
    free->Frames = frames;
    free->UserData = lUserData;
    free->InQueue = true;
    // EndFrame is the running frame total including this buffer. Arrays of 1000 and then 500
    // frames get EndFrame 1000 and 1500.
    m_lQueuedEnd += frames;
    free->EndFrame = m_lQueuedEnd;
    m_order.push_back(int32_t(free - m_ring.begin()));
    // Clearing the failure flag lets a new array retry writing after an earlier write failure.
    m_bWriteFailed = false;
    const int32_t rc = Pump();
    if (rc != 0)
        RaiseError(rc, QStringLiteral("Couldn't write to WaveOut Device"));
    Log(QStringLiteral("Finish AddArray"), 10, kOutdent);
    return rc;
}

// Frames played equal frames written minus what the device still holds, never below 0. For
// example, 5000 written with a delay of 1200 gives 3800. If the delay cannot be read it counts as
// 0, so everything written counts as played.
int64_t cFluvPlay3::PlayedFrames() const
{
    if (!m_pDevice)
        return m_lPlayedHeld;
    int32_t delay = 0;
    if (m_pDevice->Delay(&delay) != 0)
        delay = 0;
    return std::max<int64_t>(0, m_lWritten - std::min<int64_t>(delay, m_lWritten));
}

// Fills the device's free room from the queued buffers in order, stopping on an error, on a short
// write, or when nothing is left to write. It then returns finished buffers and adjusts the
// watcher. While the failure flag is set, writing is skipped but finished buffers are still
// returned. Answers 0 or the device's code.
int32_t cFluvPlay3::Pump()
{
    if (!m_pDevice)
        return 0;
    int32_t rc = 0;
    if (!m_bWriteFailed) {
        for (;;) {
            int32_t room = 0;
            if ((rc = m_pDevice->Available(&room)) != 0 || room <= 0)
                break;
            // The queued buffer holding the next frame to write.
            const RingBuffer* next = nullptr;
            for (const int32_t index : m_order) {
                if (m_ring[size_t(index)].EndFrame > m_lWritten) {
                    next = &m_ring[size_t(index)];
                    break;
                }
            }
            if (!next)
                break;
            // Example: a buffer with EndFrame 1500 and 500 frames starts at frame 1000. With 1200
            // already written and room for 1000, the write starts at offset 200 into its data and
            // asks for 300 frames.
            const int64_t offset = m_lWritten - (next->EndFrame - next->Frames);
            const int32_t want = int32_t(std::min<int64_t>(room, next->EndFrame - m_lWritten));
            int32_t written = 0;
            rc = m_pDevice->Write(next->Data.data() + size_t(offset) * size_t(m_deviceChannels), want, &written);
            if (rc != 0)
                break;
            m_lWritten += written;
            // The device took less than was asked for, so it has no room for now.
            if (written < want)
                break;
        }
        if (rc != 0) {
            // Reported once; writing resumes with the next array or start.
            m_bWriteFailed = true;
            Log(QStringLiteral("Failed to write to the device: %1 ").arg(rc) + m_pDevice->LastErrorText());
        }
    }
    ReturnPlayed();
    UpdateWatch();
    return rc;
}

// Returns buffers only from the front of the queue, and only once both written and played past
// their end. A later buffer is therefore never reported before an earlier one.
void cFluvPlay3::ReturnPlayed()
{
    const int64_t played = PlayedFrames();
    while (!m_order.empty()) {
        const int32_t index = m_order.front();
        const RingBuffer& buffer = m_ring[size_t(index)];
        if (buffer.EndFrame > played || buffer.EndFrame > m_lWritten)
            break;
        m_order.pop_front();
        ReturnBuffer(index);
    }
}

// The buffer is free at once, but the owner hears of it only when the posted notice is delivered.
// Its level notice is posted first, so it arrives first. Levels are measured only while running or
// closing, after StartPlayback, and with callbacks enabled.
void cFluvPlay3::ReturnBuffer(int32_t lIndex)
{
    RingBuffer& buffer = m_ring[size_t(lIndex)];
    buffer.InQueue = false;
    if ((m_status == efsRunning || m_status == efsClosing) && !m_bLevelsSuspended && m_bCallbacksEnabled &&
        CalculateLevels(buffer)) {
        Log(QStringLiteral("Posting Message : Level_Event"), 10);
        m_pMailbox->Post(fnLevel, 0, 0);
    }
    m_pMailbox->Post(fnDeviceBufferDone, lIndex, buffer.UserData);
}

// While frames still wait to be written, the watcher wakes at PeriodFrames; once everything is
// written, it wakes at BufferFrames. The threshold is remembered only when the device accepts it.
// The watcher is marked pending only while the device runs and buffers are queued.
void cFluvPlay3::UpdateWatch()
{
    if (!m_pWatcher || !m_pDevice)
        return;
    const bool allWritten = m_lWritten >= m_lQueuedEnd;
    // While frames wait to be written, wake when a period is free; once all
    // are written, wake when the device has played everything out.
    const int32_t wake = allWritten ? m_pDevice->BufferFrames() : m_pDevice->PeriodFrames();
    if (wake != m_lWakeFrames && m_pDevice->SetWakeThreshold(wake) == 0)
        m_lWakeFrames = wake;
    m_pWatcher->SetPending(m_pDevice->Running() && !m_order.empty());
}

// lParam is the user data that ReturnBuffer posted with the buffer, or -1 for a flush. Callbacks
// are checked when the notice is delivered, so buffers posted by Clearbuffers are still reported
// once it has re-enabled callbacks.
void cFluvPlay3::BufferFinished(intptr_t wParam, intptr_t lParam)
{
    Log(QStringLiteral("Start BufferFinished: %1,%2").arg(qlonglong(wParam)).arg(qlonglong(lParam)), 10, kIndent);
    Log(QStringLiteral("WavHDR.dwUser: %1").arg(qlonglong(lParam)), 10);
    if (m_status != efsRunning && m_status != efsClosing) {
        Log(QStringLiteral("Not Calling Back - Status= &H%1").arg(int32_t(m_status)), 10, kOutdent);
        return;
    }
    if (m_pCallBack && m_bCallbacksEnabled) {
        Log(QStringLiteral("Calling Callback.BufferAvailable: %1").arg(qlonglong(lParam)), 10);
        m_pCallBack->BufferAvailable(int32_t(lParam));
    }
    Log(QStringLiteral("Finish BufferFinished"), 10, kOutdent);
}

void cFluvPlay3::LevelUpdate()
{
    if (m_pCallBack)
        m_pCallBack->LevelUpdate(m_iLeftLevel, m_iRightLevel);
}

// Maps a peak percentage to a level on a log scale: 96% maps to 100 and 50% to about 85.7. Zero or
// less maps to 0.
double cFluvPlay3::LevelOfPercent(double dPercent)
{
    return dPercent > 0 ? std::log(dPercent) / std::log(96.0) * 100.0 : 0.0;
}

// Starts from the library scanner's peaks, then takes the higher of those and its own scan,
// sampling the first frame of every 48 bytes. The most negative sample value is skipped. A sample
// of 16384 counts as 50%. For mono, right copies left.
void cFluvPlay3::MeasurePeaks(const int16_t* pSamples, int32_t lByteLength, int32_t lChannels, double& dLeft,
                              double& dRight)
{
    float left = 0;
    float right = 0;
    AudioScanBufferForMaxLevel(pSamples, lByteLength, lChannels, left, right, kLevelStepBytes);
    dLeft = left;
    dRight = right;
    if (!pSamples)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(pSamples);
    auto sampleAt = [bytes](int32_t offset) {
        int16_t v = 0;
        std::memcpy(&v, bytes + offset, sizeof v);
        return v;
    };
    // The bound of lByteLength - 4 keeps the right-channel read at i + 2 inside the data.
    for (int32_t i = 0; i <= lByteLength - 4; i += kLevelStepBytes) {
        const int16_t l = sampleAt(i);
        if (l != -32768)
            dLeft = std::max(dLeft, std::abs(int32_t(l)) / 32768.0 * 100.0);
        if (lChannels == 2) {
            const int16_t r = sampleAt(i + 2);
            if (r != -32768)
                dRight = std::max(dRight, std::abs(int32_t(r)) / 32768.0 * 100.0);
        }
    }
    if (lChannels != 2)
        dRight = dLeft;
}

// Converts the buffer's peaks to levels and stores them rounded. It answers whether the new
// unrounded values differ from the stored levels, which decides whether a level notice is posted.
// An empty buffer answers false and leaves the levels unchanged.
bool cFluvPlay3::CalculateLevels(const RingBuffer& buffer)
{
    if (buffer.Data.empty())
        return false;
    double left = 0;
    double right = 0;
    MeasurePeaks(buffer.Data.data(), int32_t(buffer.Data.size() * 2), m_iChannels, left, right);
    left = LevelOfPercent(left);
    right = LevelOfPercent(right);
    const bool same = double(m_iLeftLevel) == left && double(m_iRightLevel) == right;
    m_iLeftLevel = int16_t(std::nearbyint(left));
    m_iRightLevel = int16_t(std::nearbyint(right));
    return !same;
}

// Reports 0 with no device open, whatever the ring holds.
int16_t cFluvPlay3::NumberFreeBuffers() const
{
    if (!m_pDevice)
        return 0;
    return int16_t(std::count_if(m_ring.begin(), m_ring.end(), [](const RingBuffer& b) { return !b.InQueue; }));
}

void cFluvPlay3::StartPlayback()
{
    Log(QStringLiteral("Start StartPlayback"), 5, kIndent);
    if (!m_pDevice) {
        Log(QStringLiteral("Exit as no open wave device"), 5, kOutdent);
        return;
    }
    // Levels are measured from here on; InitialiseFluvane suspends them until the first start.
    m_bLevelsSuspended = false;
    const int32_t rc = m_pDevice->Start();
    // On a failed start the engine stays not playing and no Playing callback is made.
    if (rc != 0) {
        CheckMultimediaResult(rc, m_bReportErrors, QStringLiteral("FluvPlay Start"));
        RaiseError(rc, QStringLiteral("Couldn't Play WaveOut device"));
        Log(QStringLiteral("Exit - Failed to restart stream: %1").arg(rc), 5, kOutdent);
        return;
    }
    m_bPlaying = true;
    // A start also clears an earlier write failure, so queued frames are written again.
    m_bWriteFailed = false;
    if (const int32_t written = Pump())
        RaiseError(written, QStringLiteral("Couldn't write to WaveOut Device"));
    Log(QStringLiteral("Raising Playing Callback"));
    if (m_pCallBack)
        m_pCallBack->Playing();
    Log(QStringLiteral("Finish StartPlayback"), 5, kOutdent);
}

// Reports Paused even when the drop failed.
void cFluvPlay3::PausePlayback()
{
    Log(QStringLiteral("Start PausePlayback"), 5, kIndent);
    if (!m_pDevice) {
        Log(QStringLiteral("Exit as no wave device open"), 5, kOutdent);
        return;
    }
    // What the device holds and has not played is dropped and written again
    // on resume: the played count stays where the sound stopped.
    const int64_t played = PlayedFrames();
    // The played count is read before the drop, because the drop discards the device's queue.
    const int32_t rc = m_pDevice->Drop();
    // Example: with 5000 frames written and 3800 played, m_lWritten goes back to 3800, so the next
    // Pump writes from frame 3800 again.
    m_lWritten = played;
    if (rc != 0) {
        CheckMultimediaResult(rc, m_bReportErrors, QStringLiteral("FluvPlay Pause"));
        RaiseError(rc, QStringLiteral("Couldn't Pause WaveOut device"));
        Log(QStringLiteral("Failed to Pause wave out device: %1").arg(rc));
    }
    ReturnPlayed();
    UpdateWatch();
    m_bPlaying = false;
    Log(QStringLiteral("Raising Pause Callback"));
    if (m_pCallBack)
        m_pCallBack->Paused();
    Log(QStringLiteral("Finish PausePlayback"), 5, kOutdent);
}

void cFluvPlay3::Clearbuffers()
{
    Log(QStringLiteral("Start ClearBuffers"), 5, kIndent);
    if (!m_pDevice) {
        Log(QStringLiteral("Exit as no wave device open"), 5, kOutdent);
        return;
    }
    // With callbacks disabled, ReturnBuffer measures no levels while the queue is emptied.
    m_bCallbacksEnabled = false;
    const int32_t rc = m_pDevice->Drop();
    // Every queued buffer comes back, each reported later with its own value.
    while (!m_order.empty()) {
        const int32_t index = m_order.front();
        m_order.pop_front();
        ReturnBuffer(index);
    }
    // Both counters restart at 0, so SamplesPlayed counts from the clear and the next array's
    // EndFrame starts from 0.
    m_lQueuedEnd = m_lWritten = 0;
    if (rc != 0) {
        CheckMultimediaResult(rc, m_bReportErrors, QStringLiteral("FluvPlay Clear"));
        RaiseError(rc, QStringLiteral("Couldn't Clear WaveOut Device"));
    }
    UpdateWatch();
    m_bCallbacksEnabled = true;
    Log(QStringLiteral("Finish ClearBuffers"), 5, kOutdent);
}

// Calls Clearbuffers even with no device open, then returns false in that case.
bool cFluvPlay3::FlushPlayback()
{
    Log(QStringLiteral("Start FlushPlayback"), 5, kIndent);
    Clearbuffers();
    if (!m_pDevice) {
        Log(QStringLiteral("Exit as no wave device open"), 5, kOutdent);
        return false;
    }
    // The device's queue was dropped, not played out, so it holds nothing
    // stale; the silence buffer is reported back as if it had played.
    Log(QStringLiteral("Sending silent buffer"));
    // The -1 tag reaches the owner as BufferAvailable(-1) through BufferFinished.
    m_pMailbox->Post(fnDeviceBufferDone, -1, -1);
    m_bPlaying = false;
    Log(QStringLiteral("Finish FlushPlayback"), 5, kOutdent);
    return true;
}

double cFluvPlay3::SamplesPlayed()
{
    if (!m_pDevice || m_lSampleRate == 0)
        return 0;
    return double(PlayedFrames());
}

double cFluvPlay3::SecondsPlayed()
{
    if (!m_pDevice || m_deviceRate == 0)
        return 0;
    return SamplesPlayed() / double(m_deviceRate);
}

// The watcher is released before the device, so it makes no further calls while the device closes.
// Unplayed audio is dropped before closing. The ring and the counters are emptied whether or not a
// device was open.
void cFluvPlay3::CloseDevice()
{
    cFluvEngineSetup::ReleaseWatcher(m_pWatcher);
    if (m_pDevice) {
        m_pDevice->Drop();
        m_pDevice->Close();
        m_pDevice.reset();
    }
    m_ring.clear();
    m_order.clear();
    m_lQueuedEnd = m_lWritten = 0;
}

// Returns 0 straight away, with no Terminated callback, when already closed. Otherwise, while
// efsClosing, it closes the device, starts a new opening so queued notices are dropped, resets the
// levels and calls back Terminated.
int32_t cFluvPlay3::TerminateFluvane()
{
    Log(QStringLiteral("Start TerminateFluvane"), 5, kIndent);
    if (m_status == efsClosed) {
        Log(QStringLiteral("Exit - already closed"), 5, kOutdent);
        return 0;
    }
    m_status = efsClosing;
    CloseDevice();
    // Notices of this opening still on their way are dropped.
    if (m_pMailbox)
        m_pMailbox->BeginOpening();
    m_status = efsClosed;
    m_bPlaying = false;
    m_iLeftLevel = m_iRightLevel = 0;
    m_bLevelsSuspended = false;
    if (m_pCallBack) {
        Log(QStringLiteral("Raising Terminated Callback"));
        m_pCallBack->Terminated();
    }
    Log(QStringLiteral("Finish TerminateFluvane"), 5, kOutdent);
    return 0;
}

// Opens and closes the device once and answers true whatever the opening returned. Only
// BufferAvailable(-1) is suppressed; Initialised and Terminated still reach an owner that is
// already set. Later calls return true straight away.
bool cFluvPlay3::LoadAudioEngine()
{
    Log(QStringLiteral("Start LoadAudioEngine"), 5, kIndent);
    if (m_bEngineLoaded) {
        Log(QStringLiteral("Exit - already loaded"), 5, kOutdent);
        return true;
    }
    m_bCallbacksEnabled = false;
    InitialiseFluvane();
    TerminateFluvane();
    m_bCallbacksEnabled = true;
    m_bEngineLoaded = true;
    Log(QStringLiteral("Finish LoadAudioEngine"), 5, kOutdent);
    return true;
}

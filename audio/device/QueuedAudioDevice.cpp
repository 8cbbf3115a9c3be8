/*
 * Implements a device on an in-memory queue of interleaved 16-bit samples, holding at most the
 * buffer size in frames. Write and Read move samples in and out. Advance, called by the derived
 * clock, plays queued frames into the played history or appends captured frames. Playback
 * shortfalls count as underrun, and the oldest captured samples above the buffer are dropped as
 * overrun. Every query runs Sync first so the derived clock is current. A one-shot test failure
 * code, set with FailNext, is answered by the next call that checks for it.
 */
#include "audio/device/QueuedAudioDevice.h"

#include "audio/components/AudioFileComponent.h"
#include "audio/base/MultimediaError.h"

#include <algorithm>

QueuedAudioDevice::QueuedAudioDevice(enAudioDirection direction) : m_direction(direction) { }

QueuedAudioDevice::~QueuedAudioDevice() = default;

// One-shot: the code is cleared here, so only the next checking call fails.
bool QueuedAudioDevice::TakeFailure(int32_t* plCode)
{
    if (m_lFailNext == 0)
        return false;
    *plCode = m_lFailNext;
    m_strLastError = QStringLiteral("Failure %1 asked for by the test").arg(m_lFailNext);
    m_lFailNext = 0;
    return true;
}

int32_t QueuedAudioDevice::Open(const AudioDeviceFormat& format, int32_t lPeriodFrames, int32_t lBufferFrames)
{
    // Channels must be 1 or 2, and the buffer must hold at least one period.
    if (m_bOpen || format.SampleRate <= 0 || format.Channels < 1 || format.Channels > 2 || lPeriodFrames <= 0 ||
        lBufferFrames < lPeriodFrames)
        return -1;
    int32_t code = 0;
    // A requested failure is used up before any state changes, so the device stays closed.
    if (TakeFailure(&code))
        return code;
    m_format = format;
    m_lPeriodFrames = lPeriodFrames;
    m_lBufferFrames = lBufferFrames;
    // Readiness waits for a full period unless SetWakeThreshold changes it.
    m_lWakeFrames = lPeriodFrames;
    m_queue.clear();
    m_bRunning = false;
    m_bDry = false;
    ResetXrunCounts();
    m_lCapturePosition = 0;
    // The whole file is read at each opening, in chunks of 65536 frames converted to the opened
    // rate and channels. A read error leaves the device closed.
    if (m_bCaptureFromFile) {
        m_captureSource.clear();
        AudioFileComponent reader;
        if (!reader.OpenFile(m_strCaptureFile)) {
            m_strLastError = reader.LastError();
            return mmioCannotOpen;
        }
        reader.SetFormat(format.SampleRate, format.Channels);
        for (;;) {
            bool ok = false;
            const std::vector<int16_t> chunk = reader.ReadFrames(65536, &ok);
            if (!ok) {
                m_strLastError = reader.LastError();
                return mmioCannotOpen;
            }
            if (chunk.empty())
                break;
            m_captureSource.insert(m_captureSource.end(), chunk.begin(), chunk.end());
        }
    }
    // Marked open only after every step succeeded, then Opened lets the derived device create its
    // descriptor.
    m_bOpen = true;
    Opened();
    return 0;
}

void QueuedAudioDevice::Close()
{
    if (!m_bOpen)
        return;
    // Closing runs while the device is still marked open, so a derived device can still Sync and
    // read the format and played samples.
    Closing();
    m_bOpen = false;
    m_bRunning = false;
    m_queue.clear();
}

int32_t QueuedAudioDevice::Write(const int16_t* pSamples, int32_t lFrames, int32_t* plWritten)
{
    if (plWritten)
        *plWritten = 0;
    if (!m_bOpen || m_direction != enAudioDirection::Playback || lFrames < 0 || (!pSamples && lFrames > 0))
        return -1;
    if (const int32_t code = BeginCall())
        return code;
    const size_t channels = size_t(m_format.Channels);
    // Stereo, 1024-frame buffer, 1800 samples queued: 900 frames and room 124. A write of 200
    // frames takes 124, and *plWritten tells the caller.
    const int32_t room = m_lBufferFrames - int32_t(m_queue.size() / channels);
    const int32_t take = std::min(lFrames, std::max(room, 0));
    pSamples = GainApplied(pSamples, take, m_format.Channels);
    m_queue.insert(m_queue.end(), pSamples, pSamples + size_t(take) * channels);
    // After new frames, the next shortage counts as a new underrun.
    if (take > 0)
        m_bDry = false;
    if (plWritten)
        *plWritten = take;
    return 0;
}

int32_t QueuedAudioDevice::Read(int16_t* pSamples, int32_t lFrames, int32_t* plRead)
{
    if (plRead)
        *plRead = 0;
    if (!m_bOpen || m_direction != enAudioDirection::Capture || lFrames < 0 || (!pSamples && lFrames > 0))
        return -1;
    if (const int32_t code = BeginCall())
        return code;
    const size_t channels = size_t(m_format.Channels);
    // A read takes only whole frames already captured. With 300 stereo samples queued and 200
    // frames asked for, it takes 150 frames.
    const size_t take = std::min(size_t(lFrames), m_queue.size() / channels) * channels;
    std::copy_n(m_queue.begin(), take, pSamples);
    m_queue.erase(m_queue.begin(), m_queue.begin() + ptrdiff_t(take));
    if (plRead)
        *plRead = int32_t(take / channels);
    return 0;
}

int32_t QueuedAudioDevice::Available(int32_t* plFrames)
{
    if (plFrames)
        *plFrames = 0;
    if (!m_bOpen)
        return -1;
    Sync();
    const int32_t queued = int32_t(m_queue.size() / size_t(m_format.Channels));
    if (plFrames)
        *plFrames = m_direction == enAudioDirection::Playback ? m_lBufferFrames - queued : queued;
    return 0;
}

int32_t QueuedAudioDevice::Delay(int32_t* plFrames)
{
    if (plFrames)
        *plFrames = 0;
    if (!m_bOpen)
        return -1;
    Sync();
    if (plFrames)
        *plFrames = int32_t(m_queue.size() / size_t(m_format.Channels));
    return 0;
}

int32_t QueuedAudioDevice::BeginCall()
{
    if (!m_bOpen)
        return -1;
    int32_t code = 0;
    if (TakeFailure(&code))
        return code;
    Sync();
    return 0;
}

void QueuedAudioDevice::SetRunning(bool bRunning)
{
    if (m_bRunning == bRunning)
        return;
    m_bRunning = bRunning;
    RunningChanged(bRunning);
}

int32_t QueuedAudioDevice::Start()
{
    if (const int32_t code = BeginCall())
        return code;
    SetRunning(true);
    return 0;
}

int32_t QueuedAudioDevice::Pause()
{
    if (const int32_t code = BeginCall())
        return code;
    SetRunning(false);
    return 0;
}

int32_t QueuedAudioDevice::Drop()
{
    if (const int32_t code = BeginCall())
        return code;
    m_queue.clear();
    SetRunning(false);
    return 0;
}

int32_t QueuedAudioDevice::SetWakeThreshold(int32_t lFrames)
{
    if (!m_bOpen || lFrames <= 0)
        return -1;
    // Capped at the buffer size, since a higher threshold could never be reached.
    m_lWakeFrames = std::min(lFrames, m_lBufferFrames);
    return 0;
}

void QueuedAudioDevice::SetCaptureSamples(std::vector<int16_t> arySamples)
{
    m_captureSource = std::move(arySamples);
    // Samples replace any capture file as the source, and reading starts again at their beginning.
    m_bCaptureFromFile = false;
    m_lCapturePosition = 0;
}

void QueuedAudioDevice::SetCaptureFile(const QString& strFileName)
{
    m_strCaptureFile = strFileName;
    // An empty name turns file capture off. A non-empty one is read only at the next Open.
    m_bCaptureFromFile = !strFileName.isEmpty();
}

int64_t QueuedAudioDevice::PlayedFrames() const
{
    return m_format.Channels > 0 ? int64_t(m_played.size()) / m_format.Channels : 0;
}

void QueuedAudioDevice::NextCaptureFrames(size_t lFrames, std::vector<int16_t>& aryOut)
{
    const size_t channels = size_t(m_format.Channels);
    // Frames past the end of the source stay zero, which is silence.
    aryOut.assign(lFrames * channels, 0);
    // Guards a position that lies past a source which has since been replaced by a shorter one.
    const size_t left = m_captureSource.size() > m_lCapturePosition ? m_captureSource.size() - m_lCapturePosition : 0;
    const size_t take = std::min(left, aryOut.size());
    std::copy_n(m_captureSource.begin() + ptrdiff_t(m_lCapturePosition), take, aryOut.begin());
    m_lCapturePosition += take;
}

void QueuedAudioDevice::Advance(int64_t lFrames)
{
    if (!m_bOpen || !m_bRunning || lFrames <= 0)
        return;
    const size_t channels = size_t(m_format.Channels);
    if (m_direction == enAudioDirection::Playback) {
        const int64_t queued = int64_t(m_queue.size() / channels);
        const int64_t play = std::min(lFrames, queued);
        m_played.insert(m_played.end(), m_queue.begin(), m_queue.begin() + ptrdiff_t(size_t(play) * channels));
        m_queue.erase(m_queue.begin(), m_queue.begin() + ptrdiff_t(size_t(play) * channels));
        // Queue 100 frames, advance 256: 100 are played and 156 are added to the underrun frames.
        // NoteUnderrun fires only on the first short move of a dry spell.
        m_lUnderrun += lFrames - play;
        if (play < lFrames && !m_bDry)
            NoteUnderrun();
        m_bDry = play < lFrames;
    } else {
        std::vector<int16_t> captured;
        NextCaptureFrames(size_t(lFrames), captured);
        m_queue.insert(m_queue.end(), captured.begin(), captured.end());
        const size_t limit = size_t(m_lBufferFrames) * channels;
        // Overflow drops the oldest captured samples, so the newest buffer-full is kept.
        if (m_queue.size() > limit) {
            const size_t excess = m_queue.size() - limit;
            m_lOverrun += int64_t(excess / channels);
            NoteOverrun();
            m_queue.erase(m_queue.begin(), m_queue.begin() + ptrdiff_t(excess));
        }
    }
}

bool QueuedAudioDevice::ReadyNow()
{
    int32_t available = 0;
    // Sync runs inside Available, so the answer reflects the clock now.
    return Available(&available) == 0 && available >= m_lWakeFrames;
}

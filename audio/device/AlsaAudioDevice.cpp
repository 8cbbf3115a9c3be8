/*
 * Wraps one ALSA PCM handle behind the AudioDevice interface. Open applies the hardware settings,
 * then the software settings, one step after another, and gives up at the first step that fails.
 * The software settings stop the stream from ever starting just because it filled up, so Start,
 * Write and the recovery paths start it explicitly, and only while m_bRunning says the owner wants
 * it running. Write and Read loop until the non-blocking handle answers -EAGAIN. An underrun,
 * overrun or suspend goes through Recover, which counts it and hands it to snd_pcm_recover.
 * HandleReadiness turns the polled revents into recovery or a failure, and compares Available with
 * the wake threshold.
 */
#include "audio/device/AlsaAudioDevice.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/MultimediaError.h"

#include <alsa/asoundlib.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
// m_pPcm is stored untyped; every call casts it back here.
snd_pcm_t* Pcm(void* p)
{
    return static_cast<snd_pcm_t*>(p);
}

// The sound system prints its own complaints on the standard error stream;
// they go to the debug log instead, at detail level.
void SilentErrorHandler(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    // vsnprintf cuts a message longer than 511 characters, so an oversized message is still
    // logged, just truncated.
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // Only the formatted text and the function name reach the log; file, line and err are not
    // used.
    EngineLog(
        QStringLiteral("ALSA"), 0,
        QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(text), QString::fromLatin1(function ? function : "")), 10,
        0);
}

void QuietSoundSystem()
{
    static std::once_flag once;
    // The handler is a single setting for the whole ALSA library, so call_once installs it once,
    // however many devices are built or lists asked for.
    std::call_once(once, [] { snd_lib_error_set_handler(&SilentErrorHandler); });
}
} // namespace

AlsaAudioDevice::AlsaAudioDevice(const QString& strName, enAudioDirection direction)
    : m_strName(strName.isEmpty() ? QStringLiteral("default") : strName), m_direction(direction)
{
    QuietSoundSystem();
}

AlsaAudioDevice::~AlsaAudioDevice()
{
    Close();
}

QStringList AlsaAudioDevice::DeviceNames(enAudioDirection direction)
{
    QuietSoundSystem();
    QStringList names;
    void** hints = nullptr;
    // -1 asks for the hints of every card; if the query fails, the empty list still goes through
    // the filter, so the answer is just "default".
    if (snd_device_name_hint(-1, "pcm", &hints) != 0)
        return FilterDeviceNames(names);
    const char* wanted = direction == enAudioDirection::Playback ? "Output" : "Input";
    // The hint array ends with a null entry.
    for (void** hint = hints; *hint; ++hint) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* io = snd_device_name_get_hint(*hint, "IOID");
        // A hint without IOID serves both directions and is kept; one whose IOID names the other
        // direction is skipped.
        if (name && (!io || std::strcmp(io, wanted) == 0)) {
            names << QString::fromLocal8Bit(name);
        }
        // Each hint string is a freshly allocated copy that must be freed; free(nullptr) does
        // nothing.
        free(name);
        free(io);
    }
    snd_device_name_free_hint(hints);
    return FilterDeviceNames(names);
}

QStringList AlsaAudioDevice::FilterDeviceNames(const QStringList& raw)
{
    QStringList rest;
    for (const QString& name : raw) {
        const QString trimmed = name.trimmed();
        // Example: raw [" hw:1", "default", "hw:0", "hw:1"] gives ["default", "hw:0", "hw:1"];
        // "default" is dropped here and put back first after the sort, so it appears exactly once.
        if (trimmed.isEmpty() || trimmed == QLatin1String("default") || trimmed == QLatin1String("null") ||
            rest.contains(trimmed))
            continue;
        rest << trimmed;
    }
    rest.sort(Qt::CaseSensitive);
    rest.prepend(QStringLiteral("default"));
    return rest;
}

int32_t AlsaAudioDevice::Failure(int lAlsaError, const char* szWhat)
{
    // The text reads like: Setting the channels on "hw:0,0": followed by the sound system's
    // message.
    m_strLastError = QStringLiteral("%1 on \"%2\": %3")
                         .arg(QString::fromLatin1(szWhat), m_strName, QString::fromLocal8Bit(snd_strerror(lAlsaError)));
    // The negative ALSA code is turned into the device's error code by MultimediaErrorFromErrno.
    return MultimediaErrorFromErrno(lAlsaError);
}

int32_t AlsaAudioDevice::Open(const AudioDeviceFormat& format, int32_t lPeriodFrames, int32_t lBufferFrames)
{
    // Refused with -1 and no error text: already open, rate not positive, channels not 1 or 2,
    // period not positive, or buffer smaller than one period.
    if (m_pPcm || format.SampleRate <= 0 || format.Channels < 1 || format.Channels > 2 || lPeriodFrames <= 0 ||
        lBufferFrames < lPeriodFrames)
        return -1;
    snd_pcm_t* pcm = nullptr;
    const QByteArray name = m_strName.toLocal8Bit();
    int err = snd_pcm_open(&pcm, name.constData(),
                           m_direction == enAudioDirection::Playback ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE,
                           SND_PCM_NONBLOCK);
    if (err < 0)
        return Failure(err, "Opening");

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_uframes_t period = snd_pcm_uframes_t(lPeriodFrames);
    snd_pcm_uframes_t buffer = snd_pcm_uframes_t(lBufferFrames);
    // step names the stage about to run; each stage runs only after the previous one succeeded, so
    // on failure step names the stage that failed.
    const char* step = "Reading the capabilities";
    if ((err = snd_pcm_hw_params_any(pcm, hw)) >= 0) {
        step = "Setting the access";
        err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    }
    if (err >= 0) {
        step = "Setting the sample format";
        err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE);
    }
    if (err >= 0) {
        step = "Setting the channels";
        err = snd_pcm_hw_params_set_channels(pcm, hw, unsigned(format.Channels));
    }
    if (err >= 0) {
        step = "Setting the sample rate";
        // Direction 0 asks for this exact rate; a device that cannot run at it fails here rather
        // than resampling.
        err = snd_pcm_hw_params_set_rate(pcm, hw, unsigned(format.SampleRate), 0);
    }
    if (err >= 0) {
        step = "Setting the buffer size";
        // Both sizes are requests the device may round; the values it chose are read back after
        // applying.
        err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    }
    if (err >= 0) {
        step = "Setting the period size";
        int dir = 0;
        err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
    }
    if (err >= 0) {
        step = "Applying the hardware settings";
        err = snd_pcm_hw_params(pcm, hw);
    }
    if (err < 0) {
        snd_pcm_close(pcm);
        const int32_t code = Failure(err, step);
        // The handle is closed and the error text is set, but an -EINVAL from any hardware stage
        // is reported as mmeBadFormat, marking a format the device refuses.
        return err == -EINVAL ? int32_t(mmeBadFormat) : code;
    }
    // The period and buffer the device actually chose replace the requested ones.
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    // Decides whether Pause can freeze the stream or must drop its contents.
    m_bCanPause = snd_pcm_hw_params_can_pause(hw) != 0;

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t boundary = 0;
    step = "Reading the software settings";
    if ((err = snd_pcm_sw_params_current(pcm, sw)) >= 0) {
        // The boundary is the stream's wrap limit, a fill level the buffer never reaches.
        snd_pcm_sw_params_get_boundary(sw, &boundary);
        step = "Setting the start threshold";
        // Started by hand only: queued buffers wait until the engine starts.
        err = snd_pcm_sw_params_set_start_threshold(pcm, sw, boundary);
    }
    if (err >= 0) {
        step = "Setting the wake threshold";
        // The poll descriptors wake when one whole period is free (playback) or filled (capture),
        // matching the default wake threshold.
        err = snd_pcm_sw_params_set_avail_min(pcm, sw, period);
    }
    if (err >= 0) {
        step = "Applying the software settings";
        err = snd_pcm_sw_params(pcm, sw);
    }
    if (err >= 0) {
        step = "Preparing";
        // After prepare the stream is ready but not running.
        err = snd_pcm_prepare(pcm);
    }
    if (err < 0) {
        snd_pcm_close(pcm);
        return Failure(err, step);
    }
    // The members change only after every step succeeded; on a failure the device stays closed
    // with its previous values.
    m_pPcm = pcm;
    ResetXrunCounts();
    m_format = format;
    m_lPeriodFrames = int32_t(period);
    m_lBufferFrames = int32_t(buffer);
    m_lWakeFrames = int32_t(period);
    m_bRunning = false;
    return 0;
}

void AlsaAudioDevice::Close()
{
    if (!m_pPcm)
        return;
    // Frames still queued are discarded, not played out.
    snd_pcm_drop(Pcm(m_pPcm));
    snd_pcm_close(Pcm(m_pPcm));
    m_pPcm = nullptr;
    m_bRunning = false;
    // The sizes read 0 while the device is closed.
    m_lPeriodFrames = m_lBufferFrames = m_lWakeFrames = 0;
}

bool AlsaAudioDevice::Recover(int lAlsaError)
{
    // Only an xrun (-EPIPE) or a suspend (-ESTRPIPE) can be recovered; any other error returns
    // false so the caller reports it.
    if (lAlsaError != -EPIPE && lAlsaError != -ESTRPIPE)
        return false;
    // Only an xrun is counted, as an underrun or an overrun depending on direction; a suspend is
    // not counted.
    if (lAlsaError == -EPIPE) {
        if (m_direction == enAudioDirection::Playback)
            NoteUnderrun();
        else
            NoteOverrun();
    }
    // The 1 keeps snd_pcm_recover from printing its own message; after recovery the stream is
    // prepared, not running.
    return snd_pcm_recover(Pcm(m_pPcm), lAlsaError, 1) >= 0;
}

int32_t AlsaAudioDevice::Write(const int16_t* pSamples, int32_t lFrames, int32_t* plWritten)
{
    if (plWritten)
        *plWritten = 0;
    // A null pointer is accepted only together with zero frames.
    if (!m_pPcm || m_direction != enAudioDirection::Playback || lFrames < 0 || (!pSamples && lFrames > 0))
        return -1;
    snd_pcm_t* pcm = Pcm(m_pPcm);
    // Gain is applied once for the whole call, so the offsets below index the possibly scaled
    // copy.
    pSamples = GainApplied(pSamples, lFrames, m_format.Channels);
    int32_t total = 0;
    while (total < lFrames) {
        // The offset counts samples, not frames: in stereo, after 100 frames the next write starts
        // at sample 200.
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, pSamples + size_t(total) * size_t(m_format.Channels),
                                                   snd_pcm_uframes_t(lFrames - total));
        // The device is full; the partial count is returned with success.
        if (n == -EAGAIN)
            break;
        if (n < 0) {
            // After recovery the remaining frames are written into the prepared stream.
            if (Recover(int(n)))
                continue;
            return Failure(int(n), "Writing");
        }
        total += int32_t(n);
    }
    if (plWritten)
        *plWritten = total;
    // Writes never start the stream by themselves. If the owner called Start on an empty stream,
    // or recovery left it prepared, the first frames written start it here.
    if (m_bRunning && total > 0 && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) {
        const int err = snd_pcm_start(pcm);
        if (err < 0)
            return Failure(err, "Starting");
    }
    return 0;
}

int32_t AlsaAudioDevice::Read(int16_t* pSamples, int32_t lFrames, int32_t* plRead)
{
    if (plRead)
        *plRead = 0;
    if (!m_pPcm || m_direction != enAudioDirection::Capture || lFrames < 0 || (!pSamples && lFrames > 0))
        return -1;
    snd_pcm_t* pcm = Pcm(m_pPcm);
    int32_t total = 0;
    while (total < lFrames) {
        const snd_pcm_sframes_t n = snd_pcm_readi(pcm, pSamples + size_t(total) * size_t(m_format.Channels),
                                                  snd_pcm_uframes_t(lFrames - total));
        // No more captured frames are waiting right now.
        if (n == -EAGAIN || n == 0)
            break;
        if (n < 0) {
            if (Recover(int(n))) {
                // Recovery leaves capture prepared, and this stream is only started explicitly;
                // without this restart capture would stop for good after an overrun.
                if (m_bRunning)
                    snd_pcm_start(pcm);
                continue;
            }
            return Failure(int(n), "Reading");
        }
        total += int32_t(n);
    }
    if (plRead)
        *plRead = total;
    return 0;
}

int32_t AlsaAudioDevice::Available(int32_t* plFrames)
{
    if (plFrames)
        *plFrames = 0;
    if (!m_pPcm)
        return -1;
    snd_pcm_t* pcm = Pcm(m_pPcm);
    // A negative answer is usually an xrun; one recovery and one second query are tried.
    snd_pcm_sframes_t n = snd_pcm_avail_update(pcm);
    if (n < 0) {
        if (!Recover(int(n)))
            return Failure(int(n), "Asking for room");
        n = snd_pcm_avail_update(pcm);
        if (n < 0)
            return Failure(int(n), "Asking for room");
    }
    if (plFrames)
        *plFrames = int32_t(std::min<snd_pcm_sframes_t>(n, m_lBufferFrames));
    return 0;
}

int32_t AlsaAudioDevice::Delay(int32_t* plFrames)
{
    if (plFrames)
        *plFrames = 0;
    if (!m_pPcm)
        return -1;
    snd_pcm_sframes_t delay = 0;
    int err = snd_pcm_delay(Pcm(m_pPcm), &delay);
    if (err < 0) {
        if (!Recover(err))
            return Failure(err, "Asking for the delay");
        delay = 0; // after an underrun everything queued has been heard
    }
    if (plFrames)
        *plFrames = int32_t(std::clamp<snd_pcm_sframes_t>(delay, 0, m_lBufferFrames));
    return 0;
}

int32_t AlsaAudioDevice::Start()
{
    if (!m_pPcm)
        return -1;
    snd_pcm_t* pcm = Pcm(m_pPcm);
    // Set before the state switch so a later Write can start a prepared playback stream; cleared
    // again if starting fails.
    m_bRunning = true;
    int err = 0;
    switch (snd_pcm_state(pcm)) {
    case SND_PCM_STATE_PAUSED: err = snd_pcm_pause(pcm, 0); break;
    case SND_PCM_STATE_PREPARED: {
        // Playback with nothing queued would underrun at once; it starts with
        // the next frames written instead.
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
        // For playback, avail is free room. Example: buffer 4096, avail 4096 means nothing is
        // queued, so the start waits for Write; avail 1000 starts now.
        if (m_direction == enAudioDirection::Capture || (avail >= 0 && avail < m_lBufferFrames))
            err = snd_pcm_start(pcm);
        break;
    }
    case SND_PCM_STATE_XRUN:
    case SND_PCM_STATE_SUSPENDED:
        // A failed recovery is reported as -EPIPE whatever the state was; after recovery playback
        // waits for the next Write, and capture starts at once.
        if (!Recover(snd_pcm_state(pcm) == SND_PCM_STATE_XRUN ? -EPIPE : -ESTRPIPE))
            return Failure(-EPIPE, "Restarting");
        if (m_direction == enAudioDirection::Capture)
            err = snd_pcm_start(pcm);
        break;
    // A running stream, or any other state, is left as it is.
    default: break;
    }
    if (err < 0) {
        m_bRunning = false;
        return Failure(err, "Starting");
    }
    return 0;
}

int32_t AlsaAudioDevice::Pause()
{
    if (!m_pPcm)
        return -1;
    snd_pcm_t* pcm = Pcm(m_pPcm);
    // Cleared first so Write, Read and HandleReadiness do not restart the stream.
    m_bRunning = false;
    if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING)
        return 0;
    if (!m_bCanPause) {
        // A device without pause loses what it holds; the engine learns it
        // through the room that appears.
        const int err = snd_pcm_drop(pcm);
        if (err < 0)
            return Failure(err, "Stopping");
        const int prep = snd_pcm_prepare(pcm);
        return prep < 0 ? Failure(prep, "Preparing") : 0;
    }
    const int err = snd_pcm_pause(pcm, 1);
    return err < 0 ? Failure(err, "Pausing") : 0;
}

int32_t AlsaAudioDevice::Drop()
{
    if (!m_pPcm)
        return -1;
    snd_pcm_t* pcm = Pcm(m_pPcm);
    m_bRunning = false;
    // Frames queued are discarded and the stream is prepared again, empty and not running.
    int err = snd_pcm_drop(pcm);
    if (err >= 0)
        err = snd_pcm_prepare(pcm);
    return err < 0 ? Failure(err, "Dropping") : 0;
}

int32_t AlsaAudioDevice::SetWakeThreshold(int32_t lFrames)
{
    // Capped at the buffer size so readiness stays reachable: buffer 2048 and a request for 4096
    // gives 2048.
    if (!m_pPcm || lFrames <= 0)
        return -1;
    snd_pcm_t* pcm = Pcm(m_pPcm);
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    int err = snd_pcm_sw_params_current(pcm, sw);
    if (err >= 0)
        err = snd_pcm_sw_params_set_avail_min(pcm, sw, snd_pcm_uframes_t(std::min(lFrames, m_lBufferFrames)));
    if (err >= 0)
        err = snd_pcm_sw_params(pcm, sw);
    if (err < 0)
        return Failure(err, "Setting the wake threshold");
    m_lWakeFrames = std::min(lFrames, m_lBufferFrames);
    return 0;
}

std::vector<pollfd> AlsaAudioDevice::PollDescriptors() const
{
    std::vector<pollfd> fds;
    if (!m_pPcm)
        return fds;
    const int count = snd_pcm_poll_descriptors_count(Pcm(m_pPcm));
    if (count <= 0)
        return fds;
    fds.resize(size_t(count));
    const int got = snd_pcm_poll_descriptors(Pcm(m_pPcm), fds.data(), unsigned(count));
    // Shrunk to what was actually filled; a negative answer leaves no descriptors.
    fds.resize(size_t(std::max(got, 0)));
    return fds;
}

int32_t AlsaAudioDevice::HandleReadiness(bool* pbReady)
{
    if (pbReady)
        *pbReady = false;
    if (!m_pPcm)
        return -1;
    snd_pcm_t* pcm = Pcm(m_pPcm);
    std::vector<pollfd> fds = PollDescriptors();
    if (!fds.empty())
        ::poll(fds.data(), nfds_t(fds.size()), 0);
    unsigned short revents = 0;
    // ALSA translates the raw events into the stream's POLLIN, POLLOUT and POLLERR.
    int err = snd_pcm_poll_descriptors_revents(pcm, fds.data(), unsigned(fds.size()), &revents);
    if (err < 0)
        return Failure(err, "Reading the readiness");
    // POLLERR marks a state change: an xrun or suspend is recovered, capture is restarted if
    // wanted, and a disconnected device fails with ENODEV. Other states go on to the room check.
    if (revents & POLLERR) {
        const snd_pcm_state_t state = snd_pcm_state(pcm);
        if (state == SND_PCM_STATE_XRUN || state == SND_PCM_STATE_SUSPENDED) {
            if (!Recover(state == SND_PCM_STATE_XRUN ? -EPIPE : -ESTRPIPE))
                return Failure(-EPIPE, "Recovering");
            if (m_direction == enAudioDirection::Capture && m_bRunning)
                snd_pcm_start(pcm);
        } else if (state == SND_PCM_STATE_DISCONNECTED) {
            return Failure(-ENODEV, "Watching");
        }
    }
    int32_t available = 0;
    const int32_t rc = Available(&available);
    if (rc != 0)
        return rc;
    // Example: wake threshold 1024 and 800 frames available gives false with result 0.
    if (pbReady)
        *pbReady = available >= m_lWakeFrames;
    return 0;
}

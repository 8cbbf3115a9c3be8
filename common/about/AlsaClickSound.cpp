/*
 * Plays one decoded sound file through ALSA without blocking the event loop. Play stops any
 * earlier sound, reads and checks the file into m_Samples, and opens and configures the PCM
 * device. It then calls Feed once and starts the 10 ms timer if the device is still open. Feed
 * writes as many frames as the device accepts; once all are written, it starts the device or waits
 * for it to drain. Stop ends playback and releases the device and samples. A non-null m_pPcm is
 * what marks a sound as playing.
 */
#include "common/about/AlsaClickSound.h"

#include "common/DebugLog.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

AlsaClickSound::AlsaClickSound(const QString& strDevice, QObject* pParent) : QObject(pParent), m_strDevice(strDevice)
{
    // Feed runs every 10 ms while playing, well inside the 200 ms latency requested from the
    // device.
    m_Timer.setInterval(10);
    connect(&m_Timer, &QTimer::timeout, this, &AlsaClickSound::Feed);
}

AlsaClickSound::~AlsaClickSound()
{
    Stop();
}

bool AlsaClickSound::Play(const QString& strFile)
{
    Stop();
    SF_INFO info{};
    SNDFILE* pFile = sf_open(strFile.toLocal8Bit().constData(), SFM_READ, &info);
    if (!pFile) {
        WriteDebug(QStringLiteral("Click sound '%1' could not be read: %2")
                       .arg(strFile, QString::fromLocal8Bit(sf_strerror(nullptr))));
        return false;
    }
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 4000 || info.samplerate > 384000 ||
        info.frames < 0) {
        WriteDebug(QStringLiteral("Click sound '%1' has %2 channels at %3 Hz; not played")
                       .arg(strFile)
                       .arg(info.channels)
                       .arg(info.samplerate));
        sf_close(pFile);
        return false;
    }
    // Caps the read at MaxSeconds; for example, a 44100 Hz file is read for at most 1,323,000
    // frames.
    const sf_count_t llFrames = std::min<sf_count_t>(info.frames, sf_count_t(info.samplerate) * MaxSeconds);
    m_Samples.assign(size_t(llFrames) * size_t(info.channels), 0);
    const sf_count_t llRead = sf_readf_short(pFile, m_Samples.data(), llFrames);
    sf_close(pFile);
    // Shrinks to what was actually read; a negative count from a failed read leaves no samples,
    // and Play returns false.
    m_Samples.resize(size_t(std::max<sf_count_t>(llRead, 0)) * size_t(info.channels));
    m_iChannels = info.channels;
    m_uFrameAt = 0;
    if (m_Samples.empty())
        return false;

    snd_pcm_t* pPcm = nullptr;
    // Opened non-blocking, so a write to a full device returns -EAGAIN instead of waiting.
    int iErr = snd_pcm_open(&pPcm, m_strDevice.toLocal8Bit().constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (iErr >= 0)
        iErr = snd_pcm_set_params(pPcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(info.channels),
                                  unsigned(info.samplerate), 1, 200000);
    if (iErr < 0) {
        WriteDebug(QStringLiteral("No sound device for the click sound ('%1': %2)")
                       .arg(m_strDevice, QString::fromLocal8Bit(snd_strerror(iErr))),
                   dbmDetail);
        if (pPcm)
            snd_pcm_close(pPcm);
        m_Samples.clear();
        return false;
    }
    snd_pcm_uframes_t uBuffer = 0;
    snd_pcm_uframes_t uPeriod = 0;
    // The buffer size is kept so Feed can tell when the device has drained: available frames equal
    // to the whole buffer mean nothing is left to play.
    snd_pcm_get_params(pPcm, &uBuffer, &uPeriod);
    m_lBufferFrames = long(uBuffer);
    m_pPcm = pPcm;
    // The first fill happens at once. Feed may already have called Stop after a device error,
    // which is why the timer starts only while m_pPcm is still set.
    Feed();
    if (m_pPcm)
        m_Timer.start();
    return true;
}

void AlsaClickSound::Feed()
{
    if (!m_pPcm)
        return;
    const size_t uTotal = m_Samples.size() / size_t(m_iChannels);
    while (m_uFrameAt < uTotal) {
        const snd_pcm_sframes_t lWritten = snd_pcm_writei(m_pPcm, m_Samples.data() + m_uFrameAt * size_t(m_iChannels),
                                                          snd_pcm_uframes_t(uTotal - m_uFrameAt));
        // The device buffer is full; the next timer call writes the rest.
        if (lWritten == -EAGAIN)
            return;
        if (lWritten < 0) {
            // Underruns and suspends are recovered without a message (the 1); an unrecoverable
            // error ends playback.
            if (snd_pcm_recover(m_pPcm, int(lWritten), 1) < 0) {
                Stop();
                return;
            }
            continue;
        }
        m_uFrameAt += size_t(lWritten);
    }
    // Everything is written; a sound shorter than the start threshold has not
    // started yet. Done once the device has played it out.
    if (snd_pcm_state(m_pPcm) == SND_PCM_STATE_PREPARED) {
        snd_pcm_start(m_pPcm);
        return;
    }
    const snd_pcm_sframes_t lAvail = snd_pcm_avail(m_pPcm);
    // Ends playback when the device reports an error, has its whole buffer free again, or has left
    // the running state.
    if (lAvail < 0 || lAvail >= m_lBufferFrames || snd_pcm_state(m_pPcm) != SND_PCM_STATE_RUNNING)
        Stop();
}

void AlsaClickSound::Stop()
{
    m_Timer.stop();
    if (m_pPcm) {
        // drop discards frames still queued, so nothing more is heard after Stop.
        snd_pcm_drop(m_pPcm);
        snd_pcm_close(m_pPcm);
        m_pPcm = nullptr;
    }
    m_Samples.clear();
    m_uFrameAt = 0;
}

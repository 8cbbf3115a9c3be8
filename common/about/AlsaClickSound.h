// The click sound on ALSA: the file is read whole with libsndfile (at most
// MaxSeconds, 16-bit, the file's own rate and channels, both checked), and
// written to a non-blocking PCM device from a timer on the event loop. A
// device that cannot be opened is written to the debug log and is no error.
#pragma once

#include "common/about/IClickSound.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

class AlsaClickSound : public QObject, public IClickSound
{
public:
    static constexpr int MaxSeconds = 30;

    // strDevice: the ALSA PCM name ("default"; tests use "null").
    explicit AlsaClickSound(const QString& strDevice = QStringLiteral("default"), QObject* pParent = nullptr);
    ~AlsaClickSound() override;

    bool Play(const QString& strFile) override;
    void Stop() override;
    bool IsPlaying() const override { return m_pPcm != nullptr; }

private:
    void Feed();

    QString m_strDevice;
    QTimer m_Timer;
    snd_pcm_t* m_pPcm = nullptr;
    std::vector<int16_t> m_Samples;
    int m_iChannels = 0;
    size_t m_uFrameAt = 0;
    long m_lBufferFrames = 0;
};

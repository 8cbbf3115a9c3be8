// Changes the duration of a stream of signed 16-bit interleaved samples,
// either with the pitch kept (a tempo change) or with the pitch following the
// speed (a rate change, as a tape would). Stereo is stretched as one stream,
// so the channels stay in step. The stream keeps its state between calls;
// the stretcher holds back some audio, which Flush returns at the end.
//
// Tempo is in percent: an array's duration becomes duration x 100 / tempo
// over the stream (tempo 125 plays 1.25 times as fast). Output per call may
// be shorter or longer than that while the stretcher fills or empties.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

class TimeStretchComponent
{
public:
    TimeStretchComponent();
    ~TimeStretchComponent();
    TimeStretchComponent(const TimeStretchComponent&) = delete;
    TimeStretchComponent& operator=(const TimeStretchComponent&) = delete;

    // De-interleaving and re-interleaving of stereo arrays.
    static std::vector<int16_t> SplitLeft(const std::vector<int16_t>& aryStereo);
    static std::vector<int16_t> SplitRight(const std::vector<int16_t>& aryStereo);
    static std::vector<int16_t> Merge(const std::vector<int16_t>& aryLeft, const std::vector<int16_t>& aryRight);

    // Replaces the array by the stretched audio available now. False (array
    // unchanged) for a tempo of 0 or less or a format not set.
    bool Stretch(std::vector<int16_t>& aryInteger, double dTempoPercent);
    bool StretchKeepingPitch(std::vector<int16_t>& aryInteger, double dTempoPercent);
    // The audio still held, ending the stream; the next call starts afresh.
    std::vector<int16_t> Flush();
    // Drops whatever is held (after a seek).
    void Clear();

    // The two tuning options, both 0 (off) at creation: a quicker, coarser
    // search for the joins, and joins tuned for speech.
    void SetQuickSeek(int32_t lOn);
    void SetSpeechTuning(int32_t lOn);

    int32_t SampleRate() const { return m_lSampleRate; }
    void SetSampleRate(int32_t lSampleRate);
    int32_t Channels() const { return m_lChannels; }
    void SetChannels(int32_t lChannels);

private:
    bool Process(std::vector<int16_t>& aryInteger, double dTempoPercent, bool bKeepPitch);
    void Receive(std::vector<int16_t>& aryOut);

    std::unique_ptr<soundtouch::SoundTouch> m_pStretcher;
    int32_t m_lSampleRate = 44100;
    int32_t m_lChannels = 2;
    std::vector<float> m_buffer;
};

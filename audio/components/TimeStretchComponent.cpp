/*
 * Wraps a SoundTouch stretcher. Process sets the tempo or the rate, converts the 16-bit frames to
 * floats in m_buffer and feeds them in, then Receive drains everything ready back into 16-bit
 * samples. m_buffer serves both directions in turn. Sample rate and channel changes clear the
 * stretcher, so held audio always belongs to one format; Flush pushes out the remainder and then
 * clears.
 */
#include "audio/components/TimeStretchComponent.h"

#include <SoundTouch.h>
#include <algorithm>
#include <cmath>

// The stretcher starts at the default 44100 Hz stereo with both tuning options off.
TimeStretchComponent::TimeStretchComponent() : m_pStretcher(std::make_unique<soundtouch::SoundTouch>())
{
    m_pStretcher->setSampleRate(uint(m_lSampleRate));
    m_pStretcher->setChannels(uint(m_lChannels));
    SetQuickSeek(0);
    SetSpeechTuning(0);
}

TimeStretchComponent::~TimeStretchComponent() = default;

// A trailing odd sample is dropped, and Merge keeps only as many frames as the shorter side has.
std::vector<int16_t> TimeStretchComponent::SplitLeft(const std::vector<int16_t>& aryStereo)
{
    std::vector<int16_t> out(aryStereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = aryStereo[2 * i];
    return out;
}

std::vector<int16_t> TimeStretchComponent::SplitRight(const std::vector<int16_t>& aryStereo)
{
    std::vector<int16_t> out(aryStereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = aryStereo[2 * i + 1];
    return out;
}

std::vector<int16_t> TimeStretchComponent::Merge(const std::vector<int16_t>& aryLeft,
                                                 const std::vector<int16_t>& aryRight)
{
    const size_t frames = std::min(aryLeft.size(), aryRight.size());
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = aryLeft[i];
        out[2 * i + 1] = aryRight[i];
    }
    return out;
}

void TimeStretchComponent::SetQuickSeek(int32_t lOn)
{
    // Any non-zero lOn turns quick seek on.
    m_pStretcher->setSetting(SETTING_USE_QUICKSEEK, lOn ? 1 : 0);
}

void TimeStretchComponent::SetSpeechTuning(int32_t lOn)
{
    // 0 lets the stretcher choose its sequence and seek lengths from the tempo.
    m_pStretcher->setSetting(SETTING_SEQUENCE_MS, lOn ? 40 : 0);
    m_pStretcher->setSetting(SETTING_SEEKWINDOW_MS, lOn ? 15 : 0);
}

void TimeStretchComponent::SetSampleRate(int32_t lSampleRate)
{
    if (lSampleRate <= 0)
        return;
    m_lSampleRate = lSampleRate;
    // Audio held in the old format is dropped before the change.
    m_pStretcher->clear();
    m_pStretcher->setSampleRate(uint(lSampleRate));
}

void TimeStretchComponent::SetChannels(int32_t lChannels)
{
    if (lChannels < 1 || lChannels > 2)
        return;
    m_lChannels = lChannels;
    m_pStretcher->clear();
    m_pStretcher->setChannels(uint(lChannels));
}

bool TimeStretchComponent::Stretch(std::vector<int16_t>& aryInteger, double dTempoPercent)
{
    return Process(aryInteger, dTempoPercent, false);
}

bool TimeStretchComponent::StretchKeepingPitch(std::vector<int16_t>& aryInteger, double dTempoPercent)
{
    return Process(aryInteger, dTempoPercent, true);
}

bool TimeStretchComponent::Process(std::vector<int16_t>& aryInteger, double dTempoPercent, bool bKeepPitch)
{
    // The negated comparison also refuses NaN, since NaN compares false; infinity is refused by
    // the second test.
    if (!(dTempoPercent > 0) || !std::isfinite(dTempoPercent))
        return false;
    const double factor = dTempoPercent / 100.0;
    // Only one of tempo and rate carries the factor and the other is reset to 1, so alternating
    // between the two calls leaves no earlier factor behind; tempo 125 gives a factor of 1.25.
    if (bKeepPitch) {
        m_pStretcher->setRate(1.0);
        m_pStretcher->setTempo(factor);
    } else {
        m_pStretcher->setTempo(1.0);
        m_pStretcher->setRate(factor);
    }
    // A trailing partial frame is not fed to the stretcher.
    const size_t frames = aryInteger.size() / size_t(m_lChannels);
    m_buffer.resize(frames * size_t(m_lChannels));
    for (size_t i = 0; i < m_buffer.size(); ++i)
        m_buffer[i] = float(aryInteger[i]) / 32768.0f;
    if (frames > 0)
        m_pStretcher->putSamples(m_buffer.data(), uint(frames));
    // The array is replaced even when nothing is ready yet, which happens while the stretcher
    // fills.
    Receive(aryInteger);
    return true;
}

void TimeStretchComponent::Receive(std::vector<int16_t>& aryOut)
{
    const size_t channels = size_t(m_lChannels);
    aryOut.clear();
    // numSamples counts frames, and the whole amount ready is taken in one call.
    const uint available = m_pStretcher->numSamples();
    m_buffer.resize(size_t(available) * channels);
    uint got = available > 0 ? m_pStretcher->receiveSamples(m_buffer.data(), available) : 0;
    aryOut.resize(size_t(got) * channels);
    for (size_t i = 0; i < aryOut.size(); ++i) {
        const float v = std::round(m_buffer[i] * 32768.0f);
        // Rounding then clamping is needed because 1.0 scales to 32768, one beyond the 16-bit
        // range.
        aryOut[i] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
    }
}

std::vector<int16_t> TimeStretchComponent::Flush()
{
    std::vector<int16_t> out;
    // flush pushes out the held audio; the clear afterwards lets the next call start afresh.
    m_pStretcher->flush();
    Receive(out);
    m_pStretcher->clear();
    return out;
}

void TimeStretchComponent::Clear()
{
    m_pStretcher->clear();
}

/*
 * Holds the gain shared by all devices: SetGain keeps it within 0..1, and GainApplied scales
 * playback samples into a reused scratch buffer.
 */
#include "audio/device/AudioDevice.h"

#include <algorithm>
#include <cmath>

AudioDevice::~AudioDevice() = default;

void AudioDevice::SetGain(float fGain)
{
    // A NaN or infinite gain falls back to full gain.
    m_fGain = std::isfinite(fGain) ? std::clamp(fGain, 0.0f, 1.0f) : 1.0f;
}

const int16_t* AudioDevice::GainApplied(const int16_t* pSamples, int32_t lFrames, int32_t lChannels)
{
    if (m_fGain >= 1.0f || !pSamples || lFrames <= 0)
        return pSamples;
    const size_t count = size_t(lFrames) * size_t(std::max(lChannels, 1));
    m_gainScratch.resize(count);
    const float gain = m_fGain;
    for (size_t i = 0; i < count; ++i)
        m_gainScratch[i] = int16_t(std::lround(float(pSamples[i]) * gain));
    return m_gainScratch.data();
}

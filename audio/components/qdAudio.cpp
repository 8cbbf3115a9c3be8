/*
 * Scans interleaved 16-bit audio buffers at a fixed byte step, either for each channel's peak or
 * for the first frame above a level threshold. Both scans share the argument check and turn
 * samples into percent of full scale the same way.
 */
#include "audio/components/qdAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
bool ArgumentsFit(const int16_t* pSamples, int32_t lChannels, int32_t lStepBytes)
{
    // A step that is a whole number of frames keeps every visited offset on a frame start, so
    // frame[0] is the left sample.
    return pSamples && (lChannels == 1 || lChannels == 2) && lStepBytes > 0 && lStepBytes % (2 * lChannels) == 0;
}

float Percent(int16_t s)
{
    return float(std::abs(int32_t(s))) / 32768.0f * 100.0f;
}
} // namespace

int32_t AudioScanBufferForMaxLevel(const int16_t* pSamples, int32_t lByteLength, int32_t lChannels, float& sLeftLevel,
                                   float& sRightLevel, int32_t lStepBytes)
{
    sLeftLevel = 0;
    sRightLevel = 0;
    if (!ArgumentsFit(pSamples, lChannels, lStepBytes))
        return -1;
    const int32_t frameBytes = 2 * lChannels;
    // The 64-bit offset cannot overflow when a step is added near the end of a large buffer, and a
    // trailing partial frame is never read.
    for (int64_t offset = 0; offset + frameBytes <= lByteLength; offset += lStepBytes) {
        const int16_t* frame = pSamples + offset / 2;
        sLeftLevel = std::max(sLeftLevel, Percent(frame[0]));
        if (lChannels == 2)
            sRightLevel = std::max(sRightLevel, Percent(frame[1]));
    }
    if (lChannels == 1)
        sRightLevel = sLeftLevel;
    return 0;
}

int32_t AudioScanBufferForSampleAboveThreshold(const int16_t* pSamples, int32_t lByteLength, int32_t lChannels,
                                               float sThreshold, int32_t lStepBytes, int32_t lFlags)
{
    if (!ArgumentsFit(pSamples, lChannels, lStepBytes) || lFlags != 0)
        return 0;
    // The percentage whose level is the threshold.
    const double limit = std::exp(double(sThreshold) / 100.0 * std::log(96.0));
    const int32_t frameBytes = 2 * lChannels;
    for (int64_t offset = 0; offset + frameBytes <= lByteLength; offset += lStepBytes) {
        const int16_t* frame = pSamples + offset / 2;
        for (int32_t c = 0; c < lChannels; ++c)
            if (Percent(frame[c]) > limit)
                return int32_t(offset);
    }
    return 0;
}

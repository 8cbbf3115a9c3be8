// The core audio scans over buffers of signed 16-bit interleaved samples.
// Byte lengths and steps are in bytes, as the device buffers are measured.
#pragma once

#include <cstdint>

// The peak of each channel as a percentage of full scale (0..100), looking at
// one frame every lStepBytes bytes (48 in the engines). For mono the right
// peak equals the left. A sample of -32768 counts as full scale. Answers 0,
// or -1 (peaks 0) for a null buffer, a channel count other than 1 or 2, or a
// step that is not a positive multiple of the frame size.
int32_t AudioScanBufferForMaxLevel(const int16_t* pSamples, int32_t lByteLength, int32_t lChannels, float& sLeftLevel,
                                   float& sRightLevel, int32_t lStepBytes);

// The byte offset of the first frame (looked at every lStepBytes bytes) in
// which a channel's level lies above sThreshold, where the threshold is on
// the engines' level scale: 100 x ln(percent of full scale) / ln(96), so 100
// is 96 % of full scale and 0 is 1 %. Answers 0 when no frame is above it (or
// the first frame is) and for the same bad arguments as the peak scan.
// lFlags is reserved and must be 0.
int32_t AudioScanBufferForSampleAboveThreshold(const int16_t* pSamples, int32_t lByteLength, int32_t lChannels,
                                               float sThreshold, int32_t lStepBytes, int32_t lFlags);

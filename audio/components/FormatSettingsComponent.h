// The settings handed to the file writer's encoder for writer format 2
// (FLAC): sample rate and channels of the file, and the compression level
// 0 (fastest) to 8 (smallest); values outside are limited.
#pragma once

#include <cstdint>

class FormatSettingsComponent
{
public:
    int32_t SampleRate() const { return m_lSampleRate; }
    void SetSampleRate(int32_t lRate) { m_lSampleRate = lRate; }
    int32_t Channels() const { return m_lChannels; }
    void SetChannels(int32_t lChannels) { m_lChannels = lChannels; }
    int32_t CompressionLevel() const { return m_lLevel; }
    void SetCompressionLevel(int32_t lLevel) { m_lLevel = lLevel < 0 ? 0 : lLevel > 8 ? 8 : lLevel; }

private:
    int32_t m_lSampleRate = 44100;
    int32_t m_lChannels = 2;
    int32_t m_lLevel = 5;
};

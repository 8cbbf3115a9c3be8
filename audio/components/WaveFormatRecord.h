// The wave format record in its file layout (little-endian, 18 bytes):
// format tag, channels, samples per second, average bytes per second, block
// align, bits per sample, size of the extra bytes. The first 16 bytes are the
// whole record of plain PCM. Extra bytes of formats that have them (for
// example the samples per block of IMA ADPCM) are kept apart in Extra.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct WaveFormatRecord
{
    static constexpr int kRecordBytes = 18;
    static constexpr int kPcmBytes = 16;

    uint16_t FormatTag = 0;
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint32_t AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
    uint16_t ExtraSize = 0;
    std::vector<uint8_t> Extra; // ExtraSize bytes when the format has them

    // The 18 bytes of the record.
    std::array<uint8_t, kRecordBytes> ToBytes() const;
    // Overwrites the record's first lCount bytes (at most 18) from pBytes, as
    // a copy into the record's memory would; the other bytes stay.
    void OverwriteBytes(const uint8_t* pBytes, int lCount);
    // The record followed by its extra bytes, cut or zero-padded to lSize bytes.
    std::vector<uint8_t> ToChunk(int lSize) const;

    bool operator==(const WaveFormatRecord& other) const = default;
};

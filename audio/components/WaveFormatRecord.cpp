/*
 * Converts the wave format record to and from its 18-byte little-endian layout. ToBytes is the one
 * place the layout is written; OverwriteBytes starts from those bytes, patches a prefix and
 * decodes every field back, and ToChunk appends Extra after the same bytes.
 */
#include "audio/components/WaveFormatRecord.h"

#include <algorithm>

namespace {
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

std::array<uint8_t, WaveFormatRecord::kRecordBytes> WaveFormatRecord::ToBytes() const
{
    std::array<uint8_t, kRecordBytes> b{};
    Put16(&b[0], FormatTag);
    Put16(&b[2], Channels);
    Put32(&b[4], SamplesPerSec);
    Put32(&b[8], AvgBytesPerSec);
    Put16(&b[12], BlockAlign);
    Put16(&b[14], BitsPerSample);
    Put16(&b[16], ExtraSize);
    return b;
}

void WaveFormatRecord::OverwriteBytes(const uint8_t* pBytes, int lCount)
{
    auto b = ToBytes();
    // Starting from the current bytes keeps any field past lCount: a 16-byte PCM header leaves
    // ExtraSize as it was, and a negative count copies nothing.
    std::copy_n(pBytes, std::clamp(lCount, 0, kRecordBytes), b.begin());
    FormatTag = Get16(&b[0]);
    Channels = Get16(&b[2]);
    SamplesPerSec = Get32(&b[4]);
    AvgBytesPerSec = Get32(&b[8]);
    BlockAlign = Get16(&b[12]);
    BitsPerSample = Get16(&b[14]);
    ExtraSize = Get16(&b[16]);
}

std::vector<uint8_t> WaveFormatRecord::ToChunk(int lSize) const
{
    std::vector<uint8_t> out(std::max(lSize, 0), 0);
    const auto b = ToBytes();
    // For lSize 16 only the PCM part is kept; for lSize 22 with two Extra bytes, the last two
    // bytes stay zero.
    std::copy_n(b.begin(), std::min<size_t>(b.size(), out.size()), out.begin());
    for (size_t i = 0; i < Extra.size() && kRecordBytes + i < out.size(); ++i)
        out[kRecordBytes + i] = Extra[i];
    return out;
}

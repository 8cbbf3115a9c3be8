/*
 * Describes the WAVE codings the writer supports. For each one it gives the size of its format
 * record, and it fills in a record's bits, block alignment, byte rate and extra bytes for a given
 * tag, channel count and rate. Conversion is only offered from 16-bit PCM.
 */
#include "audio/components/FormatTagDetails.h"
#include "audio/base/MultimediaError.h"

namespace {
// IMA ADPCM block sizes grow with the rate, as they always have in WAVE files.
uint16_t ImaBlockAlign(uint32_t uRate, uint16_t uChannels)
{
    // Example: 44100 Hz stereo takes 1024 bytes a channel, so 2048.
    const uint16_t perChannel = uRate <= 11025 ? 256 : uRate <= 22050 ? 512 : 1024;
    return uint16_t(perChannel * uChannels);
}
} // namespace

// Unknown tags answer acmNotPossible; the size is written only when a pointer is given.
int32_t FormatTagDetails::LargestFormatSize(uint16_t uTag, int32_t* plSize)
{
    int32_t size = 0;
    switch (uTag) {
    case wftPCM: size = WaveFormatRecord::kPcmBytes; break;
    case wftIeeeFloat:
    case wftALaw:
    case wftMuLaw: size = WaveFormatRecord::kRecordBytes; break;
    case wftImaAdpcm: size = WaveFormatRecord::kRecordBytes + 2; break;
    default: return acmNotPossible;
    }
    if (plSize)
        *plSize = size;
    return 0;
}

int32_t FormatTagDetails::SuggestFormat(const WaveFormatRecord& rSource, WaveFormatRecord& rDestination,
                                        int32_t lDestinationSize)
{
    int32_t largest = 0;
    if (LargestFormatSize(rDestination.FormatTag, &largest) != 0)
        return acmNotPossible;
    // Refused when the caller's record is too small for the tag or the source is not 16-bit PCM.
    if (lDestinationSize < largest || rSource.FormatTag != wftPCM || rSource.BitsPerSample != 16)
        return acmNotPossible;
    const uint16_t ch = rDestination.Channels;
    const uint32_t rate = rDestination.SamplesPerSec;
    // Accepts 1 to 8 channels and a rate above 0.
    if (ch == 0 || rate == 0 || ch > 8)
        return acmNotPossible;

    rDestination.Extra.clear();
    rDestination.ExtraSize = 0;
    switch (rDestination.FormatTag) {
    case wftPCM:
        rDestination.BitsPerSample = 16;
        rDestination.BlockAlign = uint16_t(ch * 2);
        break;
    case wftIeeeFloat:
        rDestination.BitsPerSample = 32;
        rDestination.BlockAlign = uint16_t(ch * 4);
        break;
    case wftALaw:
    case wftMuLaw:
        rDestination.BitsPerSample = 8;
        rDestination.BlockAlign = ch;
        break;
    case wftImaAdpcm: {
        rDestination.BitsPerSample = 4;
        rDestination.BlockAlign = ImaBlockAlign(rate, ch);
        // Each block starts with a 4-byte header per channel holding one
        // sample; the rest packs two samples a byte.
        const uint16_t samplesPerBlock = uint16_t((rDestination.BlockAlign - 4 * ch) * 8 / (4 * ch) + 1);
        rDestination.ExtraSize = 2;
        // The extra bytes hold samples per block, low byte first.
        rDestination.Extra = {uint8_t(samplesPerBlock), uint8_t(samplesPerBlock >> 8)};
        // Computed in 64 bits: 44100 Hz with 2048-byte blocks of 2041 samples gives 44251 bytes a
        // second.
        rDestination.AvgBytesPerSec = uint32_t(uint64_t(rate) * rDestination.BlockAlign / samplesPerBlock);
        return 0;
    }
    }
    // Example: 44100 Hz stereo PCM aligns to 4 bytes, so 176400 bytes a second.
    rDestination.AvgBytesPerSec = rate * rDestination.BlockAlign;
    return 0;
}

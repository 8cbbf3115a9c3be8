/*
 * Reads a RIFF WAVE file's header into a PlayableWave without touching the sample bytes. Le32 and
 * Le16 decode little-endian fields, readAt refuses any read that is not wholly inside the file,
 * and the loop walks chunks from offset 12 until it has found both the first "fmt " and the first
 * "data" chunk. The result is copied into rWave only when pwOk is returned, so a failed call
 * leaves the caller's struct as it was.
 */
#include "audio/digigram/PlayableWave.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {
// Least significant byte first: bytes 0x10, 0, 0, 0 give 16.
uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
} // namespace

int32_t ReadPlayableWave(const std::string& strPath, PlayableWave& rWave)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return pwUnreadable;
    file.seekg(0, std::ios::end);
    const int64_t fileLength = int64_t(file.tellg());
    if (fileLength <= 0)
        return pwUnreadable;
    // The range check comes before any seek, so a size taken from the file can never cause a read
    // past its end; clear() resets the eof and fail flags an earlier read may have left, without
    // which the seek would fail.
    auto readAt = [&](int64_t lOffset, unsigned char* pBuffer, int64_t lCount) {
        if (lOffset < 0 || lOffset + lCount > fileLength)
            return false;
        file.clear();
        file.seekg(lOffset);
        file.read(reinterpret_cast<char*>(pBuffer), std::streamsize(lCount));
        return bool(file);
    };

    unsigned char head[12];
    if (!readAt(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return pwNotFound;
    // A RIFF size past the end is what a file cut short while being written
    // shows: the chunks are walked up to the file's real end.
    const int64_t riffEnd = std::min<int64_t>(8 + int64_t(Le32(head + 4)), fileLength);

    PlayableWave wave;
    bool haveFormat = false;
    bool haveData = false;
    int64_t pos = 12;
    // Stops once both chunks are found, or when fewer than 8 bytes (one chunk header) remain
    // before riffEnd.
    while (pos + 8 <= riffEnd && !(haveFormat && haveData)) {
        unsigned char chunk[8];
        if (!readAt(pos, chunk, 8))
            return pwUnreadable;
        const uint32_t size = Le32(chunk + 4);
        const int64_t dataStart = pos + 8;
        const int64_t dataEnd = dataStart + int64_t(size);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // Only the first data chunk is recorded; a later one is stepped over like any other
            // chunk.
            if (!haveData) {
                wave.DataOffset = dataStart;
                // Only the bytes before riffEnd count: data starting at offset 44 and claiming
                // 1000 bytes in a 500-byte file gives DataLength 456 and CutShort true.
                const int64_t held = std::min<int64_t>(dataEnd, riffEnd) - dataStart;
                wave.DataLength = uint32_t(std::max<int64_t>(held, 0));
                wave.CutShort = dataEnd > riffEnd;
                haveData = true;
            }
            if (wave.CutShort)
                break; // nothing follows a cut-off data chunk
        } else {
            // Every chunk other than data must end within riffEnd.
            if (dataEnd > riffEnd)
                return pwBadChunk;
            if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
                if (size < 16)
                    return pwBadChunk;
                unsigned char fmt[16];
                if (!readAt(dataStart, fmt, 16))
                    return pwUnreadable;
                wave.FormatTag = Le16(fmt);
                wave.Channels = Le16(fmt + 2);
                wave.SamplesPerSec = Le32(fmt + 4);
                wave.AvgBytesPerSec = Le32(fmt + 8);
                wave.BlockAlign = Le16(fmt + 12);
                wave.BitsPerSample = Le16(fmt + 14);
                haveFormat = true;
            }
        }
        // Chunks are padded to an even size: a 17-byte chunk whose header is at 100 moves pos to
        // 108 + 17 + 1 = 126.
        pos = dataEnd + (size & 1);
    }
    if (!haveFormat || !haveData)
        return pwNotFound;
    rWave = wave;
    return pwOk;
}

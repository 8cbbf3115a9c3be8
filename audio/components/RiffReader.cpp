/*
 * Walks a RIFF file's chunks by reading 8-byte headers at computed offsets, never past the length
 * taken at Open. Open must come first; FindRiff locates the top-level form, FindChunk searches
 * inside the chunk it returns, and ReadData copies a found chunk's bytes. Every read goes through
 * ReadAt, which checks offset and count against that length.
 */
#include "audio/components/RiffReader.h"
#include "audio/base/MultimediaError.h"

#include <algorithm>
#include <cstring>

namespace {
// Little-endian 32-bit value, as RIFF stores sizes: bytes 10 00 00 00 read as 16.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Chunks occupy an even number of bytes: a size of 17 takes 18.
int64_t Padded(uint32_t uSize)
{
    return int64_t(uSize) + (uSize & 1u);
}
} // namespace

int32_t RiffReader::Open(const QString& strFileName)
{
    // Reopening drops any earlier file first.
    Close();
    m_file.setFileName(strFileName);
    if (!m_file.open(QIODevice::ReadOnly))
        return mmioCannotOpen;
    // The length is taken once here, and every later bounds check uses it.
    m_lLength = m_file.size();
    return 0;
}

void RiffReader::Close()
{
    if (m_file.isOpen())
        m_file.close();
    m_lLength = 0;
}

bool RiffReader::ReadAt(int64_t lOffset, uint8_t* pBuffer, int64_t lCount)
{
    // Ranges that leave the file are refused before seeking, so a failure here is either a lying
    // size or a read error.
    if (lOffset < 0 || lOffset + lCount > m_lLength || !m_file.seek(lOffset))
        return false;
    return m_file.read(reinterpret_cast<char*>(pBuffer), lCount) == lCount;
}

int32_t RiffReader::FindRiff(const char (&szFormType)[5], RiffChunk& rChunk)
{
    int64_t pos = 0;
    uint8_t head[12];
    while (pos + 8 <= m_lLength) {
        if (!ReadAt(pos, head, 8))
            return mmioCannotRead;
        const uint32_t size = Get32(head + 4);
        // A RIFF chunk under 4 bytes cannot hold a form type and is stepped over like any other
        // chunk.
        if (std::memcmp(head, "RIFF", 4) == 0 && size >= 4 && pos + 12 <= m_lLength) {
            if (!ReadAt(pos + 8, head + 8, 4))
                return mmioCannotRead;
            if (std::memcmp(head + 8, szFormType, 4) == 0) {
                // Only the matching form's size is checked against the file; other chunks are
                // merely stepped over, and a step past the end ends the loop with chunk-not-found.
                if (pos + 8 + int64_t(size) > m_lLength)
                    return mmioBadChunk;
                std::memcpy(rChunk.Id, head, 4);
                std::memcpy(rChunk.FormType, head + 8, 4);
                rChunk.DataOffset = pos + 8;
                rChunk.Size = size;
                return 0;
            }
        }
        pos += 8 + Padded(size);
    }
    return mmioChunkNotFound;
}

int32_t RiffReader::FindChunk(const RiffChunk& rParent, const char (&szId)[5], RiffChunk& rChunk)
{
    const int64_t end = rParent.DataEnd();
    int64_t pos = rParent.DataOffset + 4; // after the form type
    uint8_t head[8];
    while (pos + 8 <= end) {
        if (!ReadAt(pos, head, 8))
            return mmioCannotRead;
        const uint32_t size = Get32(head + 4);
        // Every sub-chunk's size is checked, including those being skipped, so a bad size anywhere
        // before the wanted chunk is reported.
        if (pos + 8 + int64_t(size) > end)
            return mmioBadChunk;
        if (std::memcmp(head, szId, 4) == 0) {
            std::memcpy(rChunk.Id, head, 4);
            rChunk.DataOffset = pos + 8;
            rChunk.Size = size;
            return 0;
        }
        pos += 8 + Padded(size);
    }
    return mmioChunkNotFound;
}

int32_t RiffReader::ReadData(const RiffChunk& rChunk, uint8_t* pBuffer, int32_t lMax, int32_t* plRead)
{
    // The count is clipped to both the chunk size and lMax, and a negative lMax reads nothing;
    // *plRead is cleared first so that a failed read reports 0.
    const int64_t count = std::min<int64_t>(rChunk.Size, std::max(lMax, 0));
    if (plRead)
        *plRead = 0;
    if (!ReadAt(rChunk.DataOffset, pBuffer, count))
        return mmioCannotRead;
    if (plRead)
        *plRead = int32_t(count);
    return 0;
}

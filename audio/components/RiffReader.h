// Reads the chunk structure of a RIFF file without trusting it: every size is
// checked against the file's real length and the parent chunk before it is
// used, so a lying or hostile size is refused instead of followed, and a
// truncated file is reported as such.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>

struct RiffChunk
{
    char Id[4] = {0, 0, 0, 0};
    int64_t DataOffset = 0;          // file offset of the chunk's data
    uint32_t Size = 0;               // bytes of data, without the pad byte
    char FormType[4] = {0, 0, 0, 0}; // for "RIFF" and "LIST" chunks

    int64_t DataEnd() const { return DataOffset + Size; }
};

class RiffReader
{
public:
    // 0 when the file opened for reading, mmioCannotOpen otherwise.
    int32_t Open(const QString& strFileName);
    void Close();
    int64_t FileLength() const { return m_lLength; }

    // Finds the top-level "RIFF" chunk with the given form type. 0 found;
    // mmioChunkNotFound when the file holds none; mmioBadChunk when the chunk
    // claims more bytes than the file holds (truncated or lying).
    int32_t FindRiff(const char (&szFormType)[5], RiffChunk& rChunk);

    // Finds the first sub-chunk with the given identifier inside rParent
    // (after its form type). 0 found; mmioChunkNotFound; mmioBadChunk when a
    // sub-chunk passed on the way, or the one found, runs past its parent.
    int32_t FindChunk(const RiffChunk& rParent, const char (&szId)[5], RiffChunk& rChunk);

    // Reads up to lMax bytes of the chunk's data into pBuffer. 0, or
    // mmioCannotRead when the file ended early.
    int32_t ReadData(const RiffChunk& rChunk, uint8_t* pBuffer, int32_t lMax, int32_t* plRead);

private:
    bool ReadAt(int64_t lOffset, uint8_t* pBuffer, int64_t lCount);
    QFile m_file;
    int64_t m_lLength = 0;
};

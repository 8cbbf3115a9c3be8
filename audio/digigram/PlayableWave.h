// The header of a WAVE file as a card that plays files itself needs it: the
// format record and where the sample data lies. Plain C++ (the simulated
// card's backend reads files with it too).
//
// The file is not trusted: every size is checked against the file's real
// length. A file cut short while it was being written (its RIFF or data size
// claiming more bytes than the file holds) is taken as the samples it holds;
// any other chunk running past the end of the file is refused.
#pragma once

#include <cstdint>
#include <string>

struct PlayableWave
{
    uint16_t FormatTag = 0;
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint32_t AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
    int64_t DataOffset = 0;  // file offset of the first sample byte
    uint32_t DataLength = 0; // bytes of sample data the file holds
    bool CutShort = false;   // the data chunk claims more than the file holds

    // Whole sample frames in the data (0 without a block size).
    int64_t Frames() const { return BlockAlign ? int64_t(DataLength) / BlockAlign : 0; }
};

// Codes of ReadPlayableWave.
enum enPlayableWaveResult : int32_t
{
    pwOk = 0,
    pwUnreadable = -1, // missing, empty or unreadable file
    pwNotFound = 265,  // no RIFF "WAVE" form, "fmt " or "data" chunk
    pwBadChunk = 266,  // a chunk other than the sample data runs past the file's end, or a short "fmt "
};

// Reads the header of the file at szPath (local 8-bit encoding).
int32_t ReadPlayableWave(const std::string& strPath, PlayableWave& rWave);

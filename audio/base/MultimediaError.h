// Result codes of the audio engine's device, file and format calls. Every
// member that talks to a device answers 0 for success, -1 when the engine
// itself refuses, and one of these positive codes for a device failure; the
// numbers are the classic multimedia codes that hosts of the engine know, so
// a code read in a log or a PlayerError means the same as it always did.
#pragma once

#include <QString>
#include <cstdint>

enum enMultimediaError : int32_t
{
    mmeNoError = 0,
    mmeError = 1,         // unspecified device failure
    mmeBadDeviceId = 2,   // no such device
    mmeNotEnabled = 3,    // driver failed to enable
    mmeAllocated = 4,     // device already in use
    mmeInvalidHandle = 5, // device not open
    mmeNoDriver = 6,      // no device layer available
    mmeNoMemory = 7,      // out of memory
    mmeNotSupported = 8,  // operation not supported by the device
    mmeInvalidFlag = 10,
    mmeInvalidParameter = 11,
    mmeHandleBusy = 12, // device busy in another call
    mmeBadFormat = 32,  // the device refuses the sample format
    mmeStillPlaying = 33,
    mmeUnprepared = 34,
    mmeUnderrun = 35,     // the device ran out of audio (or capture overflowed) and could not recover
    mmeSuspended = 36,    // the device was suspended by the system and could not resume
    mmioCannotOpen = 257, // file could not be opened
    mmioOutOfMemory = 258,
    mmioCannotRead = 259, // a read failed or the file ended early
    mmioCannotWrite = 260,
    mmioCannotSeek = 261,
    mmioCannotExpand = 262,
    mmioChunkNotFound = 265, // the chunk looked for is not in the file
    mmioBadChunk = 266,      // a chunk's size runs past its parent or the file
    acmNotPossible = 512,    // no format of that kind can be made
};

// The fixed description of a code, empty for a code that has none.
QString MultimediaErrorText(int32_t lCode);

// The code for a negative errno-style result of a device library (for
// example -EBUSY); 0 stays 0 and positive values are taken as codes already.
int32_t MultimediaErrorFromErrno(int lErrno);

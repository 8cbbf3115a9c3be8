/*
 * Gives the fixed English text of each result code and turns a device library's negative errno
 * results into these codes.
 */
#include "audio/base/MultimediaError.h"

#include <cerrno>

// Codes without an entry, such as 9 or 13, give an empty text, which callers can test for.
QString MultimediaErrorText(int32_t lCode)
{
    switch (lCode) {
    case mmeNoError: return QStringLiteral("The operation completed successfully.");
    case mmeError: return QStringLiteral("An unspecified error occurred in the audio device.");
    case mmeBadDeviceId: return QStringLiteral("The audio device does not exist.");
    case mmeNotEnabled: return QStringLiteral("The audio device could not be enabled.");
    case mmeAllocated: return QStringLiteral("The audio device is already in use by another program.");
    case mmeInvalidHandle: return QStringLiteral("The audio device is not open.");
    case mmeNoDriver: return QStringLiteral("No audio device driver is available.");
    case mmeNoMemory: return QStringLiteral("There is not enough memory for the audio device.");
    case mmeNotSupported: return QStringLiteral("The audio device does not support this operation.");
    case mmeInvalidFlag: return QStringLiteral("An invalid flag was passed to the audio device.");
    case mmeInvalidParameter: return QStringLiteral("An invalid parameter was passed to the audio device.");
    case mmeHandleBusy: return QStringLiteral("The audio device is busy.");
    case mmeBadFormat: return QStringLiteral("The audio device does not support the requested sample format.");
    case mmeStillPlaying: return QStringLiteral("The audio device is still playing.");
    case mmeUnprepared: return QStringLiteral("The audio buffer was not prepared.");
    case mmeUnderrun: return QStringLiteral("The audio device ran out of audio and could not be restarted.");
    case mmeSuspended: return QStringLiteral("The audio device was suspended and could not be resumed.");
    case mmioCannotOpen: return QStringLiteral("The file could not be opened.");
    case mmioOutOfMemory: return QStringLiteral("There is not enough memory to read the file.");
    case mmioCannotRead: return QStringLiteral("The file could not be read, or it ended early.");
    case mmioCannotWrite: return QStringLiteral("The file could not be written.");
    case mmioCannotSeek: return QStringLiteral("A position in the file could not be reached.");
    case mmioCannotExpand: return QStringLiteral("The file could not be extended.");
    case mmioChunkNotFound: return QStringLiteral("The file does not hold the expected part (chunk).");
    case mmioBadChunk: return QStringLiteral("A part (chunk) of the file has an impossible size.");
    case acmNotPossible: return QStringLiteral("The requested audio format cannot be made.");
    default: return QString();
    }
}

int32_t MultimediaErrorFromErrno(int lErrno)
{
    // Zero and positive values pass through unchanged, so a code that was already converted can be
    // passed again; 32 stays 32.
    if (lErrno >= 0)
        return lErrno;
    // The sign is dropped first, so -EBUSY becomes EBUSY and then mmeAllocated, 4.
    switch (-lErrno) {
    // A busy device and a retry-later result both mean another user holds the device.
    case EBUSY:
    case EAGAIN: return mmeAllocated;
    case ENOENT:
    case ENODEV:
    case ENXIO: return mmeBadDeviceId;
    // Every invalid-argument result counts as a refused sample format, since opening a device with
    // a format is where it comes back.
    case EINVAL: return mmeBadFormat;
    case ENOMEM: return mmeNoMemory;
    case EBADFD: return mmeInvalidHandle;
    case ENOSYS:
    case ENOTSUP: return mmeNotSupported;
    // A broken pipe gives underrun, 35, and a suspended stream gives suspended, 36; both are
    // results after recovery failed.
    case EPIPE: return mmeUnderrun;
    case ESTRPIPE: return mmeSuspended;
    // Missing permission counts as a device that could not be enabled.
    case EACCES:
    case EPERM: return mmeNotEnabled;
    // Any other negative value becomes the unspecified code, 1.
    default: return mmeError;
    }
}

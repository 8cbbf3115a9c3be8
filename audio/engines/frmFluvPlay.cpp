/*
 * Routes play-mailbox notices to the engine: the output device's buffer-done notice is posted once
 * more as fnPlayBuffer, keeping wParam and lParam as the device sent them, so the engine gets them
 * from the event loop; ClearHandler detaches the engine and tells whether one was attached.
 */
#include "audio/engines/frmFluvPlay.h"

#include "audio/engines/iFluvPlayFrmCallback.h"

frmFluvPlay::frmFluvPlay(QObject* pParent) : cFluvMailbox(QStringLiteral("FVP3"), pParent) { }

int32_t frmFluvPlay::fnWindowProc(int32_t lMessage, intptr_t wParam, intptr_t lParam)
{
    switch (lMessage) {
    case fnDeviceBufferDone: Post(fnPlayBuffer, wParam, lParam); break;
    case fnPlayBuffer:
        if (clsFVPlay)
            clsFVPlay->BufferFinished(wParam, lParam);
        break;
    case fnLevel:
        if (clsFVPlay)
            clsFVPlay->LevelUpdate();
        break;
    case fnEndOfFile:
        if (clsFVPlay)
            clsFVPlay->EndOfFile();
        break;
    default: break;
    }
    return 0;
}

bool frmFluvPlay::ClearHandler()
{
    const bool wasSet = clsFVPlay != nullptr;
    clsFVPlay = nullptr;
    return wasSet;
}

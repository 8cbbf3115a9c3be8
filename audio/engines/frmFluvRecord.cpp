/*
 * Routes record-mailbox notices to the engine: the input device's filled notice is posted again as
 * fnRecordBuffer with the same wParam (opening) and lParam (buffer number), and ClearHandler
 * detaches the engine and tells whether one was attached.
 */
#include "audio/engines/frmFluvRecord.h"

#include "audio/engines/iFluvRecordFrmHandler.h"

frmFluvRecord::frmFluvRecord(QObject* pParent) : cFluvMailbox(QStringLiteral("FVR3"), pParent) { }

int32_t frmFluvRecord::fnWindowProc(int32_t lMessage, intptr_t wParam, intptr_t lParam)
{
    switch (lMessage) {
    case fnDeviceBufferFilled: Post(fnRecordBuffer, wParam, lParam); break;
    case fnRecordBuffer:
        if (clsFvRecord)
            clsFvRecord->BufferFilled(wParam, lParam);
        break;
    case fnLevel:
        if (clsFvRecord)
            clsFvRecord->LevelReport();
        break;
    default: break;
    }
    return 0;
}

bool frmFluvRecord::ClearHandler()
{
    const bool wasSet = clsFvRecord != nullptr;
    clsFvRecord = nullptr;
    return wasSet;
}

// The mailbox of a record engine: filled-buffer and level notices reach the
// engine from the event loop.
#pragma once

#include "audio/engines/cFluvMailbox.h"
#include "audio/engines/frmFluvPlay.h"

class iFluvRecordFrmHandler;

class frmFluvRecord : public cFluvMailbox
{
    Q_OBJECT
public:
    explicit frmFluvRecord(QObject* pParent = nullptr);

    // The engine to call (not owned); nullptr drops the engine's notices.
    iFluvRecordFrmHandler* clsFvRecord = nullptr;

    // fnDeviceBufferFilled is posted again as fnRecordBuffer; fnRecordBuffer
    // and fnLevel call the engine when one is set; others are ignored.
    int32_t fnWindowProc(int32_t lMessage, intptr_t wParam, intptr_t lParam) override;

protected:
    bool ClearHandler() override;
};

// The mailbox of a play engine. The engine (or its device readiness handler)
// posts device notices here; they reach the engine's iFluvPlayFrmCallback
// members from the event loop.
#pragma once

#include "audio/engines/cFluvMailbox.h"

class iFluvPlayFrmCallback;

// Notice numbers of the play and record mailboxes.
enum enFluvNotice : int32_t
{
    fnDeviceBufferDone = 957,   // the output device finished a buffer: re-posted as fnPlayBuffer
    fnDeviceBufferFilled = 960, // the input device filled a buffer: re-posted as fnRecordBuffer
    fnRecordBuffer = 1125,
    fnPlayBuffer = 1126,
    fnLevel = 1128,
    fnEndOfFile = 1135,
};

class frmFluvPlay : public cFluvMailbox
{
    Q_OBJECT
public:
    explicit frmFluvPlay(QObject* pParent = nullptr);

    // The engine to call (not owned); nullptr drops the engine's notices.
    iFluvPlayFrmCallback* clsFVPlay = nullptr;

    // fnDeviceBufferDone is posted again as fnPlayBuffer; fnPlayBuffer,
    // fnLevel and fnEndOfFile call the engine when one is set; others are
    // ignored.
    int32_t fnWindowProc(int32_t lMessage, intptr_t wParam, intptr_t lParam) override;

protected:
    bool ClearHandler() override;
};

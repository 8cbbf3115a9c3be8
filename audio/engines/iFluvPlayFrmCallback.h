// What a play engine's mailbox (frmFluvPlay) calls on its engine when a
// device notice arrives from the event loop. Every member does nothing here.
#pragma once

#include "audio/base/FluvaneExport.h"
#include <cstdint>

class QDFLUVANE_EXPORT iFluvPlayFrmCallback
{
public:
    virtual ~iFluvPlayFrmCallback();
    // A buffer-done notice: wParam names the device opening that played the
    // buffer and lParam the engine buffer, as the engine posted them.
    virtual void BufferFinished(intptr_t wParam, intptr_t lParam) { }
    // The end-of-file notice of an engine that plays files itself.
    virtual void EndOfFile() { }
    // The level notice: the engine reports its current levels to its owner.
    virtual void LevelUpdate() { }
};

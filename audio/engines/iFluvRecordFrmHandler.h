// What the record engine's mailbox (frmFluvRecord) calls on its engine.
#pragma once

#include <cstdint>

class iFluvRecordFrmHandler
{
public:
    virtual ~iFluvRecordFrmHandler() = default;
    // A filled-buffer notice: wParam names the device opening, lParam the buffer.
    virtual void BufferFilled(intptr_t wParam, intptr_t lParam) = 0;
    // The level notice: the engine reports its current levels to its owner.
    virtual void LevelReport() = 0;
};

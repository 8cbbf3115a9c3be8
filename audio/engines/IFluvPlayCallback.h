// What a play engine calls on its owner. Every member does nothing here; an
// owner derives and overrides what it needs. Engines call these on the
// owner's thread: BufferAvailable and LevelUpdate always later, from the event
// loop (never from inside AddArray, Clearbuffers, FlushPlayback or
// InitialiseFluvane for a queued buffer), one buffer per call, in the order
// the buffers were queued; Initialised, Terminated, Playing and Paused from
// inside the member that caused them. A callback may call back into the engine.
#pragma once

#include "audio/base/FluvaneExport.h"
#include <QString>
#include <cstdint>

class QDFLUVANE_EXPORT IFluvPlayCallback
{
public:
    virtual ~IFluvPlayCallback();
    // An engine buffer finished playing (or was dropped by a clear or flush)
    // and is free again; lUserData is the value that came with its array.
    // -1 is also sent by the PCM engine for a free buffer without a tag of its
    // own (once after a successful InitialiseFluvane, and for the silence
    // buffer of FlushPlayback).
    virtual void BufferAvailable(int32_t lUserData) { }
    virtual void Terminated() { }
    virtual void Initialised() { }
    virtual void Playing() { }
    virtual void Paused() { }
    // The measured levels changed; both are the engine's current levels.
    virtual void LevelUpdate(int16_t& iLeftLevel, int16_t& iRightLevel) { }
    // A device operation failed: the device's code (0 when the device did not
    // open) and a fixed text of the engine.
    virtual void PlayerError(int32_t lErrorCode, const QString& strDescription) { }
};

// What the record engine calls on its owner. Every member does nothing here;
// an owner derives and overrides what it needs. Calls come on the owner's
// thread.
#pragma once

#include "audio/base/FluvaneExport.h"
#include <QString>
#include <cstdint>
#include <vector>

class QDFLUVANE_EXPORT IFluvRecordCallback
{
public:
    virtual ~IFluvRecordCallback();
    // Captured audio: the engine's cache of recorded buffers as one array of
    // signed 16-bit samples, interleaved by channel (left first).
    virtual void AudioArrayReceived(std::vector<int16_t>& aryInteger) { }
    virtual void Terminated() { }
    virtual void Initialised() { }
    virtual void LevelUpdate(int16_t& iLeftLevel, int16_t& iRightLevel) { }
    // A device operation failed, or a buffer came back out of order.
    virtual void RecorderError(int32_t lErrorCode, const QString& strDescription) { }
};

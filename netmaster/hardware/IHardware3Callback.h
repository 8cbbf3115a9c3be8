#pragma once
// What the hardware services call on the owner of the hardware (the main
// window). Every member has an empty body; the owner overrides what it needs.
// All calls come on the user-interface thread, synchronously from inside
// SetHardware or the poll; a member may itself set lines (nested calls).
// Card numbers are 1 to 3, line numbers 1 to 100.

#include <cstdint>

class IHardware3Callback
{
public:
    virtual ~IHardware3Callback() = default;

    // After an input line changed state (from the poll) and after every set of
    // a line (after PostSetHardware), whatever the value changed.
    virtual void ProcessHardware(int16_t CardNumber, int16_t LineNumber) { }

    // Before a line is set. Setting Cancel stops the set; a changed NewValue
    // (enHardwareLineValue) is the value then set. Cancel is false on entry.
    virtual void PreSetHardware(int16_t CardNumber, int16_t LineNumber, int32_t& NewValue, bool& Cancel) { }

    // After the line record was changed, with the value set.
    virtual void PostSetHardware(int16_t CardNumber, int16_t LineNumber, int32_t LineValue) { }
};

// The callback the hardware services call; null until start-up sets it to the
// main window. Not owned. Every call is skipped while it is null.
extern IHardware3Callback* gHWCallback;

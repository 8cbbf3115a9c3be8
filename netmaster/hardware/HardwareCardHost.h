#pragma once
// What a card's device step needs of the hardware manager that runs it.

#include <cstdint>

class HardwareCardHost
{
public:
    virtual ~HardwareCardHost() = default;
    // The poll and the serial replies are processed only while this is true.
    virtual bool CheckingEnabled() const = 0;
    // Failures are reported without boxes.
    virtual bool Silent() const = 0;
    // The bit to write for an output line: its output level (off, flashing,
    // on, or a pulse, which ends here once its time has passed) exclusive-or
    // its ActiveLow.
    virtual bool OutputBit(int Card, int Line) = 0;
    // Line states changed outside the poll (a serial reply was taken).
    virtual void LinesChanged() = 0;
};

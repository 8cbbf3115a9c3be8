#pragma once
// The hardware manager window as start-up and shut-down drive it: loading
// it opens the cards of the hardware table and starts the poll when a card
// is in use; unloading it closes the ports and devices; the hardware
// settings dialog reloads it after it changed the table. The program adapts
// the hardware manager window to this; tests record.

class IHardwareManager
{
public:
    virtual ~IHardwareManager() = default;
    virtual void Load() = 0;
    virtual void Unload() = 0;
    // While checking is off the poll reads no input and drives no output (the
    // timer keeps running). The hardware settings dialog switches it off
    // before it replaces the hardware table.
    virtual void SetCheckingEnabled(bool bEnabled) = 0;
    // Takes the hardware table afresh: resets the line states, reopens the
    // ports and devices, starts the poll when a card needs it and switches
    // checking on.
    virtual void Reload() = 0;
};

#pragma once
// The hardware manager window as start-up and shut-down drive it: loading
// it opens the cards of the hardware table and starts the poll when a card
// is in use; unloading it closes the ports and devices. The program adapts
// the hardware manager window to this; tests record.

class IHardwareManager
{
public:
    virtual ~IHardwareManager() = default;
    virtual void Load() = 0;
    virtual void Unload() = 0;
};

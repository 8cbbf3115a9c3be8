#pragma once

#include <functional>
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
    // After the hardware settings changed: checking goes off, ReplaceSettings
    // replaces the card table (writing and reading the profile back), and the
    // manager reloads; lines whose set-up did not change keep their state and
    // the heartbeat lines flash again.
    virtual void Reload(const std::function<void()>& ReplaceSettings) { }
};

#pragma once
// What the command interpreter asks of the network master window beyond
// sending: reopening the links after a master change, showing a detected
// network loop, and refreshing the main window's master panel.
//
// The window implements this; tests record the calls. User-interface thread
// only; each member runs to its end before it returns.

class INetworkMasterWindow
{
public:
    virtual ~INetworkMasterWindow() = default;

    // Closes and reopens every network link and clears the loop state
    // (NetworkMasterState::LoopDetected, the loop panel). True in every case;
    // a link that fails to open is reported by the window itself.
    virtual bool InitialiseNetworkSockets() = 0;

    // A network loop was found: the loop panel ("Network Disabled - Loop
    // Detected!") is shown and focused, and the window is shown at its normal
    // size in front. Failures of these steps are ignored.
    virtual void ShowLoopDetected() = 0;

    // The counts behind this network master changed: the main window's master
    // panel is refreshed.
    virtual void UpdateNetMasterCaption() = 0;
};

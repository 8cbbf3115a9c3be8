#pragma once
// What the main window reaches of the running program. The program builds
// these objects and takes them down; the window only shows and drives them.
// Each may be null: before start-up has built it and after shut-down.

class IHardwareManager;
class INetworkWindow;
class cSettings;
class cSplits;

class IMainWindowProgram
{
public:
    virtual ~IMainWindowProgram() = default;

    virtual cSplits* Splits() const = 0;
    virtual cSettings* Settings() const = 0;
    virtual INetworkWindow* NetworkWindow() const = 0;
    virtual IHardwareManager* HardwareManager() const = 0;

    // Applies the profile's settings to the running program (start-up, and
    // the settings dialog's OK).
    virtual void ApplySettings() = 0;
    // Takes the program's objects down, in the reverse of start-up. The
    // window calls it once, from its unload, after saving its placement.
    virtual void ShutDown() = 0;
};

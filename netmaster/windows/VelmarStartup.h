#pragma once
// The start-up and shut-down procedures of the network master and the
// process-wide values they set: the profile, its folder and the playout
// interface opened for it. The outside components start-up creates (profile
// library, playout interface) and what it asks of the system (command line,
// screen width) come from StartupComponents, which tests replace.
// User-interface thread only.

#include "netmaster/windows/IPlayoutGeneral.h"
#include "netmaster/windows/IProfileLibrary.h"

#include <QString>
#include <functional>
#include <optional>
#include <memory>

class QLabel;

// The chosen profile's name; never empty after a successful start.
extern QString gProfileName;
// The profile folder (no final "/").
extern QString gProfileFolder;
// The playout interface opened for the profile and its audio side; null
// before start-up and after shut-down. Owned by the start-up module.
extern IPlayoutGeneral* gPlayoutGeneral;
extern IPlayoutAudio* gPlayoutAudio;

// Folder 4 of the playout interface opened at start-up, read at each call;
// std::nullopt while there is none. The communication log is written there.
std::optional<QString> StartupPlayoutFolder4();

struct StartupComponents
{
    std::function<std::unique_ptr<IProfileLibrary>()> MakeProfileLibrary;
    std::function<std::unique_ptr<IPlayoutGeneral>()> MakePlayoutGeneral;
    // Width of the screen the main window opens on, in pixels.
    std::function<int()> ScreenWidth;
    // The command line as typed (arguments without the program).
    std::function<QString()> CommandLine;
};
// The components in use: the project's own ones until others are set.
StartupComponents& CurrentStartupComponents();
void SetStartupComponents(StartupComponents Components);
// The project's own components.
StartupComponents DefaultStartupComponents();

// Start-up options, profile, profile folder, playout interface and
// communication-log folder. True when a profile was chosen and the playout
// interface opened for it. pCaption (may be null) shows each step. bOpen is
// handed to the playout interface's profile opening. strRegistryKey keeps
// "LastProfile". A non-empty strProfile forces that profile.
bool InitialiseVelmarNetwork(QLabel* pCaption, bool bOpen, const QString& strRegistryKey, const QString& strProfile);

// Releases the audio side, then closes and releases the playout interface.
void TerminateVelmarNetworkMaster();

#pragma once
// The rules of start-up that need neither windows nor sockets: the start-up
// options text and its switches, which profile wins, the screen check, the
// folders start-up makes and the first requested break range.

#include "common/helpers/SerialDate.h"

#include <QString>
#include <utility>

namespace StartupRules {
// Product registry key (user hive): the last profile and the saved window placement.
inline const QString ProductKey = QStringLiteral("Software\\Quendra\\Velmar Network v3");
// Key the profile chooser is given.
inline const QString ProfilesKey = QStringLiteral("Software\\Quendra\\Auralith\\Profiles");
inline const QString LastProfileValue = QStringLiteral("LastProfile");
inline const QString DefaultProfile = QStringLiteral("Profile1");
// Narrowest screen the network master runs on, in pixels. 999 fails, 1000 passes.
constexpr int MinimumScreenWidth = 1000;
// Smallest size of the main window, in pixels.
constexpr int MinimumWindowWidth = 1000;
constexpr int MinimumWindowHeight = 650;

// " " followed by the whole command line in capitals; switches are looked up
// in this text, so they match in any case.
QString StartupOptions(const QString& strCommandLine);
// True when the options hold the switch as a whole switch ("/diag" is not
// found in "/diagnostics"), compared without regard to case.
bool HasStartupSwitch(const QString& strOptions, const QString& strSwitch);

// Where the profile name came from. None: neither the command line nor the
// caller forces one, so the profile chooser must be asked.
enum class ProfileSource
{
    None,
    CommandLine, // "/Profile=<name>"
    Argument,    // the caller's profile argument
    Chooser,     // the profile library's chooser
};
struct ProfileChoice
{
    QString Name;
    ProfileSource Source = ProfileSource::None;
};
// The first rule that gives a name wins: the command line's "/Profile=<name>"
// (as typed, any case of the switch), then the profile argument.
ProfileChoice ForcedProfile(const QString& strCommandLine, const QString& strProfileArgument);

// The screen check of both start-up steps.
inline bool ScreenWideEnough(int lWidthPixels)
{
    return lWidthPixels >= MinimumScreenWidth;
}
// Texts of the two screen checks: the main window's warning, and the start-up
// procedure's error box.
QString ScreenWarningText();
QString ScreenErrorText();

// The profile folder: common application data & "/Quendra/Velmar Network
// v3/Tools/Master/Profiles/" & name (no final "/").
QString ProfileFolderFor(const QString& strProfileName);
// The communication-log folder below the playout interface's folder 4.
QString CommLogFolderFor(const QString& strPlayoutFolder4);

// The break range asked of every split at start-up: from 15 minutes before
// the start of the current minute to 7199 seconds after the start of the
// current hour. At 10:37:25 that is 10:22:00 to 11:59:59; days carry both ways.
std::pair<SerialDate, SerialDate> InitialBreakRange(const SerialDate& sdNow);
} // namespace StartupRules

#pragma once
// The profile's general settings: this network master's identity in the
// network (GUID) and the priority split's address, kept in "Settings.ini" of
// <common data>/Quendra/Velmar Network v3/Tools/Master/Profiles/<profile>/;
// and, for the run only, the names of the 400 cart groups and 20 cart-group
// ranges that the splits report. Owns the network-control settings.
// User-interface thread only.

#include "netmaster/network/settings/cNetworkControl.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

// Holder of one cart group's name as the splits report it.
class cCartGroup
{
public:
    QString GroupName;
};

constexpr int kCartGroups = 400;
constexpr int kCartGroupRanges = 20;

class cSettings
{
public:
    cSettings();
    ~cSettings();
    cSettings(const cSettings&) = delete;
    cSettings& operator=(const cSettings&) = delete;

    QString IniFile;             // general Settings.ini, set by every read and write
    QString GUID;                // made once per profile; "{XXXXXXXX-...}"
    bool ShowCartGroups = false; // shown by the settings dialog only
    // Created with cSettings; the network master window keeps a second reference.
    std::shared_ptr<cNetworkControl> NetworkControl;

    // Reads both Settings.ini files; a missing GUID is made and written at
    // once. Every cart-group name becomes empty. False for an empty name.
    bool ReadSettings(const QString& Profilename);
    // Writes both files; an empty name means the profile of the last read.
    bool WriteSettings(const QString& Profilename);
    // Shows the settings dialog; on OK writes the settings, reads the chosen
    // serial profile again and raises the network control's
    // ConfigurationChanged (the links reopen). False when cancelled or no
    // dialog exists.
    bool DisplaySettings();

    // The dialog DisplaySettings shows: edits the settings in place and
    // returns false when the user cancelled.
    using SettingsDialog = std::function<bool(cSettings&)>;
    static void SetSettingsDialog(SettingsDialog dialog);

    // Range names 1 to 20 ("" outside; a set outside is ignored).
    QString CartGroupRangeName(int index) const;
    void SetCartGroupRangeName(int index, const QString& strNewvalue);
    // Holder of group 1 to 400; null outside that range and before the first read.
    cCartGroup* CartGroup(int GroupNo) const;

    // Address of the priority split, compared exactly; empty: wait for all splits.
    QString PrioritySplitIPAddress() const { return m_PrioritySplitIPAddress; }
    void SetPrioritySplitIPAddress(const QString& strPrioritySplitIPAddress)
    {
        m_PrioritySplitIPAddress = strPrioritySplitIPAddress;
    }

    QString ProfileName() const { return m_ProfileName; }
    // Full path of the general Settings.ini of a profile (empty for a name that
    // cannot be a folder name); its folder is the profile folder.
    static QString SettingsFilePath(const QString& Profilename);

private:
    QString m_ProfileName;
    QString m_PrioritySplitIPAddress;
    std::array<QString, kCartGroupRanges + 1> m_RangeNames;            // [1..20]
    std::array<std::unique_ptr<cCartGroup>, kCartGroups + 1> m_Groups; // [1..400]
};

/*
 * Reads and writes the general Settings.ini of a profile, hands the network-control file to the
 * cNetworkControl it owns, and runs the dialog registered through SetSettingsDialog. ReadSettings
 * fixes the profile name that WriteSettings and DisplaySettings fall back on. It also creates the
 * cart-group records, so CartGroup gives null until it has run. DisplaySettings chains the dialog,
 * the write, a fresh read of the serial profile and ConfigurationChanged.
 */
#include "netmaster/network/settings/cSettings.h"

#include "common/DebugLog.h"
#include "common/helpers/IniFile.h"
#include "common/helpers/NameCheck.h"
#include "common/helpers/QuendraPaths.h"
#include "common/WriteIniValue.h"
#include "common/helpers/cqdFileFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

namespace {
cSettings::SettingsDialog& Dialog()
{
    // A function-local static: one dialog shared by every cSettings, empty until SetSettingsDialog
    // gives it a callable.
    static cSettings::SettingsDialog dialog;
    return dialog;
}
} // namespace

cSettings::cSettings() : NetworkControl(std::make_shared<cNetworkControl>())
{
    // What the dialog shows when no profile could be read.
    NetworkControl->AllowSlaveConnections = true;
    NetworkControl->AllowTCPControl = true;
}

cSettings::~cSettings() = default;

QString cSettings::SettingsFilePath(const QString& Profilename)
{
    QString reason;
    // A refused name is logged and gives an empty path, which both ReadSettings and WriteSettings
    // treat as failure.
    if (!IsSafeName(Profilename, &reason)) {
        WriteDebug(QStringLiteral("cSettings: refused profile name \"%1\": %2").arg(Profilename, reason));
        return QString();
    }
    return QuendraPaths::CommonAppData() + QStringLiteral("/Quendra/Velmar Network v3/Tools/Master/Profiles/") +
        Profilename + QStringLiteral("/Settings.ini");
}

bool cSettings::ReadSettings(const QString& Profilename)
{
    if (Profilename.isEmpty())
        return false;
    const QString path = SettingsFilePath(Profilename);
    if (path.isEmpty())
        return false;
    // The name and path are stored only after the path check, so a refused name keeps the previous
    // profile.
    m_ProfileName = Profilename;
    IniFile = path;
    // A folder that cannot be made is only logged here; reading continues.
    if (!qdFileFunctions.CreateFolder(qdFileFunctions.GetFolder(IniFile)))
        WriteDebug(QStringLiteral("cSettings.ReadSettings: cannot create the folder of ") + IniFile);

    GUID = ::IniFile::ReadString(IniFile, QStringLiteral("General"), QStringLiteral("GUID"), QString());
    // The GUID is written back at once so the next read finds the same one; if that write fails,
    // the GUID lives only in memory and a new one is made on the next read.
    if (GUID.isEmpty()) {
        GUID = qdGeneralFunctions.NewGUID(true);
        if (!::IniFile::WriteString(IniFile, QStringLiteral("General"), QStringLiteral("GUID"), GUID))
            WriteDebug(QStringLiteral("cSettings.ReadSettings: the new GUID could not be stored in ") + IniFile);
    }

    // Every read replaces all 400 records, so names reported earlier become empty; element 0 is
    // never filled.
    for (int i = 1; i <= kCartGroups; ++i)
        m_Groups[i] = std::make_unique<cCartGroup>();

    m_PrioritySplitIPAddress =
        ::IniFile::ReadString(IniFile, QStringLiteral("Network"), QStringLiteral("PrioritySplitIPAddress"), QString());
    // The result is the network control's alone; a failed GUID write does not change it.
    return NetworkControl->ReadSettings(Profilename);
}

bool cSettings::WriteSettings(const QString& Profilename)
{
    const QString name = Profilename.isEmpty() ? m_ProfileName : Profilename;
    if (name.isEmpty())
        return false;
    const QString path = SettingsFilePath(name);
    if (path.isEmpty())
        return false;
    IniFile = path;
    // Unlike the read, a folder that cannot be made stops the write before any key is stored.
    if (!qdFileFunctions.CreateFolder(qdFileFunctions.GetFolder(IniFile)))
        return false;
    bool written = WriteIniValue(QStringLiteral("Network"), QStringLiteral("PrioritySplitIPAddress"),
                                 m_PrioritySplitIPAddress, IniFile, QString()) != 0;
    if (!written)
        WriteDebug(QStringLiteral("cSettings.WriteSettings: PrioritySplitIPAddress not stored in ") + IniFile);
    // The network-control file is written first and even when the priority address was not stored.
    return NetworkControl->WriteSettings(name) && written;
}

void cSettings::SetSettingsDialog(SettingsDialog dialog)
{
    Dialog() = std::move(dialog);
}

bool cSettings::DisplaySettings()
{
    if (!Dialog()) {
        WriteDebug(QStringLiteral("cSettings.DisplaySettings: no settings dialog"));
        return false;
    }
    if (!Dialog()(*this))
        return false;
    // Before any read m_ProfileName is empty, so this gives false, yet the serial profile read and
    // the signal below still happen.
    const bool result = WriteSettings(m_ProfileName);
    const QString name = NetworkControl->SerialProfileName;
    const QString folder = NetworkControl->SerialProfileFolder();
    // The name is joined to a folder path, so it must pass the same name check as a profile name;
    // an empty folder (no read yet) skips the read.
    if (!name.isEmpty() && !folder.isEmpty() && IsSafeName(name))
        NetworkControl->ReadSerialProfile(folder + QLatin1Char('/') + name);
    // The links follow the new settings at once, as after a preset change.
    emit NetworkControl->ConfigurationChanged();
    return result;
}

QString cSettings::CartGroupRangeName(int index) const
{
    return (index >= 1 && index <= kCartGroupRanges) ? m_RangeNames[index] : QString();
}

void cSettings::SetCartGroupRangeName(int index, const QString& strNewvalue)
{
    if (index >= 1 && index <= kCartGroupRanges)
        m_RangeNames[index] = strNewvalue;
}

cCartGroup* cSettings::CartGroup(int GroupNo) const
{
    // Null also for a number in range before the first ReadSettings, because the pointer is still
    // empty.
    return (GroupNo >= 1 && GroupNo <= kCartGroups) ? m_Groups[GroupNo].get() : nullptr;
}

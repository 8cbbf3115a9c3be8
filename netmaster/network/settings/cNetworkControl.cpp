/*
 * Loads and stores a network profile's Settings.ini, reads the serial profile file it names, and
 * applies master presets chosen by name or by hardware BCD lines. ReadSettings sets m_ProfileName
 * and m_IniFile; WriteSettings called with an empty name reuses that profile. ReadSettings also
 * copies shipped serial profiles into the profile folder before reading the named one. Presets and
 * ignore sections are indexed from 1. Applying a preset writes the settings back and emits
 * ConfigurationChanged.
 */
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/hardware/HWCards.h"
#include "netmaster/network/settings/SerialProfiles.h"
#include "netmaster/network/settings/cSerialProfile.h"
#include "netmaster/network/onair/cTextField.h"
#include "netmaster/network/onair/cZorbaneFileSource.h"

#include "common/DebugLog.h"
#include "common/helpers/IniFile.h"
#include "common/helpers/NameCheck.h"
#include "common/helpers/QuendraPaths.h"
#include "common/WriteIniValue.h"
#include "common/helpers/cqdFileFunctions.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Section names shared by ReadSettings and WriteSettings, so each key is read from the section it
// was written to.
const QString kNetwork = QStringLiteral("Network");
const QString kZorbane = QStringLiteral("Zorbane");
const QString kSerial = QStringLiteral("Serial");
constexpr int kMaxIgnoreSections = 1000;

QString FlagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Writes every key of one settings file, remembering whether all got there.
class SettingsWriter
{
public:
    explicit SettingsWriter(QString file) : m_File(std::move(file)) { }

    void Text(const QString& section, const QString& key, const QString& value)
    {
        // A failed write does not stop later writes; it only clears m_AllWritten, so WriteSettings
        // still attempts every key.
        if (!::IniFile::WriteString(m_File, section, key, value))
            Failed(section, key);
    }
    void Number(const QString& section, const QString& key, int32_t value)
    {
        Text(section, key, QString::number(value));
    }
    void Flag(const QString& section, const QString& key, bool value) { Text(section, key, FlagText(value)); }
    // Removed when the value equals its default.
    void Value(const QString& section, const QString& key, const QString& value, const QString& defaultValue)
    {
        // A return of 0 from WriteIniValue counts as failure; any other value counts as stored.
        if (WriteIniValue(section, key, value, m_File, defaultValue) == 0)
            Failed(section, key);
    }
    bool AllWritten() const { return m_AllWritten; }

private:
    void Failed(const QString& section, const QString& key)
    {
        // Only the first failed key is logged, so a file that refuses every write gives one debug
        // line, not one per key.
        if (m_AllWritten)
            WriteDebug(
                QStringLiteral("cNetworkControl.WriteSettings: [%1] %2 not stored in %3").arg(section, key, m_File));
        m_AllWritten = false;
    }

    QString m_File;
    bool m_AllWritten = true;
};

} // namespace

cNetworkControl::cNetworkControl(QObject* parent)
    : QObject(parent), ZorbaneFileSource(std::make_unique<cZorbaneFileSource>())
{
    // With only the unused slot, SerialProcessString's loop from 1 does nothing until a serial
    // profile has been read.
    m_IgnoreSections.resize(1); // index 0 is never used
}

cNetworkControl::~cNetworkControl() = default;

QString cNetworkControl::SettingsFilePath(const QString& Profilename)
{
    // An empty folder means the name was refused, and the empty path makes ReadSettings and
    // WriteSettings return false.
    const QString folder = SerialProfileFolderOf(Profilename);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Settings.ini");
}

QString cNetworkControl::SerialProfileFolderOf(const QString& Profilename)
{
    QString reason;
    // The name becomes part of a path under the common application data folder, so a name that
    // IsSafeName refuses is logged and yields an empty string.
    if (!IsSafeName(Profilename, &reason)) {
        WriteDebug(QStringLiteral("cNetworkControl: refused profile name \"%1\": %2").arg(Profilename, reason));
        return QString();
    }
    return QuendraPaths::CommonAppData() + QStringLiteral("/Quendra/Velmar Network v3/Profiles/") + Profilename;
}

QString cNetworkControl::SerialProfileFolder() const
{
    return m_ProfileName.isEmpty() ? QString() : SerialProfileFolderOf(m_ProfileName);
}

bool cNetworkControl::ReadSettings(const QString& Profilename)
{
    if (Profilename.isEmpty())
        return false;
    const QString path = SettingsFilePath(Profilename);
    if (path.isEmpty())
        return false;
    // Name and file are kept only after the path is accepted. A folder that cannot be created is
    // only logged; reading goes on, and missing keys take the defaults below.
    m_ProfileName = Profilename;
    m_IniFile = path;
    const QString folder = SerialProfileFolderOf(Profilename);
    if (!qdFileFunctions.CreateFolder(folder))
        WriteDebug(QStringLiteral("cNetworkControl.ReadSettings: cannot create ") + folder);

    const QString& f = m_IniFile;
    auto text = [&f](const QString& section, const QString& key, const QString& def) {
        return ::IniFile::ReadString(f, section, key, def);
    };
    auto number = [&f](const QString& section, const QString& key, int32_t def) {
        return ReadIniInteger(f, section, key, def);
    };

    // Flags are read as numbers, so any non-zero value is true; WriteSettings writes them back as
    // "1" or "0".
    AllowSlaveConnections = number(kNetwork, QStringLiteral("AllowSlaveConnections"), 0) != 0;
    SlaveConnectionPort = number(kNetwork, QStringLiteral("SlaveConnectionPort"), 6931);
    AllowTCPControl = number(kNetwork, QStringLiteral("AllowTCPControl"), 0) != 0;
    RespondLogPlayCommands = number(kNetwork, QStringLiteral("RespondLogPlayCommands"), 1) != 0;
    RespondLogOtherCommands = number(kNetwork, QStringLiteral("RespondLogOtherCommands"), 1) != 0;
    SendPlayFromHardware = number(kNetwork, QStringLiteral("SendPlayFromHardware"), 0) != 0;
    // Each preset from 1 to kMasterPresets has its own key with the index appended, for example
    // MasterHWBCDMode3.
    for (int i = 1; i <= kMasterPresets; ++i)
        m_Presets[i].Address = text(kNetwork, QStringLiteral("MasterHWBCDAddress%1").arg(i), QString());
    for (int i = 1; i <= kMasterPresets; ++i)
        m_Presets[i].Mode = number(kNetwork, QStringLiteral("MasterHWBCDMode%1").arg(i), 0);
    for (int i = 1; i <= kMasterPresets; ++i)
        m_Presets[i].ZorbaneSource = text(kNetwork, QStringLiteral("MasterHWBCDZorbaneSource%1").arg(i), QString());
    MasterAddress = text(kNetwork, QStringLiteral("MasterAddress"), QString());
    MasterVelmarControlPort = number(kNetwork, QStringLiteral("MasterVelmarControlPort"), 6969);
    MasterMode = number(kNetwork, QStringLiteral("MasterMode"), 0);
    ListenBindAddress = text(kNetwork, QStringLiteral("ListenBindAddress"), QString());
    // The list is split on commas and whitespace with empty parts dropped, so "a, b,,c" gives
    // three addresses; WriteSettings joins them with commas.
    AllowedPeerAddresses = ParseAddressList(text(kNetwork, QStringLiteral("AllowedPeerAddresses"), QString()));
    ZorbaneOnAirShowAdvertsNow = number(kZorbane, QStringLiteral("OnAirShowAdvertsNow"), 1) != 0;
    ZorbaneOnAirShowGroupsNow = number(kZorbane, QStringLiteral("OnAirShowGroupsNow"), 0) != 0;
    SerialEnabled = number(kSerial, QStringLiteral("Enabled"), 0) != 0;
    SerialMode = number(kSerial, QStringLiteral("Mode"), 0);
    SerialRemoteAddress = text(kSerial, QStringLiteral("RemoteAddress"), QString());
    // This value is kept in the file source object rather than in a field of this class.
    ZorbaneFileSource->SourceLocation = text(kSerial, QStringLiteral("ZorbaneSource"), QString());
    SerialPortNumber = number(kSerial, QStringLiteral("PortNumber"), 0);
    const int32_t handshaking = number(kSerial, QStringLiteral("CommHandshaking"), 0);
    // Refused, not wrapped, when it does not fit the 16-bit field.
    SerialCommHandshaking =
        (handshaking >= INT16_MIN && handshaking <= INT16_MAX) ? static_cast<int16_t>(handshaking) : 0;
    SerialCommSettings = text(kSerial, QStringLiteral("CommSettings"), QStringLiteral("9600,n,8,1"));

    // The copy runs before the named profile is read, so a profile that exists only in a source
    // folder is in place by then.
    CopyShippedSerialProfiles(folder);
    SerialProfileName = text(kSerial, QStringLiteral("ProfileName"), QString());
    if (!SerialProfileName.isEmpty()) {
        QString reason;
        // The name comes from the file and is checked before it is joined to the folder. A refused
        // name leaves the earlier serial profile values as they were.
        if (IsSafeName(SerialProfileName, &reason))
            ReadSerialProfile(folder + QLatin1Char('/') + SerialProfileName);
        else
            WriteDebug(QStringLiteral("cNetworkControl.ReadSettings: serial profile name \"%1\" refused: %2")
                           .arg(SerialProfileName, reason));
    }
    // True once the path is accepted, even when the serial profile could not be read.
    return true;
}

bool cNetworkControl::WriteSettings(const QString& Profilename)
{
    // An empty argument means the profile last read by ReadSettings; with none, nothing is
    // written.
    const QString name = Profilename.isEmpty() ? m_ProfileName : Profilename;
    if (name.isEmpty())
        return false;
    const QString path = SettingsFilePath(name);
    if (path.isEmpty())
        return false;
    m_IniFile = path;
    // Unlike ReadSettings, a folder that cannot be created stops the write and returns false.
    if (!qdFileFunctions.CreateFolder(SerialProfileFolderOf(name)))
        return false;

    SettingsWriter w(m_IniFile);
    // Preset keys equal to their defaults (empty address or source, mode "0") are removed, so
    // unused presets leave no entries.
    for (int i = 1; i <= kMasterPresets; ++i) {
        w.Value(kNetwork, QStringLiteral("MasterHWBCDAddress%1").arg(i), m_Presets[i].Address, QString());
        w.Value(kNetwork, QStringLiteral("MasterHWBCDMode%1").arg(i), QString::number(m_Presets[i].Mode),
                QStringLiteral("0"));
        w.Value(kNetwork, QStringLiteral("MasterHWBCDZorbaneSource%1").arg(i), m_Presets[i].ZorbaneSource, QString());
    }
    w.Text(kNetwork, QStringLiteral("MasterAddress"), MasterAddress);
    w.Number(kNetwork, QStringLiteral("MasterVelmarControlPort"), MasterVelmarControlPort);
    w.Number(kNetwork, QStringLiteral("MasterMode"), MasterMode);
    w.Flag(kNetwork, QStringLiteral("AllowSlaveConnections"), AllowSlaveConnections);
    w.Number(kNetwork, QStringLiteral("SlaveConnectionPort"), SlaveConnectionPort);
    w.Flag(kNetwork, QStringLiteral("AllowTCPControl"), AllowTCPControl);
    w.Flag(kNetwork, QStringLiteral("RespondLogPlayCommands"), RespondLogPlayCommands);
    w.Flag(kNetwork, QStringLiteral("RespondLogOtherCommands"), RespondLogOtherCommands);
    w.Flag(kNetwork, QStringLiteral("SendPlayFromHardware"), SendPlayFromHardware);
    w.Text(kNetwork, QStringLiteral("ListenBindAddress"), ListenBindAddress.trimmed());
    w.Text(kNetwork, QStringLiteral("AllowedPeerAddresses"), AllowedPeerAddresses.join(QLatin1Char(',')));
    w.Flag(kZorbane, QStringLiteral("OnAirShowAdvertsNow"), ZorbaneOnAirShowAdvertsNow);
    w.Flag(kZorbane, QStringLiteral("OnAirShowGroupsNow"), ZorbaneOnAirShowGroupsNow);
    w.Flag(kSerial, QStringLiteral("Enabled"), SerialEnabled);
    w.Number(kSerial, QStringLiteral("Mode"), SerialMode);
    w.Text(kSerial, QStringLiteral("RemoteAddress"), SerialRemoteAddress);
    w.Text(kSerial, QStringLiteral("ZorbaneSource"), ZorbaneFileSource->SourceLocation);
    w.Number(kSerial, QStringLiteral("PortNumber"), SerialPortNumber);
    w.Number(kSerial, QStringLiteral("CommHandshaking"), SerialCommHandshaking);
    w.Text(kSerial, QStringLiteral("CommSettings"), SerialCommSettings);
    w.Text(kSerial, QStringLiteral("ProfileName"), SerialProfileName);
    // False when any key failed; the first failure was logged and the other keys were still
    // written.
    return w.AllWritten();
}

QStringList cNetworkControl::ParseAddressList(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

bool cNetworkControl::ReadSerialProfile(const QString& ProfileFileName)
{
    cSerialProfile profile;
    // A profile file that cannot be read leaves every serial value as it was.
    if (!profile.Read(ProfileFileName))
        return false;
    SerialProfileMode = profile.ProfileMode;
    SerialMonitorPort = profile.MonitorPort;

    // The count comes from a hand-edited file: a wild number must not make
    // the program allocate and read millions of rules.
    int count = std::max(profile.IgnoreSectionCount, 0);
    if (count > kMaxIgnoreSections) {
        WriteDebug(QStringLiteral("ReadSerialProfile: IgnoreSectionCount %1 in %2 held to %3")
                       .arg(count)
                       .arg(ProfileFileName)
                       .arg(kMaxIgnoreSections));
        count = kMaxIgnoreSections;
    }
    // Built in a local vector and moved in at the end, so the old rules are replaced whole; slot 0
    // stays null as in the constructor.
    std::vector<std::unique_ptr<cTextField>> sections(static_cast<size_t>(count) + 1);
    for (int i = 1; i <= count; ++i) {
        sections[i] = std::make_unique<cTextField>();
        // Rule i is read under the name IgnoreSection<i> in the Logging section.
        sections[i]->ReadFromConfigFile(ProfileFileName, QStringLiteral("Logging"),
                                        QStringLiteral("IgnoreSection") + QString::number(i));
    }
    m_IgnoreSections = std::move(sections);

    ZorbaneFileSource->ReadFromConfigFile(ProfileFileName);

    SerialStartCode = profile.StartCode;
    SerialEndCode = profile.EndCode;
    SerialPacketLength = profile.PacketLength;
    SerialControlString = profile.ControlString;
    return true;
}

QString cNetworkControl::SerialProcessString(const QString& message) const
{
    QString text = message;
    // Rules apply in index order, each to the text the earlier ones left. Each removes every
    // case-sensitive occurrence of its prefix, field and suffix; a rule without settings or
    // without a match changes nothing.
    for (size_t i = 1; i < m_IgnoreSections.size(); ++i) {
        cTextField* section = m_IgnoreSections[i].get(); // GetField keeps its last positions
        if (!section || !section->HasSettings())
            continue;
        const QString field = section->GetField(text, QString());
        if (!field.isEmpty())
            text.remove(section->Prefix() + field + section->Suffix(), Qt::CaseSensitive);
    }
    return text;
}

void cNetworkControl::ApplyPreset(int index)
{
    // The index must lie from 1 to kMasterPresets; both callers here keep to that.
    const MasterPreset& preset = m_Presets[index];
    MasterMode = preset.Mode;
    if (preset.Mode == mmNetworkMaster) {
        MasterAddress = preset.Address;
    } else if (preset.Mode == mmSerial) {
        // A colon marks a remote address, which is taken whole as SerialRemoteAddress.
        if (!preset.Address.contains(QLatin1Char(':'))) {
            // A bare number: below 16 a COM port, else a TCP port to listen on.
            const double value = std::nearbyint(cSerialProfile::LeadingNumber(preset.Address));
            // A leading number of 20 selects a TCP port and 3 a COM port. A value beyond the int32
            // range becomes 0, which selects a COM port.
            const int32_t port = (value >= INT32_MIN && value <= INT32_MAX) ? static_cast<int32_t>(value) : 0;
            SerialMode = port >= 16 ? serTCPPort : serCOMMPort;
            SerialPortNumber = port;
        } else {
            SerialMode = serRemoteTCP;
            SerialRemoteAddress = preset.Address;
        }
    }
    // Tests MasterMode after it is assigned, so only a serial preset changes the Zorbane source;
    // other modes keep the current location.
    if (MasterMode == mmSerial)
        ZorbaneFileSource->SourceLocation = preset.ZorbaneSource;
}

bool cNetworkControl::CheckHardwareNMBCD()
{
    const HWCard& card = gHWCards[1];
    int bit = 0;
    int32_t preset = 0;
    // Lines are capped at kHardwareLinesPerCard, even when the card reports more.
    const int lines = std::min<int>(card.TotalLines, kHardwareLinesPerCard);
    for (int n = 1; n <= lines; ++n) {
        const HWLine& line = card.Lines[n];
        if (line.Type != hltInput || line.Action != haNetSelectMasterBCD)
            continue;
        if (line.State != 0 && bit < 31)
            preset |= int32_t(1) << bit;
        else if (line.State != 0)
            preset = INT32_MAX; // more bits than any preset number: out of range
        ++bit;
    }
    // With no BCD lines, all lines off, or a number above kMasterPresets, the settings stay
    // untouched and the method returns false.
    if (bit == 0 || preset <= 0 || preset > kMasterPresets)
        return false;
    // A preset whose mode is 0 or below clears the master instead of applying its address.
    if (m_Presets[preset].Mode <= 0) {
        MasterAddress.clear();
        MasterMode = mmNone;
    } else {
        ApplyPreset(preset);
    }
    WriteSettings(QString());
    emit ConfigurationChanged();
    return true;
}

bool cNetworkControl::SetMasterByName(const QString& MasterName)
{
    for (int i = 1; i <= kMasterPresets; ++i) {
        if (m_Presets[i].Mode <= 0)
            continue;
        // Names match a preset's address without regard to case, and the first enabled match wins.
        if (m_Presets[i].Address.compare(MasterName, Qt::CaseInsensitive) != 0)
            continue;
        ApplyPreset(i);
        WriteSettings(QString());
        emit ConfigurationChanged();
        return true;
    }
    return false;
}

QString cNetworkControl::OnAirFileLocation() const
{
    return ZorbaneFileSource->SourceLocation;
}

void cNetworkControl::SetOnAirFileLocation(const QString& Location)
{
    ZorbaneFileSource->SourceLocation = Location;
}

QString cNetworkControl::MasterHWBCDAddress(int BCDIndex) const
{
    // An index outside 1 to kMasterPresets reads as empty or 0, and the setters ignore it.
    return (BCDIndex >= 1 && BCDIndex <= kMasterPresets) ? m_Presets[BCDIndex].Address : QString();
}

void cNetworkControl::SetMasterHWBCDAddress(int BCDIndex, const QString& NewValue)
{
    if (BCDIndex >= 1 && BCDIndex <= kMasterPresets)
        m_Presets[BCDIndex].Address = NewValue;
}

int32_t cNetworkControl::MasterHWBCDMode(int BCDIndex) const
{
    return (BCDIndex >= 1 && BCDIndex <= kMasterPresets) ? m_Presets[BCDIndex].Mode : 0;
}

void cNetworkControl::SetMasterHWBCDMode(int BCDIndex, int32_t eNewValue)
{
    if (BCDIndex >= 1 && BCDIndex <= kMasterPresets)
        m_Presets[BCDIndex].Mode = eNewValue;
}

QString cNetworkControl::MasterHWBCDZorbaneSource(int BCDIndex) const
{
    return (BCDIndex >= 1 && BCDIndex <= kMasterPresets) ? m_Presets[BCDIndex].ZorbaneSource : QString();
}

void cNetworkControl::SetMasterHWBCDZorbaneSource(int BCDIndex, const QString& NewValue)
{
    if (BCDIndex >= 1 && BCDIndex <= kMasterPresets)
        m_Presets[BCDIndex].ZorbaneSource = NewValue;
}

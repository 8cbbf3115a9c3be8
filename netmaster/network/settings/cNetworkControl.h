#pragma once
// The profile's network-control settings: how this network master meets its
// own master, whether splits and slave network masters may connect, the
// custom serial control link with its serial profile, and 255 master presets
// that hardware inputs, a master name or the text protocol can select.
//
// Kept in "Settings.ini" of <common data>/Quendra/Velmar Network v3/Profiles/
// <profile>/. The public fields are read and set directly by the settings
// dialog, the main window, the command interpreter and the network master
// window; a change through them is stored only by the next WriteSettings.
// User-interface thread only.

#include "netmaster/contracts/MasterMode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cTextField;
class cZorbaneFileSource;

// Kind of the custom serial control link.
enum enSerialMode : int32_t
{
    serRemoteTCP = 0, // connect to SerialRemoteAddress ("host:port")
    serTCPPort = 1,   // listen on TCP port SerialPortNumber
    serCOMMPort = 2,  // COM port SerialPortNumber (1 to 16)
};

class cNetworkControl : public QObject
{
    Q_OBJECT
public:
    explicit cNetworkControl(QObject* parent = nullptr);
    ~cNetworkControl() override;

    int32_t MasterMode = mmNone;         // enMasterMode
    QString MasterAddress;               // higher network master, mode 2
    int32_t MasterVelmarControlPort = 0; // control server port, mode 1
    bool AllowSlaveConnections = false;
    bool AllowTCPControl = false;
    int32_t SlaveConnectionPort = 0;
    bool RespondLogPlayCommands = false;
    bool RespondLogOtherCommands = false;
    bool SendPlayFromHardware = false;
    bool SerialEnabled = false;                            // open the serial link and monitor port
    QString SerialProfileName;                             // file name of the serial profile, no folder
    int32_t SerialMode = serRemoteTCP;                     // enSerialMode
    QString SerialRemoteAddress;                           // "host:port", mode 0
    int32_t SerialPortNumber = 0;                          // TCP port (mode 1) or COM port 1 to 16 (mode 2)
    std::unique_ptr<cZorbaneFileSource> ZorbaneFileSource; // created with the object, never null
    QString SerialCommSettings;                            // e.g. "9600,n,8,1"
    int16_t SerialCommHandshaking = 0;                     // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
    // From the serial profile:
    int32_t SerialProfileMode = 0; // the serial link acts on 1 and 11
    int32_t SerialMonitorPort = 0; // 0: no monitor port
    QString SerialStartCode;       // decoded
    QString SerialEndCode;         // decoded
    int16_t SerialPacketLength = 0;
    QString SerialControlString; // incoming code list: "<code>=<action> " repeated
    bool ZorbaneOnAirShowAdvertsNow = false;
    bool ZorbaneOnAirShowGroupsNow = false;
    bool SerialIgnoreCommands = false; // not stored; set by a hardware input
    // Every listening socket (the port for splits and slaves, the control
    // server, the serial TCP port and the monitor port) is bound to
    // ListenBindAddress (a numeric address; empty: every local address) and
    // keeps only peers whose numeric address is in AllowedPeerAddresses
    // (empty: any peer). Taken when the links are opened.
    QString ListenBindAddress;
    QStringList AllowedPeerAddresses;

    // Reads the network-control Settings.ini of Profilename (every key at its
    // default when the file is missing), copies the shipped serial profiles
    // into the serial-profile folder and reads the chosen one. False only when
    // the name is empty or cannot be a folder name.
    bool ReadSettings(const QString& Profilename);
    // Writes the file; an empty name means the profile of the last read. False
    // when there is no name, the folder cannot be made or the file not written.
    bool WriteSettings(const QString& Profilename);

    // Reads a serial profile (full path). False, changing nothing, when the
    // file is missing or empty.
    bool ReadSerialProfile(const QString& ProfileFileName);

    // The addresses of an address list as the settings file holds it:
    // separated by commas and/or blanks; empty entries are dropped.
    static QStringList ParseAddressList(const QString& text);

    // Removes the serial profile's ignore sections from received text.
    QString SerialProcessString(const QString& message) const;

    // Applies the master preset whose number the haNetSelectMasterBCD inputs
    // of hardware card 1 form (bit k = the k-th such line); saves and raises
    // ConfigurationChanged. False, changing nothing, for no such line or a
    // number outside 1 to 255.
    bool CheckHardwareNMBCD();
    // Applies the first preset in use whose address equals MasterName (case
    // ignored); saves and raises ConfigurationChanged. False when none matches.
    bool SetMasterByName(const QString& MasterName);

    // Master presets 1 to 255; outside that range the get gives "" or 0 and
    // the set is ignored. A mode of 0 or less: the preset is not in use.
    QString MasterHWBCDAddress(int BCDIndex) const;
    void SetMasterHWBCDAddress(int BCDIndex, const QString& NewValue);
    int32_t MasterHWBCDMode(int BCDIndex) const;
    void SetMasterHWBCDMode(int BCDIndex, int32_t eNewValue);
    QString MasterHWBCDZorbaneSource(int BCDIndex) const;
    void SetMasterHWBCDZorbaneSource(int BCDIndex, const QString& NewValue);

    // ZorbaneFileSource->SourceLocation, for code that needs no more of the
    // on-air information source than where its file is.
    QString OnAirFileLocation() const;
    void SetOnAirFileLocation(const QString& Location);

    // Full path of the network-control Settings.ini of a profile (empty for a
    // name that cannot be a folder name), and of the last read or write.
    static QString SettingsFilePath(const QString& Profilename);
    QString IniFile() const { return m_IniFile; }
    QString ProfileName() const { return m_ProfileName; }

    // The one folder of the profile's serial profiles: the shipped profiles
    // are copied here, the settings dialog lists it and every read of the
    // chosen profile reads from it. Empty before the first read.
    QString SerialProfileFolder() const;
    static QString SerialProfileFolderOf(const QString& Profilename);

signals:
    // A master preset was applied and saved. Connected handlers run before
    // the raising member returns (the network master window reopens its links).
    void ConfigurationChanged();

private:
    struct MasterPreset
    {
        QString Address;
        int32_t Mode = 0;
        QString ZorbaneSource;
    };

    void ApplyPreset(int index);

    QString m_IniFile;
    QString m_ProfileName;
    std::array<MasterPreset, kMasterPresets + 1> m_Presets; // [1..255]
    // Ignore sections of the serial profile, [1..n]; element 0 is always empty.
    std::vector<std::unique_ptr<cTextField>> m_IgnoreSections;
};

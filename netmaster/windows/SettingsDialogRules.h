#pragma once
// What the settings dialog checks before it takes the user's choices, and how
// it writes them into the settings objects: the dialog's logic without its
// widgets.
//
// The checks run in a fixed order and the first that fails is reported with
// the tab to show and the warning text; nothing is written then. Numbers are
// read by their leading number ("12ab" is 12, junk 0). Ports must lie from 1
// to 65535. The handshaking index is the stored code: 0 none, 1 XON/XOFF,
// 2 RTS/CTS, 3 RTS/CTS and XON/XOFF.

#include <QString>
#include <cstdint>
#include <optional>

class cNetworkControl;
class cSettings;

// The dialog's controls as values.
struct SettingsFormValues
{
    bool AllowSlaveConnections = false;
    bool AllowTCPControl = false;
    int32_t ControlPort = 0;  // edited by "Select Port"
    int32_t MasterOption = 0; // the master mode chosen: 0 to 3
    QString NetworkMaster;    // address typed for mode 2
    bool SerialEnabled = false;
    QString SerialProfileFile; // file name of the chosen serial profile; empty: none chosen
    int32_t SerialOption = 0;  // the serial mode chosen: 0 remote TCP, 1 TCP port, 2 COM port
    QString SerialRemoteAddress;
    QString SerialTCPPort;
    int32_t SerialComPort = -1; // 1 to 16; -1 none chosen
    int32_t Handshaking = -1;   // 0 to 3; -1 none chosen
    QString SerialSettings;
    bool PrioritySplit = false;
    QString PriorityIP;
};

struct SettingsCheckFailure
{
    enum class Focus
    {
        None,
        NetworkMaster, // the network master address box
        SerialEnabled, // the serial control tick box
    };
    int Tab = 0;
    QString Text;
    Focus FocusTo = Focus::None;
};

// The first check that fails; empty when every check passes.
std::optional<SettingsCheckFailure> CheckSettingsForm(const SettingsFormValues& values);

// Writes the values into the settings objects in the dialog's save order.
// Call only after CheckSettingsForm passed.
void SaveSettingsForm(const SettingsFormValues& values, cNetworkControl& control, cSettings& settings);

// The lenient port number of a text: its leading number rounded; 0 when that
// is not a port from 1 to 65535.
int32_t PortFromText(const QString& text);

/*
 * Checks the settings dialog's values and writes them into the network control and settings
 * objects. CheckSettingsForm returns the first failing check, and SaveSettingsForm then maps the
 * dialog's option indexes to the stored modes.
 */
#include "netmaster/windows/SettingsDialogRules.h"

#include "netmaster/contracts/WireNumbers.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/settings/cSettings.h"

#include <cmath>

int32_t PortFromText(const QString& text)
{
    // A leading number that does not fit 32 bits gives no value; e.g. "8080x" gives 8080, while
    // "70000" and "0" give 0.
    const std::optional<int32_t> value = WireNumbers::ToInt32(WireNumbers::LeadingNumberValue(text));
    return value && *value >= 1 && *value <= 65535 ? *value : 0;
}

std::optional<SettingsCheckFailure> CheckSettingsForm(const SettingsFormValues& v)
{
    using Focus = SettingsCheckFailure::Focus;
    // Focus defaults to None, so only the two master-mode checks move the focus to a control.
    auto fail = [](int tab, const char* text, Focus focus = Focus::None) {
        return std::optional<SettingsCheckFailure>(SettingsCheckFailure{tab, QString::fromUtf8(text), focus});
    };
    // Checks on tab 1 run before the priority check on tab 2, so the reported failure is the first
    // one on the lowest tab.
    if (v.MasterOption == 2 && v.NetworkMaster.trimmed().isEmpty())
        return fail(1, "You must enter the name or address of the Network Master computer running 'Velmar Network'",
                    Focus::NetworkMaster);
    if (v.MasterOption == 3 && !v.SerialEnabled)
        return fail(1, "You must configure the Serial options to use it as the Network Controller",
                    Focus::SerialEnabled);
    // The serial checks run only while serial control is ticked, and only those of the chosen
    // serial option, so the other options' boxes may be empty.
    if (v.SerialEnabled) {
        if (v.SerialProfileFile.isEmpty())
            return fail(1, "You must select the Serial Profile to use for Serial Control");
        if (v.SerialOption == 0 && v.SerialRemoteAddress.trimmed().isEmpty())
            return fail(1, "You must enter the Name/IP address to connect to for Serial Control");
        if (v.SerialOption == 1 && PortFromText(v.SerialTCPPort) == 0)
            return fail(1, "You must enter the TCP/IP Port Number to listen for Serial Control");
        if (v.SerialOption == 2) {
            if (v.SerialComPort < 1)
                return fail(1, "You must select the Serial Port to use for Serial Control");
            if (v.Handshaking < 0)
                return fail(1, "You must select the type of Serial Handshaking to use for Serial Control");
            // Fails for settings whose leading number is not above zero, including text with no
            // leading number.
            if (!(WireNumbers::LeadingNumberValue(v.SerialSettings) > 0))
                return fail(1, "You must enter the Serial Port Settings for Serial Control");
        }
    }
    if (v.PrioritySplit && v.PriorityIP.isEmpty())
        return fail(2, "You must enter the IP Address of the Priority Network Split");
    return std::nullopt;
}

void SaveSettingsForm(const SettingsFormValues& v, cNetworkControl& control, cSettings& settings)
{
    control.AllowSlaveConnections = v.AllowSlaveConnections;
    control.AllowTCPControl = v.AllowTCPControl;
    control.MasterVelmarControlPort = v.ControlPort;
    switch (v.MasterOption) {
    // Any option outside 1 to 3 saves as no master mode; the master address changes only for
    // option 2, so another mode keeps the old address.
    case 1: control.MasterMode = mmOnAirConnects; break;
    case 2:
        control.MasterMode = mmNetworkMaster;
        control.MasterAddress = v.NetworkMaster.trimmed();
        break;
    case 3: control.MasterMode = mmSerial; break;
    default: control.MasterMode = mmNone; break;
    }
    control.SerialEnabled = v.SerialEnabled;
    // An empty file name keeps the previously stored serial profile.
    if (!v.SerialProfileFile.isEmpty())
        control.SerialProfileName = v.SerialProfileFile;
    // The serial mode and its values are kept even while serial control is
    // off, so ticking it again later finds them.
    switch (v.SerialOption) {
    case 0:
        control.SerialMode = serRemoteTCP;
        control.SerialRemoteAddress = v.SerialRemoteAddress.trimmed();
        break;
    case 1:
        control.SerialMode = serTCPPort;
        // With serial control off the port text is not checked, so junk text is saved here as 0.
        control.SerialPortNumber = PortFromText(v.SerialTCPPort);
        break;
    case 2:
        control.SerialMode = serCOMMPort;
        // -1 stands for no port chosen, reachable only while serial control is off.
        control.SerialPortNumber = v.SerialComPort >= 1 ? v.SerialComPort : -1;
        // Stored as the index, so -1 when none was chosen with serial control off.
        control.SerialCommHandshaking = static_cast<int16_t>(v.Handshaking);
        control.SerialCommSettings = v.SerialSettings;
        break;
    default: break;
    }
    // Unticking the priority split clears the stored address.
    settings.SetPrioritySplitIPAddress(v.PrioritySplit ? v.PriorityIP : QString());
}

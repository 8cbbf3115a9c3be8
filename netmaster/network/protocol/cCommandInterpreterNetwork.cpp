// Messages about the network itself: a master change ("CFG SYS NM"), the
// counts and names of the splits behind a peer ("SET SPLITS"), and the GUIDs
// of the network masters below a peer ("SET SLAVES GUIDS"), from which a
// network loop is found.
#include "netmaster/network/protocol/cCommandInterpreter.h"

#include "netmaster/network/protocol/CommandMessage.h"
#include "netmaster/network/protocol/INetworkMasterWindow.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "common/helpers/Prompter.h"
#include "netmaster/network/links/SelfConnectCheck.h"
#include "netmaster/contracts/WireNumbers.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "common/helpers/cqdSystemFunctions.h"

namespace {

// The caption given to every warning box this file raises.
const QString kWindowTitle = QStringLiteral("Velmar Network Master");

// Yields no value whenever the text has no leading number or WireNumbers::ToInt32 cannot narrow
// it, and callers then reject the whole message.
std::optional<int32_t> LeadingInt32(const QString& text)
{
    return WireNumbers::ToInt32(WireNumbers::LeadingNumberValue(text));
}

} // namespace

// A function-local static, so the QString is built once on first use and every call returns a
// reference to that same object.
const QString& cCommandInterpreter::SerialNotConfiguredText()
{
    static const QString text = QStringLiteral(
        "An instruction has been recieved to connect to a Serial Master but no Serial Profile has been configured");
    return text;
}

// The remote peer's name is spliced in as given, so an empty RemoteName yields a pair of quotes
// with nothing between them.
QString cCommandInterpreter::LoopDetectedText(const QString& RemoteName)
{
    return QStringLiteral("A 'Velmar Network Loop' has been detected:") + QStringLiteral("\n\n") +
        QStringLiteral(" Network Slave '") + RemoteName + QStringLiteral("' is attempting to connect as a Slave") +
        QStringLiteral(" but this computer already has a connection to it either directly on indirectly as "
                       "this computers Master.") +
        QStringLiteral("\n\n") +
        QStringLiteral("ALL Network Commands (except those from Network Director) will now be discarded, and no "
                       "Commands will be sent out until the settings are altered to resolve the loop.");
}

void cCommandInterpreter::ShowWarning(const QString& text) const
{
    // Shown without waiting: a modal box inside a socket handler would run a
    // nested event loop and let the handler re-enter.
    Prompter::Current().MessageBox(text, kWindowTitle, Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
}

// ---------------------------------------------------------------------------
// Master change: "CFG SYS NM,<mode>,<target>,<serial settings>".

bool cCommandInterpreter::HandleMasterChange(const Request& request)
{
    // Failure notifications, a missing control object, a second word other than SYSTEM/SYS, an
    // item 0 other than NETMASTER/NM, or no item 1 (the mode) all return false before any setting
    // is touched.
    const CommandMessage& message = request.Message;
    cNetworkControl* control = Control();
    if (request.FailNotification || !control || !message.SecondWordIs({"SYSTEM", "SYS"}) ||
        !message.ItemIs(0, {"NETMASTER", "NM"}) || !message.HasItem(1))
        return false;
    // Item 1 holds the mode; if it gives no 32-bit number, the message is refused with nothing
    // changed.
    const std::optional<int32_t> mode = LeadingInt32(message.Item(1));
    if (!mode)
        return false;

    // The target in item 2 is read here, but it is trimmed and checked only in the branches that
    // use it.
    const QString target = message.Item(2);
    // Each known mode writes MasterMode. Any other value reaches the default branch and returns
    // false, leaving all settings as they were.
    switch (*mode) {
    case mmNone: control->MasterMode = mmNone; break;
    case mmOnAirConnects: control->MasterMode = mmOnAirConnects; break;
    case mmNetworkMaster: {
        // An address made only of blanks is refused before MasterMode changes.
        const QString address = CommandMessage::TrimBlanks(target);
        if (address.isEmpty())
            return false;
        const cSettings* settings = Settings();
        // The check is built from the computer name, the injected address list when
        // m_MachineAddresses is set (otherwise SelfConnectCheck's own list), the slave port, and
        // this master's GUID (empty when there are no settings).
        const SelfConnectCheck self(qdSystemFunctions.ComputerName(),
                                    m_MachineAddresses ? m_MachineAddresses() : SelfConnectCheck::MachineAddresses(),
                                    control->SlaveConnectionPort, settings ? settings->GUID : QString());
        // A target that names this very machine is refused, so the previous mode stays in force.
        if (self.IsOwnTarget(address))
            return false;
        control->MasterMode = mmNetworkMaster;
        control->MasterAddress = address;
        break;
    }
    case mmSerial: {
        // Without a serial profile the user is warned, and the mode is left unchanged.
        if (!control->SerialEnabled) {
            ShowWarning(SerialNotConfiguredText());
            return false;
        }
        // A serial change needs a target in item 2; without one nothing is written.
        if (!message.HasItem(2))
            return false;
        const QString serialTarget = CommandMessage::TrimBlanks(target);
        // A target with a colon is taken as a remote TCP host:port. If SetMasterByName finds no
        // preset of that name, the text itself becomes the remote address.
        if (serialTarget.contains(QLatin1Char(':'))) {
            control->MasterMode = mmSerial;
            control->SerialMode = serRemoteTCP;
            // A preset with that address brings its own settings.
            if (!control->SetMasterByName(serialTarget))
                control->SerialRemoteAddress = serialTarget;
        } else if (serialTarget.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0) {
            const std::optional<int32_t> port = LeadingInt32(serialTarget.mid(3));
            if (!port)
                return false;
            control->MasterMode = mmSerial;
            control->SerialRemoteAddress.clear();
            control->SerialMode = serCOMMPort;
            control->SerialPortNumber = *port;
            // Item 3, when present, is the escaped comm settings and is unescaped before it is
            // stored. Without item 3 the earlier comm settings are kept.
            if (message.HasItem(3))
                control->SerialCommSettings = qdGeneralFunctions.UnescapeText(message.Item(3));
        } else {
            const std::optional<int32_t> port = LeadingInt32(serialTarget);
            if (!port)
                return false;
            control->MasterMode = mmSerial;
            control->SerialRemoteAddress.clear();
            control->SerialMode = serTCPPort;
            control->SerialPortNumber = *port;
        }
        break;
    }
    default: return false;
    }

    // Reached only after a mode was accepted, because every refusing branch returns earlier, so a
    // bad message never saves anything.
    control->WriteSettings(QString());
    // With a window, the sockets are rebuilt for the new mode, and that call's result becomes this
    // handler's result.
    if (m_Window)
        return m_Window->InitialiseNetworkSockets();
    // Without the window no link can be reopened; the loop state ends all the same.
    m_Messenger.State().LoopDetected = false;
    return true;
}

// ---------------------------------------------------------------------------
// Peer counts and names.

bool cCommandInterpreter::TakeSplitCounts(const Request& request)
{
    const CommandMessage& message = request.Message;
    // A slot is looked up only for a positive source. A source of 0 or below, or one without a
    // slot, skips the per-connection counts.
    if (ConnectionInfo* slot = request.Source > 0 ? m_Messenger.State().Slot(request.Source) : nullptr) {
        // Item 1 is the split count and item 2 the slave count. An item that is not a number
        // fitting in 16 bits leaves the stored value alone.
        if (message.HasItem(1)) {
            if (const std::optional<int16_t> splits =
                    WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(message.Item(1))))
                slot->NumberSplits = *splits;
        }
        if (message.HasItem(2)) {
            if (const std::optional<int16_t> slaves =
                    WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(message.Item(2))))
                slot->NumberSlaves = *slaves;
        }
    }
    // The split collection also receives the item-1 count for the source's split, whether or not a
    // slot was found above.
    if (ISplitCollection* splits = Splits(); splits && message.HasItem(1)) {
        if (const std::optional<int16_t> count = WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(message.Item(1))))
            splits->SetSplitNumberSplits(request.Source, *count);
    }
    // The totals are passed upward after every report, even one that changed nothing, and then the
    // caption is refreshed.
    m_Messenger.SendSplitCountsToMaster();
    if (m_Window)
        m_Window->UpdateNetMasterCaption();
    return true;
}

bool cCommandInterpreter::TakeSplitNames(const Request& request)
{
    const CommandMessage& message = request.Message;
    ISplitCollection* splits = Splits();
    // Only a connection that carries a split takes the names; any other source still causes the
    // forwarding below.
    if (splits && splits->HasSplitOnCommRef(request.Source)) {
        // The items after item 0 are joined with '+' into one name. For example, items "A" and "B"
        // give the name "A+B" and a split count of 2, which is capped at INT16_MAX.
        const QStringList names = message.Items().mid(1);
        splits->SetSplitName(request.Source, names.join(QLatin1Char('+')));
        splits->SetSplitNumberSplits(request.Source, int16_t(qMin<qsizetype>(names.size(), INT16_MAX)));
    }
    // Names are forwarded upward even when the source carried no split.
    m_Messenger.SendSplitNamesToMaster();
    return true;
}

// ---------------------------------------------------------------------------
// Loop detection: "SET SLAVES GUIDS,<guid> <guid> ...".

bool cCommandInterpreter::TakeSlaveGUIDs(const Request& request)
{
    // Only a known slot marked as a network peer may report GUIDs; anything else is refused before
    // anything is stored.
    ConnectionInfo* slot = request.Source > 0 ? m_Messenger.State().Slot(request.Source) : nullptr;
    if (!slot || !slot->IsNetworkPeer)
        return false;
    // Item 1 is stored whole as the slot's GUID list before it is checked for this master's GUID.
    const QString guids = request.Message.Item(1);
    slot->SlaveGUIDs = guids;

    const cSettings* settings = Settings();
    const QString own = settings ? CommandMessage::TrimBlanks(settings->GUID) : QString();
    // An empty GUID of our own would be found in any text: it finds nothing.
    if (!own.isEmpty() && guids.contains(own, Qt::CaseInsensitive)) {
        // The name is copied before the window and the warning box are shown.
        const QString remoteName = slot->RemoteName;
        // The loop path returns straight after warning, so the counts are not forwarded upward
        // while a loop is flagged.
        m_Messenger.State().LoopDetected = true;
        if (m_Window)
            m_Window->ShowLoopDetected();
        ShowWarning(LoopDetectedText(remoteName));
        return true;
    }
    // With no loop found, the new peer data is followed by the totals being sent upward.
    m_Messenger.SendSplitCountsToMaster();
    return true;
}

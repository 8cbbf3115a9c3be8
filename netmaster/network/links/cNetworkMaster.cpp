/*
 * Builds and owns the network master's three comm controls and its control server, connects their
 * signals to the connection table, the retry controllers and the serial parsers, and reopens every
 * link from the current network-control settings. The constructor creates the controls first and
 * then the objects that hold references to them, so that order must be kept.
 * InitialiseNetworkSockets is the single place where links open: it stops both retries, closes the
 * serial and monitor controls, applies the bind and peer limits, opens what the master mode asks
 * for, then the monitor and slave listeners, and restarts the timer. Unload sets a flag that makes
 * later reopenings return at once, then disconnects and shuts down every control.
 */
#include "netmaster/network/links/cNetworkMaster.h"

#include "common/DebugLog.h"
#include "netmaster/network/links/LinkErrors.h"
#include "netmaster/network/links/LinkRetry.h"
#include "netmaster/network/links/SelfConnectCheck.h"
#include "netmaster/network/protocol/cCommandInterpreter.h"
#include "netmaster/network/links/cConnections.h"
#include "netmaster/network/protocol/cKeepAlive.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/links/cNetworkLinksAdapter.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "common/helpers/cqdSystemFunctions.h"
#include "netmaster/network/links/qdNetControlClient.h"
#include "netmaster/network/links/uComm3.h"
#include "netmaster/network/links/uNetControlServer.h"
#include "netmaster/network/serial/MonitorStatusLine.h"
#include "netmaster/network/serial/SerialCommand.h"
#include "netmaster/network/serial/SerialConnectTarget.h"
#include "netmaster/network/serial/SerialPacketEngine.h"
#include "netmaster/network/serial/cSerialCommandTarget.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace {

// Each text names one opening step for m_Warnings, and the same constant goes to both Succeeded
// and Failed for that step.
const QString kContextOnAir = QStringLiteral("opening the connection that allows Velmar to connect");
const QString kContextSerial = QStringLiteral("opening the Serial control port");
const QString kContextMonitor = QStringLiteral("opening the Monitor control port");
const QString kContextSlaves = QStringLiteral("opening the connection that allows Network Slaves to connect");

// The master link's context carries the configured address. OpenMasterLink rebuilds it at each
// opening, so a warning names the address asked for at that time.
QString MasterContext(const QString& address)
{
    return QStringLiteral("opening the connection to the Velmar Network Master on '") + address + QLatin1Char('\'');
}

// Copies the three texts out of the client into a value that the connection table receives by
// pointer. The callers below only call it for a non-null client.
cConnections::ClientTexts TextsOf(const qdNetControlClient* client)
{
    return {client->ClientName(), client->ClientDetail(), client->ClientAddress()};
}

} // namespace

cNetworkMaster::cNetworkMaster(QObject* parent)
    : QObject(parent), m_CommRemote(std::make_unique<uComm3>()), m_CommSerial(std::make_unique<uComm3>()),
      m_CommMonitor(std::make_unique<uComm3>()), m_NetControl(std::make_unique<uNetControlServer>())
{
    // The adapter, messenger, interpreter and connection table each take a reference to the one
    // built before them, or to the controls and m_State. They are therefore built here, after the
    // controls, and in this order.
    m_Links = std::make_unique<cNetworkLinksAdapter>(*m_CommRemote, *m_NetControl);
    m_Messenger = std::make_unique<cNetworkMessenger>(*m_Links, m_State);
    m_Interpreter = std::make_unique<cCommandInterpreter>(*m_Messenger);
    m_Connections = std::make_unique<cConnections>(m_State, *m_Messenger, *this);
    m_Interpreter->SetWindow(this);
    m_Connections->SetInterpreter(m_Interpreter.get());
    m_Connections->SetWindow(this);
    // A master that turns out to be this network master itself is not
    // connected to again until the links are reopened.
    m_Connections->SetOwnMasterHandler([this] { m_MasterRetry->Stop(); });
    m_KeepAlive = std::make_unique<cKeepAlive>(m_State, *m_Messenger);

    // The third hook is the check that the settings still ask for the same link. It is true only
    // in network-master mode and only while MasterTarget still yields the target that
    // OpenMasterLink stored, so a settings change between attempts makes it false.
    m_MasterRetry = std::make_unique<LinkRetry>(
        QStringLiteral("Link to the higher network master"),
        LinkRetry::Hooks{[this] { return m_CommRemote->Connect(); }, [this] { return m_CommRemote->Active(); },
                         [this] {
                             const cNetworkControl* control = Control();
                             return control && control->MasterMode == mmNetworkMaster &&
                                 MasterTarget(*control) == m_MasterTarget;
                         }},
        this);
    // The same check for the TCP serial client: it is true only in serial mode, with serial
    // enabled, in remote-TCP sub-mode, and with the same remote address that OpenSerialLink
    // stored.
    m_SerialRetry = std::make_unique<LinkRetry>(
        QStringLiteral("Serial control link"),
        LinkRetry::Hooks{[this] { return m_CommSerial->Connect(); }, [this] { return m_CommSerial->Active(); },
                         [this] {
                             const cNetworkControl* control = Control();
                             return control && control->MasterMode == mmSerial && control->SerialEnabled &&
                                 control->SerialMode == serRemoteTCP && control->SerialRemoteAddress == m_SerialTarget;
                         }},
        this);

    // The timer is only configured here. InitialiseNetworkSockets starts it and Unload stops it,
    // so no timed Tick runs before the first opening.
    m_Periodic.setInterval(TimerIntervalMs);
    connect(&m_Periodic, &QTimer::timeout, this, &cNetworkMaster::Tick);

    // The command target reaches back into this object through three hooks: the keep-alive clock,
    // a UID setter that also sends the monitor status line to reference 0, and the test-command
    // handler. The last hook does nothing while no handler is set.
    m_SerialCommands =
        std::make_unique<cSerialCommandTarget>(cSerialCommandTarget::Hooks{[this] { return m_KeepAlive->Now(); },
                                                                           [this](const QString& uid) {
                                                                               SerialRemoteUID = uid;
                                                                               SendSlaveStatusToRCS(0);
                                                                           },
                                                                           [this] {
                                                                               if (m_TestCommandHandler)
                                                                                   m_TestCommandHandler();
                                                                           }});
    // The packet engine acts on the command target, so it is built after it.
    m_SerialEngine = std::make_unique<SerialPacketEngine>(*m_SerialCommands);

    // Signals are connected last, once every object the lambdas touch exists.
    WireCommRemote();
    WireNetControl();
    WireSerial();
    WireMonitor();
}

cNetworkMaster::~cNetworkMaster()
{
    // Unload closes the links and drops their connections before the log flush. It returns at once
    // if the window already unloaded.
    Unload();
    // Lines still held for the present event are written while every part
    // they pass through is whole.
    m_Messenger->FlushDeferredLog();
}

void cNetworkMaster::SetSettings(cSettings* settings)
{
    // The old ConfigurationChanged connection is dropped before the pointer changes, so a replaced
    // settings object no longer reopens the links. A null settings pointer leaves m_NetworkControl
    // null, and every step that needs Control() then returns early or falls back to mmNone.
    if (m_ConfigurationHook)
        disconnect(m_ConfigurationHook);
    m_Settings = settings;
    // The shared pointer keeps this object's hold on the network control, so Control() stays valid
    // until Unload or the next SetSettings resets it.
    m_NetworkControl = settings ? settings->NetworkControl : nullptr;
    m_Messenger->SetSettings(settings);
    if (m_NetworkControl)
        m_ConfigurationHook = connect(m_NetworkControl.get(), &cNetworkControl::ConfigurationChanged, this,
                                      [this] { InitialiseNetworkSockets(); });
}

// The same split collection goes to the serial command target and to the messenger; the membership
// goes only to the connection table. m_Splits also gates the serial LinkConnected handler and
// MonitorData.
void cNetworkMaster::SetSplits(ISplitCollection* splits, ISplitMembership* membership)
{
    m_Splits = splits;
    m_SerialCommands->SetSplits(splits);
    m_Messenger->SetSplits(splits);
    m_Connections->SetMembership(membership);
}

// The keep-alive's clock is also what Tick, the serial data handler and the serial command target
// read through m_KeepAlive->Now(), so this one clock drives the keep-alive, the silence watch and
// the serial commands.
void cNetworkMaster::SetClock(std::function<SerialDate()> clock)
{
    m_KeepAlive->SetClock(std::move(clock));
}

// Null until SetSettings supplies a network control, and null again after Unload resets it.
cNetworkControl* cNetworkMaster::Control() const
{
    return m_NetworkControl.get();
}

bool cNetworkMaster::ProcessMessage(const QString& MessageReference, const QString& strMessage, bool SilentMode,
                                    int32_t SourceReference, bool FailNotification)
{
    return m_Interpreter->ProcessMessage(MessageReference, strMessage, SilentMode, SourceReference, FailNotification);
}

void cNetworkMaster::CloseConnection(int32_t reference)
{
    m_CommRemote->CloseConnection(reference);
}

// Counts only the remote comm control's connections; serial and monitor connections are not
// included.
int16_t cNetworkMaster::ConnectionCount() const
{
    return m_CommRemote->ConnectionCount();
}

void cNetworkMaster::UpdateNetMasterCaption()
{
    // Without a caption handler the call does nothing. Most link events end here.
    if (m_CaptionHandler)
        m_CaptionHandler();
}

void cNetworkMaster::ShowLoopDetected()
{
    // Only shows the panel. The ConnectionClosed handler below and InitialiseNetworkSockets are
    // what hide it.
    if (m_LoopPanelHandler)
        m_LoopPanelHandler(true);
}

// --- wiring of the controls' events ------------------------------------------

void cNetworkMaster::WireCommRemote()
{
    uComm3* comm = m_CommRemote.get();
    connect(comm, &uComm3::ConnectionAccepted, this,
            [this](int32_t index, const QString& name) { m_Connections->ConnectionAccepted(index, name); });
    connect(comm, &uComm3::DataReceived, this,
            [this](const QString& data, int32_t reference) { m_Connections->DataReceived(data, reference); });
    connect(comm, &uComm3::DataSent, this,
            [this](const QString& data, int32_t reference) { m_Connections->DataSent(data, reference); });
    connect(comm, &uComm3::ConnectionClosed, this, [this](int32_t index) {
        // The loop flag is read before the connection table handles the close. The panel is hidden
        // only when this close is what cleared the flag; a flag that was already false, or that
        // stays true, leaves the panel as it is.
        const bool loop = m_State.LoopDetected;
        m_Connections->ConnectionClosed(index);
        if (loop && !m_State.LoopDetected && m_LoopPanelHandler)
            m_LoopPanelHandler(false);
    });
    connect(comm, &uComm3::LinkConnected, this, [this] {
        // When the link is made, the retry resets, the master opening is marked as succeeded, and
        // then the connection table acts on the new link.
        m_MasterRetry->Connected();
        m_Warnings.Succeeded(m_MasterContext);
        m_Connections->LinkConnected();
    });
    connect(comm, &uComm3::LinkClosed, this, [this] {
        // The connection table sees the close before the retry schedules the next attempt.
        m_Connections->LinkClosed();
        m_MasterRetry->Failed(QStringLiteral("the link closed"));
    });
    connect(comm, &uComm3::ErrorOccurred, this, [this](int32_t number, const QString& text, int32_t reference) {
        // Only errors on the client link count here, and only while the retry still wants that
        // link and it is not connected. Errors on listeners and accepted connections are ignored.
        if (reference != uComm3::RefClientLink || !m_MasterRetry->Wanted() || m_CommRemote->Connected())
            return;
        // The first failure after the links were opened is the opening's own
        // failure and warns; the retries only log.
        if (m_MasterRetry->Attempts() == 0)
            m_Warnings.Failed(m_MasterContext, number, text);
        else
            OpeningWarnings::LogOnly(m_MasterContext, number, text);
        m_MasterRetry->Failed(text);
    });
    connect(comm, &uComm3::ListenStateChanged, this, [this] { UpdateNetMasterCaption(); });
    connect(comm, &uComm3::LinkStateChanged, this, [this] { UpdateNetMasterCaption(); });
}

void cNetworkMaster::WireNetControl()
{
    uNetControlServer* server = m_NetControl.get();
    connect(server, &uNetControlServer::NetControlGranted, this, [this](qdNetControlClient* client) {
        // For each of the three control events, a null client becomes a null pointer to the table
        // rather than empty texts. The texts live on the stack only for the duration of the call.
        const cConnections::ClientTexts texts = client ? TextsOf(client) : cConnections::ClientTexts();
        m_Connections->NetControlGranted(client ? &texts : nullptr);
    });
    connect(server, &uNetControlServer::NetControlDenied, this, [this](qdNetControlClient* client) {
        const cConnections::ClientTexts texts = client ? TextsOf(client) : cConnections::ClientTexts();
        m_Connections->NetControlDenied(client ? &texts : nullptr);
    });
    connect(server, &uNetControlServer::NetControlEnded, this, [this](qdNetControlClient* client) {
        const cConnections::ClientTexts texts = client ? TextsOf(client) : cConnections::ClientTexts();
        m_Connections->NetControlEnded(client ? &texts : nullptr);
    });
    connect(server, &uNetControlServer::MessageReceived, this,
            [this](const QString& text) { m_Connections->MessageReceived(text); });
    // The connection is direct, so the slot runs inside the emit and writes into the caller's
    // string; a queued slot would receive a copy instead.
    connect(
        server, &uNetControlServer::StatusTextRequested, this,
        [this](QString& text) { text = m_Connections->StatusText(); }, Qt::DirectConnection);
}

void cNetworkMaster::SerialLinkEvent()
{
    // Any change on the serial link forgets the master's UID, restarts the silence watch and drops
    // any partly framed line, so bytes from an old peer are never joined to a new peer's line.
    SerialRemoteUID.clear();
    m_Silence.LinkEvent();
    m_SerialFramer.Reset();
    UpdateNetMasterCaption();
}

void cNetworkMaster::WireSerial()
{
    uComm3* serial = m_CommSerial.get();
    connect(serial, &uComm3::DataReceived, this, [this](const QString& data, int32_t) {
        // Each arrival counts as traffic for the silence watch, even when it holds no complete
        // line.
        m_Silence.DataArrived(m_KeepAlive->Now());
        const cNetworkControl* control = Control();
        // One log line per line received, however the data was cut in reading.
        for (const std::string& raw : m_SerialFramer.Push(data.toStdString())) {
            const QString line = QString::fromStdString(raw);
            // Without a network control the line is logged raw. An empty result from the control's
            // processing logs nothing.
            const QString text = control ? control->SerialProcessString(line) : line;
            if (!text.isEmpty())
                m_Messenger->AddToCommLog(QStringLiteral("Msg-In:[F:Serial]") + text);
        }
    });
    connect(serial, &uComm3::LinkConnected, this, [this] {
        // The retry and the warning are settled first; the rest needs both splits and settings. In
        // profile mode 11 the new link is asked for its status at once.
        m_SerialRetry->Connected();
        m_Warnings.Succeeded(kContextSerial);
        const cNetworkControl* control = Control();
        if (!m_Splits || !control)
            return;
        SerialRemoteUID.clear();
        m_Silence.LinkEvent();
        if (control->SerialProfileMode == 11)
            m_CommSerial->Send(QStringLiteral("<Control cmd=\"STATUS?\" />"));
        UpdateNetMasterCaption();
    });
    // State changes, accepted connections and closed connections all reset the serial state in the
    // same way. LinkClosed resets nothing itself and only feeds the retry.
    connect(serial, &uComm3::LinkStateChanged, this, [this] { SerialLinkEvent(); });
    connect(serial, &uComm3::ConnectionAccepted, this, [this](int32_t, const QString&) { SerialLinkEvent(); });
    connect(serial, &uComm3::ConnectionClosed, this, [this](int32_t) { SerialLinkEvent(); });
    connect(serial, &uComm3::LinkClosed, this, [this] { m_SerialRetry->Failed(QStringLiteral("the link closed")); });
    connect(serial, &uComm3::ErrorOccurred, this, [this](int32_t number, const QString& text, int32_t reference) {
        // Follows the same rule as the master link: only client-link errors count, and only while
        // the retry wants the link and it is not connected. The first failure warns and later ones
        // only log.
        if (reference != uComm3::RefClientLink || !m_SerialRetry->Wanted() || m_CommSerial->Connected())
            return;
        if (m_SerialRetry->Attempts() == 0)
            m_Warnings.Failed(kContextSerial, number, text);
        else
            OpeningWarnings::LogOnly(kContextSerial, number, text);
        m_SerialRetry->Failed(text);
    });
}

void cNetworkMaster::WireMonitor()
{
    uComm3* monitor = m_CommMonitor.get();
    // A client link on the monitor control receives the status line at RefComPort; accepted
    // connections receive it at their own reference.
    connect(monitor, &uComm3::LinkConnected, this, [this] { SendSlaveStatusToRCS(uComm3::RefComPort); });
    connect(monitor, &uComm3::ConnectionAccepted, this, [this](int32_t index, const QString&) {
        // Accepted index 0 becomes reference 2. The close handler also removes index + 2, so both
        // sides use the same buffer key. A fresh parser replaces any buffer left under that key.
        const int32_t reference = index + 2;
        m_MonitorBuffers[reference] = MonitorElementParser();
        SendSlaveStatusToRCS(reference);
    });
    connect(monitor, &uComm3::ConnectionClosed, this, [this](int32_t index) {
        m_MonitorBuffers.erase(index + 2);
        // After a monitor connection closes, the split counts go to the master again and the
        // caption is redrawn.
        m_Messenger->SendSplitCountsToMaster();
        UpdateNetMasterCaption();
    });
    connect(monitor, &uComm3::DataReceived, this,
            [this](const QString& data, int32_t reference) { MonitorData(data, reference); });
}

void cNetworkMaster::MonitorData(const QString& data, int32_t reference)
{
    const cNetworkControl* control = Control();
    // Returns before touching the buffers when splits or settings are missing. Indexing with []
    // creates an empty parser for a reference not yet seen, so data always has a buffer to feed.
    if (!m_Splits || !control)
        return;
    // Monitor text is not logged; only its "CONNECT" requests act, and only
    // for the XML-like profile.
    const std::vector<MonitorElement> elements = m_MonitorBuffers[reference].Feed(data);
    for (const MonitorElement& element : elements) {
        // Control() is read again for each element, so an element after a CONNECT sees the
        // settings as that CONNECT's reopening left them.
        if (Control() && Control()->SerialProfileMode == 11 &&
            element.Cmd.compare(QLatin1String("CONNECT"), Qt::CaseInsensitive) == 0)
            MonitorConnect(element.Host, element.Port);
    }
}

void cNetworkMaster::MonitorConnect(const QString& host, const QString& port)
{
    cNetworkControl* control = Control();
    if (!control || host.isEmpty() || port.isEmpty())
        return;
    // Gathers this machine's name, its addresses and the ports this object uses, so
    // CheckSerialConnectTarget can refuse a target that points back here. An empty result comes
    // with a reason and changes nothing.
    SerialConnectFacts facts;
    facts.ComputerName = qdSystemFunctions.ComputerName();
    facts.OwnAddresses = SelfConnectCheck::MachineAddresses();
    // A control that is not listening contributes 0. The remote control falls back to the
    // configured slave port when it is not listening.
    facts.OwnPorts = {m_CommRemote->Listening() ? m_CommRemote->ListeningPort() : control->SlaveConnectionPort,
                      control->MasterVelmarControlPort, control->SerialMonitorPort,
                      m_CommSerial->Listening() ? m_CommSerial->ListeningPort() : 0,
                      m_CommMonitor->Listening() ? m_CommMonitor->ListeningPort() : 0};
    facts.AllowedPeerAddresses = control->AllowedPeerAddresses;
    QString reason;
    const QString target = CheckSerialConnectTarget(host, port, facts, &reason);
    if (target.isEmpty()) {
        WriteDebug(QStringLiteral("Monitor port: CONNECT refused: ") + reason);
        return;
    }
    WriteDebug(QStringLiteral("Monitor port: CONNECT moves the serial link to ") + target);
    // A master preset with that address is applied (saved, links reopened);
    // otherwise the address alone becomes the serial target.
    if (!control->SetMasterByName(target)) {
        control->SerialRemoteAddress = target;
        if (!control->WriteSettings(QString()))
            WriteDebug(QStringLiteral("Monitor port: the new serial address could not be saved"));
    }
    InitialiseNetworkSockets();
}

bool cNetworkMaster::SendSlaveStatusToRCS(int32_t DestReference)
{
    const cNetworkControl* control = Control();
    // Reference 0 is passed on unchanged; the header's rule is that it reaches every monitor
    // connection. The status line is built from the master mode and the serial remote address.
    if (DestReference < 0 || !control || control->SerialMonitorPort == 0 || control->SerialProfileMode != 11)
        return false;
    m_CommMonitor->Send(MonitorStatusLine(control->MasterMode, control->SerialRemoteAddress), DestReference);
    return true;
}

QString cNetworkMaster::PerformSerialCommand(const QString& Command)
{
    // The :: prefix calls the free function of the same name, which acts on the command target.
    return ::PerformSerialCommand(Command, *m_SerialCommands);
}

QString& cNetworkMaster::SerialDataBuffer()
{
    // Returns a reference to the engine's own buffer, so callers append to it directly before
    // calling ProcessSerialBuffer.
    return m_SerialEngine->SerialDataBuffer;
}

void cNetworkMaster::ProcessSerialBuffer()
{
    const cNetworkControl* control = Control();
    if (!control)
        return;
    // The settings are copied from the control on each call, so a profile change takes effect at
    // the next buffer run without rebuilding the engine.
    SerialEngineSettings settings;
    settings.ProfileMode = control->SerialProfileMode;
    settings.StartCode = control->SerialStartCode;
    settings.EndCode = control->SerialEndCode;
    settings.PacketLength = control->SerialPacketLength;
    settings.ControlString = control->SerialControlString;
    settings.IgnoreCommands = control->SerialIgnoreCommands;
    m_SerialEngine->ProcessSerialBuffer(settings);
}

// --- opening and closing the links -----------------------------------------------

bool cNetworkMaster::LoadSettings()
{
    // The serial and monitor controls get the debug level here; InitialiseNetworkSockets sets it
    // for the remote control. The split counts are sent only after the opening.
    const int32_t level = qdGeneralFunctions.DebugMode();
    m_CommMonitor->SetDebugLevel(level);
    m_CommSerial->SetDebugLevel(level);
    if (!InitialiseNetworkSockets())
        return false;
    m_Messenger->SendSplitCountsToMaster();
    return true;
}

void cNetworkMaster::ReportStep(const QString& context, bool ok, int32_t number, const QString& text)
{
    // Every opening step reports here, so each context ends as either succeeded or failed. The
    // error number and text matter only on failure.
    if (ok)
        m_Warnings.Succeeded(context);
    else
        m_Warnings.Failed(context, number, text);
}

QString cNetworkMaster::MasterTarget(const cNetworkControl& control) const
{
    // An empty result means no link. That happens for a blank address, for this computer's own
    // name, or for a target that SelfConnectCheck finds to be this master. An address without a
    // colon gets the default slave port, so host-a becomes host-a:6931, while host-a:7000 is kept
    // as it is.
    const QString address = control.MasterAddress.trimmed();
    if (address.isEmpty())
        return QString();
    if (address.compare(qdSystemFunctions.ComputerName(), Qt::CaseInsensitive) == 0)
        return QString();
    const QString target =
        address.contains(QLatin1Char(':')) ? address : address + QLatin1Char(':') + QString::number(DefaultSlavePort);
    // Never this network master itself (a loopback or own address on the
    // port it listens on for slaves).
    const SelfConnectCheck self(qdSystemFunctions.ComputerName(), SelfConnectCheck::MachineAddresses(),
                                m_CommRemote->Listening() ? m_CommRemote->ListeningPort() : control.SlaveConnectionPort,
                                m_Settings ? m_Settings->GUID : QString());
    if (self.IsOwnTarget(target)) {
        WriteDebug(QStringLiteral("Master address '") + address +
                   QStringLiteral("' names this network master itself: no connection"));
        return QString();
    }
    return target;
}

bool cNetworkMaster::OpenMasterLink(cNetworkControl& control)
{
    // The context is set even when no target results. An empty target returns true and leaves the
    // retry stopped. Otherwise the retry is started before the first Connect, and a failure there
    // warns at once and hands the retry its first failure.
    m_MasterContext = MasterContext(control.MasterAddress);
    m_MasterTarget = MasterTarget(control);
    if (m_MasterTarget.isEmpty())
        return true;
    m_CommRemote->SetRemoteTarget(m_MasterTarget);
    m_MasterRetry->Start();
    const bool ok = m_CommRemote->Connect();
    if (!ok) {
        m_Warnings.Failed(m_MasterContext, m_CommRemote->LastErrorNumber(), m_CommRemote->LastErrorText());
        m_MasterRetry->Failed(m_CommRemote->LastErrorText());
    }
    return ok;
}

void cNetworkMaster::OpenSerialLink(cNetworkControl& control)
{
    // Disabled serial, an empty remote address, a port number below 1 or an unknown mode each
    // return without opening or reporting anything. Only remote TCP uses the retry and stores
    // m_SerialTarget; a listening TCP port and a COM port are tried once. For a COM port the
    // number goes in as the remote target's text, so 3 becomes "3".
    if (!control.SerialEnabled)
        return;
    bool ok = true;
    switch (control.SerialMode) {
    case serRemoteTCP:
        if (control.SerialRemoteAddress.isEmpty())
            return;
        m_SerialTarget = control.SerialRemoteAddress;
        m_CommSerial->SetRemoteTarget(control.SerialRemoteAddress);
        m_SerialRetry->Start();
        ok = m_CommSerial->Connect();
        if (!ok)
            m_SerialRetry->Failed(m_CommSerial->LastErrorText());
        break;
    case serTCPPort:
        if (control.SerialPortNumber < 1)
            return;
        m_CommSerial->SetLocalPort(control.SerialPortNumber);
        ok = m_CommSerial->Listen();
        break;
    case serCOMMPort:
        if (control.SerialPortNumber < 1)
            return;
        m_CommSerial->SetRemoteTarget(QString::number(control.SerialPortNumber));
        m_CommSerial->SetHandshaking(control.SerialCommHandshaking);
        m_CommSerial->SetCommSettings(control.SerialCommSettings);
        ok = m_CommSerial->Connect();
        break;
    default: return;
    }
    // Remote TCP reports here too, so its first failure both warns and feeds the retry.
    ReportStep(kContextSerial, ok, m_CommSerial->LastErrorNumber(), m_CommSerial->LastErrorText());
}

bool cNetworkMaster::InitialiseNetworkSockets()
{
    // Both /NONETWORK and an unloaded window return true without touching any control.
    if (qdGeneralFunctions.StartupOptions().contains(QLatin1String("/NONETWORK"), Qt::CaseInsensitive))
        return true;
    if (m_Unloaded)
        return true;
    WriteDebug(QStringLiteral("InitialiseNetworkSockets"), 5, 1);

    m_CommRemote->SetDebugLevel(qdGeneralFunctions.DebugMode());
    // Master and loop state start clean at each opening, and the loop panel is hidden.
    m_State.HasMaster = false;
    m_State.LoopDetected = false;
    if (m_LoopPanelHandler)
        m_LoopPanelHandler(false);

    // A reopening ends whatever the last one asked for.
    m_MasterRetry->Stop();
    m_SerialRetry->Stop();
    m_MasterTarget.clear();
    m_SerialTarget.clear();

    // The serial and monitor controls are always closed. The remote control's client link is
    // closed per mode below, and its slave listener is handled after the switch.
    for (uComm3* comm : {m_CommMonitor.get(), m_CommSerial.get()}) {
        if (comm->Active())
            comm->Disconnect();
        if (comm->Listening())
            comm->StopListening();
    }

    cNetworkControl* control = Control();
    // Limits are set before any listen below, so each new listener gets them.
    ApplyListeningLimits(control);
    // Without settings the mode is mmNone, which closes the client link and the control server.
    // The other cases dereference control, which can only be non-null there.
    const int32_t mode = control ? control->MasterMode : mmNone;
    switch (mode) {
    case mmNone:
        if (m_CommRemote->Active())
            m_CommRemote->Disconnect();
        m_NetControl->Stop();
        m_NetControl->Close();
        break;
    case mmOnAirConnects: {
        // The client link is closed. The control server gets the application as its host only
        // once, then listens on the Velmar control port.
        if (m_CommRemote->Active())
            m_CommRemote->Disconnect();
        if (!m_NetControl->HostApp())
            m_NetControl->SetHostApp(QCoreApplication::instance());
        const bool ok = m_NetControl->Listen(control->MasterVelmarControlPort);
        ReportStep(kContextOnAir, ok, m_NetControl->LastErrorNumber(), m_NetControl->LastErrorText());
        break;
    }
    case mmNetworkMaster:
        // The server and any old client link close before the master link opens, so a changed
        // address gets a new connection. OpenMasterLink reports and retries its own failure, so
        // its result is not used here.
        m_NetControl->Stop();
        m_NetControl->Close();
        if (m_CommRemote->Active())
            m_CommRemote->Disconnect();
        OpenMasterLink(*control);
        break;
    case mmSerial:
        // Closes the client link and the server, then opens the serial link that the settings
        // describe.
        if (m_CommRemote->Active())
            m_CommRemote->Disconnect();
        m_NetControl->Stop();
        m_NetControl->Close();
        OpenSerialLink(*control);
        break;
    // An unknown mode leaves the client link and the server as they were.
    default: break;
    }

    // The monitor listener opens in any master mode, as long as serial is enabled and the port is
    // 1 or more.
    if (control && control->SerialEnabled && control->SerialMonitorPort >= 1) {
        m_CommMonitor->SetLocalPort(control->SerialMonitorPort);
        const bool ok = m_CommMonitor->Listen();
        ReportStep(kContextMonitor, ok, m_CommMonitor->LastErrorNumber(), m_CommMonitor->LastErrorText());
    }

    if (control) {
        // The slave port is set even when slaves are not allowed, and StopListening then closes
        // any listener left open. Without settings the listener is closed as well.
        m_CommRemote->SetLocalPort(control->SlaveConnectionPort);
        if (control->AllowSlaveConnections) {
            const bool ok = m_CommRemote->Listen();
            ReportStep(kContextSlaves, ok, m_CommRemote->LastErrorNumber(), m_CommRemote->LastErrorText());
        } else {
            m_CommRemote->StopListening();
        }
    } else {
        m_CommRemote->StopListening();
    }

    // The configuration goes to reference 0 and the caption is redrawn once every link is set.
    // QTimer::start restarts a running timer, so the next tick comes a full interval after this
    // opening.
    m_Messenger->SendNetMasterConfig(0);
    UpdateNetMasterCaption();
    m_Periodic.start();
    WriteDebug(QStringLiteral("Finish InitialiseNetworkSockets"), 5, 2);
    return true;
}

void cNetworkMaster::ApplyListeningLimits(const cNetworkControl* control)
{
    // A listener already open on another address moves when it listens again;
    // the peer list holds for the connections that come from now on.
    const QString bindAddress = control ? control->ListenBindAddress.trimmed() : QString();
    const QStringList allowedPeers = control ? control->AllowedPeerAddresses : QStringList();
    const qint64 maxUnsent = control ? qint64(control->MaxUnsentKiB) * 1024 : uComm3::DefaultMaxUnsentBytes;
    for (uComm3* comm : {m_CommRemote.get(), m_CommSerial.get(), m_CommMonitor.get()}) {
        comm->SetBindAddress(bindAddress);
        comm->SetAllowedPeers(allowedPeers);
        comm->SetMaxUnsentBytes(maxUnsent);
    }
    m_NetControl->SetBindAddress(bindAddress);
    m_NetControl->SetAllowedPeers(allowedPeers);
    m_NetControl->SetMaxUnsentBytes(maxUnsent);
    // The open-listener warning is logged once per object, at the first opening that finds an
    // empty peer list.
    if (allowedPeers.isEmpty() && !m_OpenListenersWarned) {
        m_OpenListenersWarned = true;
        WriteDebug(QStringLiteral("AllowedPeerAddresses is empty: every host that reaches the listening ports may "
                                  "connect (see the security notes on how to close them)"),
                   dbmStandard);
    }
}

void cNetworkMaster::Tick()
{
    // The keep-alive ticks even without settings, but the silence check needs the mode and the
    // profile. When that check fires, the silence watch is told of the reopening before
    // InitialiseNetworkSockets runs.
    m_KeepAlive->Tick();
    const cNetworkControl* control = Control();
    if (!control)
        return;
    const SerialDate now = m_KeepAlive->Now();
    if (m_Silence.IsSilent(now, control->MasterMode, control->SerialProfileMode)) {
        WriteDebug(QStringLiteral("Serial master silent for more than 40 s: reopening the links"));
        m_Silence.Reopened(now);
        InitialiseNetworkSockets();
    }
}

void cNetworkMaster::Unload()
{
    // m_Unloaded makes this run once and makes later InitialiseNetworkSockets calls return at
    // once.
    if (m_Unloaded)
        return;
    m_Unloaded = true;
    // The timer, both retries and the settings hook stop first, so nothing can start a reopening
    // while the controls shut down.
    m_Periodic.stop();
    m_MasterRetry->Stop();
    m_SerialRetry->Stop();
    if (m_ConfigurationHook)
        disconnect(m_ConfigurationHook);
    // After the reset Control() returns null, so the handlers and steps that check it do nothing.
    m_NetworkControl.reset();
    // Every control is disconnected from this object before it closes, so the signals raised while
    // closing reach no handler here.
    for (QObject* control : {static_cast<QObject*>(m_CommRemote.get()), static_cast<QObject*>(m_CommSerial.get()),
                             static_cast<QObject*>(m_CommMonitor.get()), static_cast<QObject*>(m_NetControl.get())})
        control->disconnect(this);
    m_NetControl->Stop();
    if (m_CommRemote->Active())
        m_CommRemote->Disconnect();
    m_CommRemote->StopListening();
    m_CommRemote->Shutdown();
    m_NetControl->Close();
    if (m_CommSerial->Listening())
        m_CommSerial->StopListening();
    if (m_CommSerial->Active())
        m_CommSerial->Disconnect();
    m_CommSerial->Shutdown();
    m_CommMonitor->Shutdown();
    // The monitor buffers and the connection table are emptied last, once no control can signal a
    // new connection.
    m_MonitorBuffers.clear();
    m_Connections->Clear();
}

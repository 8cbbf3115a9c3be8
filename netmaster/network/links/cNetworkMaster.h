#pragma once
// The network layer of the network master window: every network link of the
// program and the logic behind them, without any widget.
//
// Links: the control server for the on-air playout (velNetControl), the comm
// control for splits, slave network masters and the network director and
// for the client link to a higher network master (qdCommRemote), the custom
// serial control link (qdcommSerial) and its monitor port (qdCommMonitor).
// InitialiseNetworkSockets closes and reopens them as the master mode and
// the profile's network-control settings say; it runs at start-up, on every
// ConfigurationChanged of the settings, and when another part asks.
//
// Behind the links: the connection table (cConnections), the sending and
// logging (cNetworkMessenger), the command interpreter, and the 2-second
// timer that pings the network peers (cKeepAlive) and reopens the links when
// a serial master of the XML-like profile falls silent (SerialSilence).
//
// The client link to a higher network master, and a TCP serial client, come
// back by themselves after a drop or a failed attempt (LinkRetry); a retry
// connects that link again and nothing else. A link that fails to open warns
// once, without waiting (OpeningWarnings); retries only log.
//
// Every listening socket is bound to the settings' ListenBindAddress and keeps
// only the peers in AllowedPeerAddresses (both empty: every address, any peer).
//
// "/NONETWORK" among the start-up options keeps every link closed.
// User-interface thread only.

#include "netmaster/network/links/ICommConnections.h"
#include "netmaster/network/protocol/INetworkMasterWindow.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/links/OpeningWarnings.h"
#include "common/helpers/SerialDate.h"
#include "netmaster/network/links/SerialSilence.h"
#include "netmaster/network/serial/MonitorElementParser.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class ISplitCollection;
class ISplitMembership;
class LinkRetry;
class SerialPacketEngine;
class cSerialCommandTarget;
class cCommandInterpreter;
class cConnections;
class cKeepAlive;
class cNetworkControl;
class cNetworkLinksAdapter;
class cNetworkMessenger;
class cSettings;
class qdNetControlClient;
class uComm3;
class uNetControlServer;

class cNetworkMaster : public QObject, public INetworkMasterWindow, public ICommConnections
{
    Q_OBJECT
public:
    static constexpr int TimerIntervalMs = 2000;
    static constexpr int DefaultSlavePort = 6931;

    explicit cNetworkMaster(QObject* parent = nullptr);
    ~cNetworkMaster() override;

    // The profile settings (their network control's ConfigurationChanged
    // reopens the links) and the split collection; null while missing.
    void SetSettings(cSettings* settings);
    void SetSplits(ISplitCollection* splits, ISplitMembership* membership);

    // Start-up: opens the links, then reports the split counts to the master.
    bool LoadSettings();

    // --- INetworkMasterWindow ---------------------------------------------
    bool InitialiseNetworkSockets() override;
    void ShowLoopDetected() override;
    void UpdateNetMasterCaption() override;

    // What the window and the main window do on those calls.
    void SetCaptionHandler(std::function<void()> handler) { m_CaptionHandler = std::move(handler); }
    void SetLoopPanelHandler(std::function<void(bool shown)> handler) { m_LoopPanelHandler = std::move(handler); }

    // Closes every link and empties the connection tables (the window unloads).
    void Unload();

    // One tick of the periodic timer (keep-alive and serial silence).
    void Tick();
    bool TimerRunning() const { return m_Periodic.isActive(); }
    // Now for the keep-alive and the serial silence (tests step it by hand).
    void SetClock(std::function<SerialDate()> clock);

    // --- state and parts --------------------------------------------------
    bool HasMaster() const { return m_State.HasMaster; }
    bool LoopDetected() const { return m_State.LoopDetected; }
    NetworkMasterState& State() { return m_State; }
    const NetworkMasterState& State() const { return m_State; }
    cNetworkMessenger& Messenger() { return *m_Messenger; }
    cCommandInterpreter& Interpreter() { return *m_Interpreter; }
    cConnections& Connections() { return *m_Connections; }
    uComm3& CommRemote() { return *m_CommRemote; }
    uComm3& CommSerial() { return *m_CommSerial; }
    uComm3& CommMonitor() { return *m_CommMonitor; }
    uNetControlServer& NetControl() { return *m_NetControl; }
    const SerialSilence& Silence() const { return m_Silence; }
    LinkRetry& MasterLinkRetry() { return *m_MasterRetry; }
    LinkRetry& SerialLinkRetry() { return *m_SerialRetry; }

    // The text interpreter, as the window's ProcessMessage.
    bool ProcessMessage(const QString& MessageReference, const QString& strMessage, bool SilentMode,
                        int32_t SourceReference, bool FailNotification);

    // The serial link's id of its master (XML-like profile), cleared by its events.
    QString SerialRemoteUID;

    // --- custom serial control and its monitor port ---------------------------
    // Sends the monitor status line ("<Slave status=OK host=... port=... />")
    // to one monitor connection, or with 0 to all. False, sending nothing,
    // for a reference below 0, without a monitor port or outside profile
    // mode 11.
    bool SendSlaveStatusToRCS(int32_t DestReference);
    // Carries out one action code ("GR5", "BR", ...) and describes it.
    QString PerformSerialCommand(const QString& Command);
    // Runs the profile's packet engine over SerialDataBuffer(); nothing
    // appends to that buffer by itself.
    void ProcessSerialBuffer();
    QString& SerialDataBuffer();
    // What the "TE" command does besides being counted: the window shows its
    // test-command window.
    void SetTestCommandHandler(std::function<void()> handler) { m_TestCommandHandler = std::move(handler); }
    // Open monitor connections (references) with a receive buffer.
    int32_t MonitorConnectionCount() const { return static_cast<int32_t>(m_MonitorBuffers.size()); }

    // ICommConnections over qdCommRemote.
    void CloseConnection(int32_t reference) override;
    int16_t ConnectionCount() const override;

private:
    cNetworkControl* Control() const;
    void WireCommRemote();
    void WireNetControl();
    void WireSerial();
    bool OpenMasterLink(cNetworkControl& control);
    void OpenSerialLink(cNetworkControl& control);
    void ApplyListeningLimits(const cNetworkControl* control);
    QString MasterTarget(const cNetworkControl& control) const;
    void ReportStep(const QString& context, bool ok, int32_t number, const QString& text);
    void SerialLinkEvent();
    void WireMonitor();
    void MonitorData(const QString& data, int32_t reference);
    void MonitorConnect(const QString& host, const QString& port);

    NetworkMasterState m_State;
    std::unique_ptr<uComm3> m_CommRemote;
    std::unique_ptr<uComm3> m_CommSerial;
    std::unique_ptr<uComm3> m_CommMonitor;
    std::unique_ptr<uNetControlServer> m_NetControl;
    std::unique_ptr<cNetworkLinksAdapter> m_Links;
    std::unique_ptr<cNetworkMessenger> m_Messenger;
    std::unique_ptr<cCommandInterpreter> m_Interpreter;
    std::unique_ptr<cConnections> m_Connections;
    std::unique_ptr<cKeepAlive> m_KeepAlive;
    std::unique_ptr<LinkRetry> m_MasterRetry;
    std::unique_ptr<LinkRetry> m_SerialRetry;
    SerialSilence m_Silence;
    OpeningWarnings m_Warnings;
    QTimer m_Periodic;

    cSettings* m_Settings = nullptr;
    std::shared_ptr<cNetworkControl> m_NetworkControl;
    QMetaObject::Connection m_ConfigurationHook;
    ISplitCollection* m_Splits = nullptr;

    // What the last opening asked of the client links (a retry checks that
    // the settings still ask the same).
    QString m_MasterTarget;
    QString m_SerialTarget;
    // The context of the opening of each client link, for its warning.
    QString m_MasterContext;

    // The serial engines and what they act on; the monitor connections'
    // receive buffers by reference.
    std::unique_ptr<cSerialCommandTarget> m_SerialCommands;
    std::unique_ptr<SerialPacketEngine> m_SerialEngine;
    std::map<int32_t, MonitorElementParser> m_MonitorBuffers;
    std::function<void()> m_TestCommandHandler;

    std::function<void()> m_CaptionHandler;
    std::function<void(bool)> m_LoopPanelHandler;
    bool m_Unloaded = false;
};

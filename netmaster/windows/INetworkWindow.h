#pragma once
// What the main window and start-up need of the network master window: the
// links' state for the master panel and the counts, opening the links with
// the profile's settings, a connection's history, showing the window and
// unloading it at shut-down, and the sender that carries every message.
// The program adapts the network master window to this; tests record.
// User-interface thread only.

#include "netmaster/network/links/ConnectionInfo.h"
#include "netmaster/windows/MasterStatus.h"

#include <QString>
#include <cstdint>

class INetworkSender;
class QWidget;

class INetworkWindow
{
public:
    virtual ~INetworkWindow() = default;

    // A master is connected (control-server client or client link).
    virtual bool HasMaster() const = 0;
    // Opens the network links with the profile's settings; True in every case.
    virtual bool LoadSettings() = 0;
    // Closes and reopens every link (after a master change); True in every case.
    virtual bool InitialiseNetworkSockets() = 0;
    // The links as the master panel shows them.
    virtual MasterLinkState LinkState() const = 0;
    // Slave network masters connected, and splits connected as the window
    // counts them (IncludeOwn: this network master counted too).
    virtual int NumberSlavesConnected() const = 0;
    virtual int NumberSplitsConnected(bool IncludeOwn) const = 0;
    // The history text of a connection reference; empty when it has none.
    virtual QString ConnectionHistory(int32_t CommReference) const = 0;
    // The record of a connection reference; an empty record outside the table.
    virtual ConnectionInfo GetConnectionInfo(int32_t CommReference) const { return ConnectionInfo(); }
    // Shows the window modeless, owned by pOwner.
    virtual void ShowWindow(QWidget* pOwner) = 0;
    // Stops the control server and closes every link.
    virtual void Unload() = 0;
    // The sender of every message; lives as long as this object.
    virtual INetworkSender& Sender() = 0;
};

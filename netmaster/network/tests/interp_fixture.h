#pragma once
// The interpreter wired to recorders: the real sending logic over recorded
// links, a recorded split collection, real profile settings and a recorded
// network master window. Tests set the state they need and read what went
// out (Links.Sends), what the collection was told (Splits.Calls) and what the
// window was asked (Window.Calls).

#include "netmaster/network/protocol/INetworkMasterWindow.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/protocol/cCommandInterpreter.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/interp_fakes.h"

#include <QStringList>

class RecordingWindow : public INetworkMasterWindow
{
public:
    explicit RecordingWindow(NetworkMasterState& state) : m_State(state) { }
    QStringList Calls;

    bool InitialiseNetworkSockets() override
    {
        Calls << QStringLiteral("InitialiseNetworkSockets");
        m_State.LoopDetected = false;
        return true;
    }
    void ShowLoopDetected() override { Calls << QStringLiteral("ShowLoopDetected"); }
    void UpdateNetMasterCaption() override { Calls << QStringLiteral("UpdateNetMasterCaption"); }

private:
    NetworkMasterState& m_State;
};

struct InterpNetwork
{
    RecordingLinks Links;
    NetworkMasterState State;
    RecordingSplits Splits;
    cSettings Settings;
    cNetworkMessenger Messenger{Links, State};
    cCommandInterpreter Interpreter{Messenger};
    RecordingWindow Window{State};

    InterpNetwork()
    {
        // A profile read makes the cart-group name holders (and a GUID, set below).
        Settings.ReadSettings(QStringLiteral("interp"));
        Messenger.SetSplits(&Splits);
        Messenger.SetSettings(&Settings);
        Interpreter.SetWindow(&Window);
        Interpreter.SetMachineAddresses([] {
            return QStringList{QStringLiteral("10.1.1.1"), QStringLiteral("fe80::1")};
        });
        Control().MasterMode = mmOnAirConnects;
        Control().RespondLogPlayCommands = true;
        Control().RespondLogOtherCommands = true;
        Control().SlaveConnectionPort = 6931;
        Settings.GUID = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
        State.GrowTo(6);
    }
    cNetworkControl& Control() { return *Settings.NetworkControl; }

    bool Process(const QString& message, int32_t source, bool fail = false)
    {
        return Interpreter.ProcessMessage(QStringLiteral("[F:x]"), message, true, source, fail);
    }
    // The messages sent, as text, to one destination.
    QStringList SentTo(int32_t destination) const
    {
        QStringList texts;
        for (const LinkSend& send : Links.Sends) {
            if (send.Destination == destination) {
                QString data = send.Data;
                if (data.endsWith(QLatin1String("\r\n")))
                    data.chop(2);
                texts << data;
            }
        }
        return texts;
    }
};

inline SerialDate At(const char* text)
{
    return qdDateFunctions.TextToSerialDate(QString::fromUtf8(text));
}

#pragma once
// Stand-ins for the connection handling's neighbours: the comm control's
// close and count, and the split collection's membership calls, recorded.

#include "netmaster/network/links/ICommConnections.h"
#include "netmaster/contracts/ISplitMembership.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/protocol/cCommandInterpreter.h"
#include "netmaster/network/links/cConnections.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/interp_fakes.h"
#include "netmaster/network/tests/netwin_print.h"

#include <QStringList>
#include <vector>

class RecordingComm : public ICommConnections
{
public:
    std::vector<int32_t> Closed;
    int16_t Count = 0;

    void CloseConnection(int32_t reference) override { Closed.push_back(reference); }
    int16_t ConnectionCount() const override { return Count; }
};

// Records membership calls and keeps the split recorder's membership in step,
// so the connection logic sees the splits it added.
class RecordingMembership : public ISplitMembership
{
public:
    explicit RecordingMembership(RecordingSplits& splits) : m_Splits(splits) { }

    QStringList Calls;

    void AddSplit(int32_t commRef, const QString& name, const QString& address) override
    {
        Calls << QStringLiteral("AddSplit(%1,%2,%3)").arg(commRef).arg(name, address);
        m_Splits.SplitRefs.insert(commRef);
        m_Splits.Names << name;
    }
    void ConnectionClosed(int32_t commRef) override
    {
        Calls << QStringLiteral("ConnectionClosed(%1)").arg(commRef);
        m_Splits.SplitRefs.erase(commRef);
    }
    void SetSplitIdentity(int32_t commRef, const QString& name, const QString& address) override
    {
        if (m_Splits.HasSplitOnCommRef(commRef))
            Calls << QStringLiteral("SetSplitIdentity(%1,%2,%3)").arg(commRef).arg(name, address);
    }
    void NotifyMasterBreaksChanged() override { Calls << QStringLiteral("NotifyMasterBreaksChanged"); }

private:
    RecordingSplits& m_Splits;
};

inline const QString kOwnGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
inline const QString kSplitGuid = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

inline QString SplitHandshake(const QString& guid, const QString& app = QStringLiteral("VelmarNet3"))
{
    return QStringLiteral("+Connected AppName=\"%1\" Version=\"3.1.0\" GUID=\"%2\"\r\n").arg(app, guid);
}

// The connection handling wired to recorders: the real interpreter and
// sending logic, recorders for the links, the comm control and the splits.
struct ConnectionsRig
{
    RecordingLinks Links;
    NetworkMasterState State;
    RecordingSplits Splits;
    RecordingComm Comm;
    RecordingMembership Membership{Splits};
    cSettings Settings;
    cNetworkMessenger Messenger{Links, State};
    cCommandInterpreter Interpreter{Messenger};
    cConnections Connections{State, Messenger, Comm};

    ConnectionsRig()
    {
        Messenger.SetSplits(&Splits);
        Messenger.SetSettings(&Settings);
        Settings.GUID = kOwnGuid;
        Settings.NetworkControl->MasterMode = mmNetworkMaster;
        Connections.SetInterpreter(&Interpreter);
        Connections.SetMembership(&Membership);
        Connections.SetIdentity(QStringLiteral("VelmarNetMaster3"), QStringLiteral("2.05.0007"));
        Links.RemoteTarget = QStringLiteral("upper:6931");
    }

    // The lines the interpreter was given, as its log lines show them.
    QStringList Interpreted() const
    {
        QStringList lines;
        for (const QString& line : Splits.ComLogFile)
            if (line.startsWith(QLatin1String("PrcMsg:")))
                lines << line;
        return lines;
    }
    // What was sent to one reference, in order.
    QStringList SentTo(int32_t reference) const
    {
        QStringList sent;
        for (const LinkSend& send : Links.Sends)
            if (send.Destination == reference)
                sent << send.Data;
        return sent;
    }
    // A split connection that has shaken hands, with the traffic so far forgotten.
    void Join(int32_t index, const QString& name, const QString& guid)
    {
        Connections.ConnectionAccepted(index, name);
        Connections.DataReceived(SplitHandshake(guid), index + 2);
    }
};

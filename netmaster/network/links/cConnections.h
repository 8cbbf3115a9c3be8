#pragma once
// The connection table of the network master's comm control and the events
// that fill it: incoming connections of splits, slave network masters and
// the network director (references 3 and up), the client link to a higher
// network master (2), and the control server of the on-air playout.
//
// For each connection it keeps the handshake values, the received text not
// yet ended by a line end, and a dated history of the lines in and out
// (at most HistoryLimit characters). Received data is cut into lines
// (LineFramer: CR LF, CR or LF end a line, also when the CR ends one piece
// and the LF starts the next; a backspace deletes the character before it;
// a line in progress is bounded); each line goes to the command interpreter,
// and a line it does not handle is answered "+FAIL " and the line.
//
// The "+Connected" handshake is sent on every new connection and on the
// client link when it opens. A split's service or network master that shakes
// hands on an incoming connection becomes a split; when another connection
// still holds its GUID (the same split coming back before its old connection
// was seen to close) that stale connection is closed and the new one takes
// its place. A handshake without a GUID matches no other connection.
//
// A handshake on the client link that carries this network master's own GUID
// shows that the "higher" master is this network master itself, reached by an
// address that was not recognised as its own: the link is closed, the rest of
// what came with the handshake is dropped, and the own-master handler stops
// the link from being connected again until the links are reopened.
//
// Plain logic over narrow interfaces; the network master feeds it the
// events of its controls. User-interface thread only.

#include "netmaster/network/links/ConnectionInfo.h"
#include "netmaster/network/protocol/LineFramer.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <QObject>
#include <map>

class ICommConnections;
class ISplitMembership;
class INetworkMasterWindow;
class cCommandInterpreter;
class cNetworkMessenger;
struct NetworkMasterState;

class cConnections
{
public:
    static constexpr int HistoryLimit = 20480;
    // How far the kept record may run past HistoryLimit before it is cut.
    static constexpr int HistorySlack = 4096;
    // An incoming connection that has not shaken hands within this time is closed.
    static constexpr int HandshakeWaitMs = 10000;

    cConnections(NetworkMasterState& state, cNetworkMessenger& messenger, ICommConnections& comm);

    void SetInterpreter(cCommandInterpreter* interpreter) { m_Interpreter = interpreter; }
    void SetMembership(ISplitMembership* membership) { m_Membership = membership; }
    void SetWindow(INetworkMasterWindow* window) { m_Window = window; }
    // The name and version this network master gives in its handshake
    // (the GUID comes from the profile settings).
    void SetIdentity(const QString& appName, const QString& version);
    // The time of history entries (tests; empty: the system clock).
    void SetClock(std::function<QDateTime()> clock) { m_Clock = std::move(clock); }
    // Called when the client link was refused because its master is this
    // network master itself (the network master stops the link's retries).
    void SetOwnMasterHandler(std::function<void()> handler) { m_OwnMasterHandler = std::move(handler); }

    // How long an incoming connection may stay without a handshake (tests).
    void SetHandshakeWait(int milliseconds) { m_HandshakeWaitMs = milliseconds; }

    // The handshake this network master sends.
    QString HandshakeMessage() const;

    // --- events of the comm control ------------------------------------
    void ConnectionAccepted(int32_t Index, const QString& RemoteName);
    void DataReceived(const QString& Data, int32_t Reference);
    void DataSent(const QString& Data, int32_t Reference);
    void ConnectionClosed(int32_t Index);
    void LinkConnected();
    void LinkClosed();

    // --- events of the control server ----------------------------------
    // The client's texts (name, detail, address); null: no client object.
    struct ClientTexts
    {
        QString Name;
        QString Detail;
        QString Address;
    };
    void NetControlGranted(const ClientTexts* client);
    void NetControlDenied(const ClientTexts* client);
    void NetControlEnded(const ClientTexts* client);
    void MessageReceived(const QString& Text);
    QString StatusText() const;

    // --- lookups -------------------------------------------------------
    // A copy of the slot for references 1 up to the top of the table; an
    // empty record otherwise.
    ConnectionInfo GetConnectionInfo(int32_t Reference) const;
    int32_t GetHighestConnectionReference() const;

    // Forgets every slot and every line in progress (the window unloads).
    void Clear();

private:
    QString Tag(int32_t reference) const;
    void AddHistory(ConnectionInfo& slot, const QString& text, bool received);
    // Cuts a record to HistoryLimit characters from a line start.
    static void CutHistory(QString& history);
    void HandleLine(int32_t reference, const QString& line);
    void HandshakeReceived(int32_t reference, const QString& line);
    bool IsOwnGUID(const QString& guid) const;
    void RefuseOwnMaster();
    void ResetSlot(int32_t reference);
    LineFramer& FramerOf(int32_t reference);
    void UpdateCaption();
    void CloseWithoutHandshake(int32_t reference, quint64 serial);
    bool TakeBeforeHandshake(int32_t reference, ConnectionInfo& slot, const QString& firstWord);
    bool RefuseConfig(int32_t reference, const QString& line);

    NetworkMasterState& m_State;
    cNetworkMessenger& m_Messenger;
    ICommConnections& m_Comm;
    cCommandInterpreter* m_Interpreter = nullptr;
    ISplitMembership* m_Membership = nullptr;
    INetworkMasterWindow* m_Window = nullptr;
    QString m_AppName;
    QString m_Version;
    std::function<QDateTime()> m_Clock;
    std::function<void()> m_OwnMasterHandler;
    bool m_MasterRefused = false;            // the client link is being closed as this network master itself
    std::map<int32_t, LineFramer> m_Framers; // by reference
    qint64 m_StampSecond = 0;                // second of m_Stamp
    uint64_t m_StampEvent = 0;
    QString m_Stamp; // date text of history entries, blank included
    int m_HandshakeWaitMs = HandshakeWaitMs;
    quint64 m_NextSerial = 0; // last serial given to an accepted connection
    QObject m_TimerOwner;     // owns the handshake timers; they end with this object
};

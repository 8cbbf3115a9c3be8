#pragma once
// One record per connection reference of the network master's comm control
// (index = reference; slots 3 and above are incoming connections, slot 2 the
// link to a higher network master). The connection table is a plain vector
// of these, grown one empty slot at a time up to the highest reference seen.

#include "common/helpers/SerialDate.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <vector>

struct ConnectionInfo
{
    QString AppName;               // application name from the peer's "+Connected" handshake
    QString Version;               // version text from the handshake
    QString RemoteName;            // the peer's name from the accept event; its tag in the log
    QString GUID;                  // the peer's GUID from the handshake
    bool IsNetworkPeer = false;    // a split service or network master on an incoming connection
    int16_t NumberSlaves = 0;      // slaves the peer reports behind it
    int16_t NumberSplits = 0;      // splits the peer reports behind it
    QString SlaveGUIDs;            // GUIDs the peer reports, separated by blanks
    bool IsDirector = false;       // the peer is the network director
    bool Handshaken = false;       // the peer's "+Connected" has come
    bool EarlyLinesLogged = false; // lines before the handshake were noted in the debug log
    quint64 Serial = 0;            // which accepted connection holds the slot (0: none)
    SerialDate LastHealthSent;     // when the last keep-alive "?" went out (day 0: never)
    SerialDate LastHealthReply;    // when the last "*" came back
    int16_t NumHealthPending = 0;  // keep-alive questions not yet answered
    double RoundTrip = 0.0;        // seconds from the last question to its answer
    QString ReceiveBuffer;         // received text not yet ended by a line end
    QString History;               // dated record of lines in and out (kept up to 4096 characters past
                                   // 20480; GetConnectionInfo gives at most 20480)
};

using ConnectionTable = std::vector<ConnectionInfo>;

#pragma once
// The two ways a message leaves the network master. The network master window
// implements this over its comm control and control server; the split logic and
// the command interpreter only ever send through it, so tests can record sends.
//
// A send never closes a connection or removes a split before it returns: code
// that loops over the split list may send from inside the loop.

#include <QString>
#include <cstdint>

// Connection references that name a peer in every send and every command.
enum enCommReference : int32_t
{
    crOnAirProgram = -1, // the on-air playout on the control server
    crAll = 0,           // every connection (as a source: a local button or hardware line)
    crSerialPort = 1,    // the comm control's COM-port slot, never opened for the TCP links
    crMasterLink = 2,    // the link to a higher network master
    // 3 and above: incoming connections
};

class INetworkSender
{
public:
    virtual ~INetworkSender() = default;

    // Sends one message to a connection reference (-1, 0 = all, 1, 2 or an
    // incoming connection). Lines on the comm control get CR LF appended; the
    // control server gets the message as it is. With addToLog the message is
    // written to the communication log first. Returns True as the window does.
    virtual bool SendMessageToNetwork(const QString& strMessage, int32_t Destination, bool AddToLog) = 0;

    // Sends one message to this network master's own master as the master mode
    // says (on-air playout, higher network master or nobody). False when
    // nothing could be sent (loop detected, serial or unknown mode).
    virtual bool SendMessageToMaster(const QString& strMessage) = 0;
};

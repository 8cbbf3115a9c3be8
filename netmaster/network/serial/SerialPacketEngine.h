#pragma once
// The serial packet engines: they cut the serial data buffer into packets and
// carry out the command each packet stands for.
//
// Profile mode 1, the code engine: packets framed by a start code, an end code
// and/or a fixed length; each packet is looked up in the profile's incoming
// code list ("<code>=<action code> " entries) and its action code carried out
// (SerialCommand.h). Text that is no packet is written to the communication
// log file as "DISCARD : <text> : <reason>".
//
// Profile mode 11, the XML-like engine: "@" and one more character (nothing),
// "Y" packets of 14 characters that cue a break ("Yxhh:nn:ssxooo": the time of
// day in characters 3 to 10, a break offset in 12 to 14), "<...>" elements of
// which "<Master UID=...>" names the serial master; CR and any other character
// are dropped one at a time.
//
// Text searches ignore letter case. A run never waits: it stops at the first
// packet that is not complete yet, which stays in the buffer for the next run.
// A run does not start again from inside itself (a command that raises an
// event which asks for another run). Plain logic; user-interface thread only.

#include <QString>
#include <cstdint>

class ISerialCommandTarget;

// The serial profile's values the engines use.
struct SerialEngineSettings
{
    int32_t ProfileMode = 0; // 1 code packets, 11 XML-like; others do nothing
    QString StartCode;       // decoded; empty: none
    QString EndCode;         // decoded; empty: none
    int16_t PacketLength = 0;
    QString ControlString;       // "<code>=<action code> " entries
    bool IgnoreCommands = false; // set by a hardware line: packets change nothing
};

class SerialPacketEngine
{
public:
    explicit SerialPacketEngine(ISerialCommandTarget& target) : m_Target(target) { }

    // Received serial text waiting for the engine.
    QString SerialDataBuffer;

    // Runs the engine of the profile mode over SerialDataBuffer; does nothing
    // while a run is going on.
    void ProcessSerialBuffer(const SerialEngineSettings& settings);
    bool Processing() const { return m_Processing; }

private:
    void RunCodeEngine(const SerialEngineSettings& settings);
    void RunXmlEngine(const SerialEngineSettings& settings);
    void Discard(qsizetype count, const char* reason);
    void CarryOutPacket(const QString& packet, const SerialEngineSettings& settings);
    void CueFromYPacket(const QString& packet);

    ISerialCommandTarget& m_Target;
    bool m_Processing = false;
};

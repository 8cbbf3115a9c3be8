#pragma once
// An RS232 line controller: 8 contact lines on a COM port, each an input or
// an output, spoken to with carriage-return-ended messages:
//
//   to the controller    "!C" mask    configure: bit n-1 set for each input line n
//                        "!W" bits    set the outputs: bit n-1 = output line n's bit
//                        "!R"         ask for the inputs
//   from the controller  "!I" value   the input byte: bit n-1 = line n's electrical state
//                        "!A", "!N", anything else starting with "!": no effect
//
// Numbers are decimal digits without sign, blank or leading zeros. Text
// before a "!" is line noise and dropped; replies are taken in upper case.
// The reply buffer is bounded: a reply that has not ended within
// kMaxReplyLength characters is dropped up to the next "!". An adapter that
// vanishes or could not be opened is tried again every kReopenIntervalMs by
// the poll, and "!C" is sent again once it is back.
//
// User-interface thread only; the receive handler never re-enters itself
// (a callback that runs the event loop gets its text taken afterwards).

#include "netmaster/hardware/SerialLine.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

class HardwareCardHost;

class RS232LineController
{
public:
    static constexpr int kMaxReplyLength = 32;
    static constexpr int64_t kReopenIntervalMs = 5000;

    RS232LineController(int Card, HardwareCardHost& Host, SerialLineFactory Factory);
    ~RS232LineController();

    // Opens the card's COM port (gHWCards[Card].Reference) and sends "!C".
    // Returns whether the card needs the poll: false only when the port
    // number is outside 1 to 16. A port that fails to open is reported (once
    // per failure episode) and tried again by the poll.
    bool Open();
    void Close();
    bool IsOpen() const;

    // One poll step: bit 1 of DoHardware asks for the inputs ("!R" when a
    // line is an input), bit 2 drives the outputs ("!W" when the bits differ
    // from LastOutput, which then holds them; -1 means never sent).
    void Poll(int DoHardware, int16_t& LastOutput);

    // Takes the received text (the line's receive event).
    void OnReceive();

    // The "!C" mask of the card's lines 1 to 8.
    static int InputMask(int Card);

private:
    bool OpenLine(bool Reopening);
    void Send(const QByteArray& Message);
    void TakeReply(const QByteArray& Reply);
    void TakeInputs(const QByteArray& Digits);
    QString PortText() const;
    QString ReportKey() const;

    int m_lCard;
    HardwareCardHost& m_rHost;
    SerialLineFactory m_Factory;
    std::unique_ptr<SerialLine> m_pLine;
    QByteArray m_Buffer;
    int64_t m_lNextReopenMs = 0;
    bool m_bWanted = false;   // the port should be open
    bool m_bReopened = false; // LastOutput must be sent again
    bool m_bInHandler = false;
    bool m_bMoreArrived = false;
};

#pragma once
// The line settings of a COM port as the serial profile writes them:
// "baud,parity,data bits,stop bits", for example "9600,n,8,1".
//
// Parity is one letter without regard to case: n none, e even, o odd, m mark,
// s space. Data bits 5 to 8; stop bits 1, 1.5 or 2. A missing field after the
// baud rate takes the value of "9600,n,8,1" for that field. Blanks around the
// fields are ignored.

#include <QString>
#include <cstdint>

struct SerialLineSettings
{
    int32_t BaudRate = 9600;
    char Parity = 'n'; // 'n', 'e', 'o', 'm' or 's'
    int32_t DataBits = 8;
    int32_t StopBitsTimesTwo = 2; // 2 one, 3 one and a half, 4 two

    // Reads text into a settings record. False, with error set to what is
    // wrong, when a field is not one of the accepted values.
    static bool Parse(const QString& text, SerialLineSettings& settings, QString& error);
};

// Handshaking codes of a COM port: 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 RTS/CTS
// and XON/XOFF (the serial port driver offers one kind at a time: for 3 the
// XON/XOFF part is set on the line directly, ComPortFlowControl.h).
enum enComHandshaking : int32_t
{
    comNone = 0,
    comXOnXOff = 1,
    comRTS = 2,
    comRTSXOnXOff = 3,
};

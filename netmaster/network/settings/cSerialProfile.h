#pragma once
// One serial profile file (".ns3") as the network control reads it: the
// profile mode, the monitor port, the framing codes and the incoming code
// list. The ignore sections and the on-air item templates of the same file
// are read by their own classes (cTextField, cZorbaneFileSource).

#include <QString>
#include <cstdint>

class cSerialProfile
{
public:
    QString ProfileName;            // [General] ProfileName, "No Name Found"
    int32_t ProfileMode = 1;        // [General] ProfileMode
    int32_t MonitorPort = 0;        // [General] MonitorPort, 0 = none
    int32_t IgnoreSectionCount = 0; // [Logging] IgnoreSectionCount
    QString StartCode;              // [CommandCodes] StartCode, decoded
    QString EndCode;                // [CommandCodes] EndCode, decoded
    int16_t PacketLength = 0;       // [CommandCodes] PacketLength
    QString ControlString;          // the incoming code list

    // Reads the file. False, changing nothing, when it is missing or empty.
    bool Read(const QString& FileName);

    // The decoding of serial codes, which is the URL text decoding of the
    // internet helpers (UrlDecodeText2): every "+" becomes a blank; then each
    // "%" takes the (up to) two characters after it: when they are
    // hexadecimal digits, the character of that code (Windows-1252), else "%"
    // and those characters as written. The next "%" is looked for after them.
    static QString DecodeCode(const QString& text);

    // The incoming code list of an [IncomingSerialCodes] section given as its
    // entries each ended by a NUL character: for each entry with a code before
    // its "=", the decoded code with its "=", the action code (GR<group>,
    // CA<cart>, BR, KI, TE, or the action text as it is) and one blank. Only
    // the first 30,000 characters of the section are used.
    static QString BuildIncomingCodeList(const QString& sectionEntries);

    // The number a text starts with, as the action texts give it: blanks,
    // tabs and line feeds are skipped wherever they are; reading stops at the
    // first character that cannot continue a decimal number; no number gives 0.
    static double LeadingNumber(const QString& text);
};

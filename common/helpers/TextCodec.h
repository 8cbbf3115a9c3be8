// Text files the suite reads are UTF-8 when valid, else Windows-1252; single
// "ANSI" character codes use Windows-1252 too.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QByteArray>
#include <QString>

class QDHELPERS_EXPORT TextCodec
{
public:
    // UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark is
    // dropped), else Windows-1252.
    static QString DecodeFileText(const QByteArray& baBytes);
    // The character of one Windows-1252 byte.
    static QChar AnsiToChar(unsigned char bCode);
    // The Windows-1252 byte of a character; false when it has none.
    static bool CharToAnsi(QChar ch, unsigned char* pbCode);
};

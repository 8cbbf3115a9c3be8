// Writes a QTextDocument as rich text that RtfReader (and word processors)
// read back: one paragraph per block, each run of text in its own group with
// its bold, italic, underline, size and colour; "\", "{" and "}" escaped,
// characters of Windows-1252 as \'hh and others as \uN.
#pragma once

#include <QByteArray>

class QTextDocument;

class RtfWriter
{
public:
    static QByteArray Write(const QTextDocument& document);
};

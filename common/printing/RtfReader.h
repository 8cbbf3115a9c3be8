// Reads the rich text that the product's text files use into a QTextDocument:
// paragraphs and line breaks, tabs, bold, italic, underline, font size and
// colour (with the colour table), the escapes \\ \{ \} \'hh (Windows-1252)
// \uN (with \ucN) \~ \- \_, and ignorable destinations ({\* ...}, font table,
// style sheet, document information, pictures, headers and footers), which are
// skipped. Unknown control words are ignored. The file is treated as hostile:
// groups nest at most MaxGroupDepth deep (deeper input is refused, not read),
// control-word names and numbers are bounded and a font size out of range is
// ignored.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

class RtfReader
{
public:
    static constexpr int MaxGroupDepth = 64;

    // Replaces the document's contents with the rich text. False (the document
    // left empty, *pstrError saying why) when the bytes are not rich text or
    // nest groups deeper than MaxGroupDepth.
    static bool Read(const QByteArray& baRtf, QTextDocument* pDocument, QString* pstrError = nullptr);
    // True when the bytes start like rich text ("{\rtf", blanks before allowed).
    static bool LooksLikeRtf(const QByteArray& baBytes);
};

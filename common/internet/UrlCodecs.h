// The URL text codecs of the internet class. Character codes are the
// Windows-1252 ("ANSI") codes; a character without one counts as "?" (63).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Longest text (characters, or bytes for the byte form) that the encoders take.
constexpr int kUrlEncodeMaxLength = 32767;

// Blank -> "+" when bReplaceSpaces, else kept; URL-safe characters
// (qdGeneralFunctions.CharInClass class 2) kept; any other -> "%" & two
// upper-case hex digits. Nothing (an overflow) for a text longer than
// kUrlEncodeMaxLength.
std::optional<QString> UrlEncodeText(const QString& strSource, bool bReplaceSpaces);

// ASCII letters and digits kept, blank -> "+", any other -> "%XX".
std::optional<QString> UrlEncodeText2(const QString& strSource);

// Byte form: ASCII letters kept, 32 -> "+", any other byte (digits too) -> "%XX".
std::optional<QString> UrlEncodeBytes2(const QByteArray& baSource);

// "%" & two hex digits -> that byte; "+" -> 32; any other character -> its
// code's low byte. A "%" without two hex digits after it is kept as byte 37.
QByteArray UrlDecodeBytes2(const QString& strSource);

// "+" -> blank, then each "%" with one or two hex digits after it -> the
// character of that code; a "%" followed by anything else is kept with the
// (up to) two characters after it, and the next "%" is looked for after them.
QString UrlDecodeText2(const QString& strSource);

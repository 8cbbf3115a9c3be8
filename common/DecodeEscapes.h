// Brace escapes of serial codes: "{" + a digit or A-F + any character + "}"
// is the character whose Windows-1252 code the two characters spell in
// hexadecimal (reading stops at the first non-hex character, small letters
// counting: "{4a}" and "{4A}" are "J", "{4Z}" is code 4). Any other "{" is
// removed with the three characters after it (or as many as there are).
// One pass from left to right: a "{" that an escape produced is kept.
#pragma once

#include <QString>

QString DecodeEscapes(const QString& strText);

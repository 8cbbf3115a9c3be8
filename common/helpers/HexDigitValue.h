// The value of one hexadecimal digit, for the readers of "{XX}" escapes,
// "%XX" URL codes and hexadecimal numbers.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QChar>

// 0 to 15 for "0" to "9", "A" to "F" and "a" to "f"; -1 for any other character.
QDHELPERS_EXPORT int HexDigitValue(QChar ch);

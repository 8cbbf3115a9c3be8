// Number texts of the audio engine's settings: written in the C locale with "."
// (at most 7 significant digits, no exponent, no trailing zeros), read as the
// number at the start of a text with "." as the only decimal mark.
#pragma once

#include <QString>

// The number at the start of strText: leading blanks skipped, an optional sign,
// digits with at most one ".", an optional exponent ("1.5e2"). A text without
// a number there gives 0 ("abc", "", "-").
double LeadingNumber(const QString& strText);

// "12.5", "0", "-110", "18.1": a 32-bit float's value as text.
QString FloatText(double dValue);

#pragma once
// Numbers in the text protocol, written and read the same way on every
// computer whatever its region: "." is the only decimal mark, because a comma
// inside a comma-separated message would split an item.
//
// Reading follows the protocol's leading-number rule; turning a value into an
// integer refuses values outside the integer's range instead of wrapping them
// (65548 must not become group 12).

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace WireNumbers {

// The leading-number value of a text: blanks, tabs, CR and LF are ignored
// anywhere; then an optional sign, digits, an optional "." with fraction
// digits and an optional exponent ("E" or "D", optional sign, digits) are read
// up to the first other character. "&H" and "&O" start a hexadecimal or octal
// integer. A text without a number gives 0. The result may be infinite when
// the exponent is huge; the conversions below refuse such values.
double LeadingNumberValue(QStringView strText);

// Rounds to the nearest integer, halves to the even neighbour. Empty when the
// value is not finite or the rounded value lies outside the integer's range.
std::optional<int16_t> ToInt16(double dValue);
std::optional<int32_t> ToInt32(double dValue);

// The value as a 32-bit float; empty when it is not finite or too large for one.
std::optional<float> ToSingle(double dValue);

// A 32-bit float as the protocol writes lengths and seconds: at most seven
// significant digits, "." as the decimal mark, no exponent, no trailing zeros,
// no leading blank, "-" before a negative value ("12.5", "0", "0.1", "-1").
// A value that is not finite is written "0".
QString FormatSingle(float fValue);

} // namespace WireNumbers

#pragma once
// The protocol's strict reading of a number: the whole text, apart from
// surrounding blanks, must be one number ("12", "-1", "12.5", "1e3"), with "."
// as the only decimal mark whatever the computer's region. Used where a
// handler tests that a text is numeric before taking it (lengths, the group of
// "CG PLAYED", the day and seconds of "AD_PLAY" and "AD_CUE"); other fields
// use the leading-number reading of WireNumbers.

#include <QStringView>
#include <optional>

namespace NumericText {

// The value; empty when the text is not one finite number.
std::optional<double> Value(QStringView strText);

} // namespace NumericText

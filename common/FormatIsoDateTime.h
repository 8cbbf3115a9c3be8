// The text form of a SerialDate in messages, files and the store:
// "YYYY-MM-DDThh:nn:ss", with "." and the hundredths only when they are not 0.
#pragma once

#include "common/helpers/SerialDate.h"
#include <QString>

QString FormatIsoDateTime(const SerialDate& sd);

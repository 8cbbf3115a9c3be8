// The date-time record of breaks and timing records: a day number on the OLE
// date scale (day 0 = 1899-12-30; 0 or less means "no date") and the seconds
// since that day's midnight. Arithmetic and text forms: cqdDateFunctions.
#pragma once

#include <cstdint>

struct SerialDate
{
    int32_t Date = 0;  // day number, 1899-12-30 is day 0
    float Time = 0.0f; // seconds since midnight, 0 <= Time < 86400 once normalised
};

static_assert(sizeof(SerialDate) == 8, "SerialDate is two 32-bit fields");

#include "common/FormatIsoDateTime.h"

#include "common/helpers/cqdDateFunctions.h"

QString FormatIsoDateTime(const SerialDate& sd)
{
    // Format 1 of the date and format 2 of the time would each round on their
    // own; the combined format carries a time that rounds to midnight into the
    // next day's date.
    return qdDateFunctions.SerialDateToText(sd, 2);
}

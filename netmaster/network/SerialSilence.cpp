/*
 * Tells when a serial master in profile mode 11 has gone silent. Data must have arrived at some
 * time, none within SilenceSeconds, and no reopen within SilenceSeconds either, so reopens come at
 * least that far apart.
 */
#include "SerialSilence.h"

#include "cKeepAlive.h"
#include "cNetworkControl.h"

void SerialSilence::Reopened(const SerialDate &now)
{
    mLastReopen = now;
}

bool SerialSilence::IsSilent(const SerialDate &now, int32_t masterMode, int32_t serialProfileMode) const
{
    if (masterMode != mmSerial || serialProfileMode != 11 || mLastData.Date <= 0)
        return false;
    if (cKeepAlive::SecondsBetween(mLastData, now) <= SilenceSeconds)
        return false;
    return mLastReopen.Date <= 0 || cKeepAlive::SecondsBetween(mLastReopen, now) > SilenceSeconds;
}

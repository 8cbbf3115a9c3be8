/*
 * Decides at each tick whether the profile-11 serial master has stayed silent past SilenceSeconds,
 * with Reopened restarting the wait.
 */
#include "netmaster/network/links/SerialSilence.h"

#include "netmaster/network/protocol/cKeepAlive.h"
#include "netmaster/network/settings/cNetworkControl.h"

void SerialSilence::Reopened(const SerialDate& now)
{
    m_LastReopen = now;
}

bool SerialSilence::IsSilent(const SerialDate& now, int32_t masterMode, int32_t serialProfileMode) const
{
    if (masterMode != mmSerial || serialProfileMode != 11 || m_LastData.Date <= 0)
        return false;
    if (cKeepAlive::SecondsBetween(m_LastData, now) <= SilenceSeconds)
        return false;
    // With 40 s, data at 0 s and a reopen at 50 s: asked at 85 s gives false, and it first gives
    // true past 90 s.
    return m_LastReopen.Date <= 0 || cKeepAlive::SecondsBetween(m_LastReopen, now) > SilenceSeconds;
}

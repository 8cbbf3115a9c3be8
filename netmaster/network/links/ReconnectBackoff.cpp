/*
 * Doubles the pause on each call, starting at 1000 ms and capped at 30000 ms: 1000, 2000, 4000,
 * 8000, 16000, then 30000 from there on.
 */
#include "netmaster/network/links/ReconnectBackoff.h"

#include <algorithm>

int32_t ReconnectBackoff::NextPauseMs()
{
    m_PauseMs = m_PauseMs == 0 ? FirstPauseMs : std::min(m_PauseMs * 2, LongestPauseMs);
    ++m_Attempts;
    return m_PauseMs;
}

void ReconnectBackoff::Reset()
{
    m_Attempts = 0;
    m_PauseMs = 0;
}

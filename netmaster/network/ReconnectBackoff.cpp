/*
 * Gives the pause before each reconnect attempt: FirstPauseMs first, then double the last pause,
 * capped at LongestPauseMs. It also counts the attempts, and Reset starts over.
 */
#include "ReconnectBackoff.h"

#include <algorithm>

int32_t ReconnectBackoff::NextPauseMs()
{
    mPauseMs = mPauseMs == 0 ? FirstPauseMs : std::min(mPauseMs * 2, LongestPauseMs);
    ++mAttempts;
    return mPauseMs;
}

void ReconnectBackoff::Reset()
{
    mAttempts = 0;
    mPauseMs = 0;
}

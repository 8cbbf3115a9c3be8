#pragma once
// The pauses between attempts to reach a peer that did not answer or went
// away: 1 s after the first failure, doubling with each further one, never
// more than 30 s. A successful connection starts the series again.
//
// Plain logic: the owner runs the timer and counts nothing itself.

#include <cstdint>

class ReconnectBackoff
{
public:
    static constexpr int32_t FirstPauseMs = 1000;
    static constexpr int32_t LongestPauseMs = 30000;

    // The pause before the next attempt; each call moves one step on.
    int32_t NextPauseMs();
    // Attempts made since the last Reset (the one NextPauseMs announced included).
    int32_t Attempts() const { return m_Attempts; }
    // Back to the first pause (after a connection was made, or the links were reopened).
    void Reset();

private:
    int32_t m_Attempts = 0;
    int32_t m_PauseMs = 0;
};

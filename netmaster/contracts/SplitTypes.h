#pragma once
// Records and status codes shared by the split collection, the split, the
// command interpreter and the split rows.

#include "common/helpers/SerialDate.h"

#include <cstdint>

// Cart groups are numbered 1 to 400, cart-group ranges 1 to 20, and every
// split has cart-group players 1 and 2.
constexpr int16_t MaxCartGroupNo = 400;
constexpr int16_t MaxCartGroupRangeNo = 20;
constexpr int16_t CartGroupPlayerCount = 2;

inline bool IsCartGroupNo(int iGroupNo)
{
    return iGroupNo >= 1 && iGroupNo <= MaxCartGroupNo;
}
inline bool IsCartGroupPlayer(int iPlayer)
{
    return iPlayer >= 1 && iPlayer <= CartGroupPlayerCount;
}

// Play status of a split's log and of a cart-group player. The network-wide
// log status is the smallest value over all splits, so the order matters:
// playing beats cued beats stopped.
enum enLogStatus : int32_t
{
    lsPlaying = 5,
    lsCued = 11,
    lsStopped = 18,
};

// Health of a split's connection, graded from the keep-alive answers.
enum enSplitHealth : int32_t
{
    shBad = 0,     // never answered, or more than two pings unanswered
    shPending = 1, // one or two pings unanswered
    shGood = 2,    // answered
};

// What a split row shows for a split's break or cart group.
enum enSplitPlayStatus : int32_t
{
    spsIdle = 0,
    spsCued = 1,
    spsPlaying = 2,
    spsNearEnd = 3,
    spsReachedExtro = 4,
    spsCompleted = 5,
    spsFailed = 6,
};

// One break of a split's log. Lengths are seconds.
struct BreakInfo
{
    SerialDate BreakDate;
    float ShortestLength = 0.0f;
    float LongestLength = 0.0f;
    float PriorityLength = 0.0f; // -1 means the break has no priority length

    // The length the network uses for the break.
    float Length() const { return PriorityLength >= 0.0f ? PriorityLength : LongestLength; }
};

// One of a split's two cart-group players.
struct CartGroupPlayer
{
    int16_t GroupNo = 0; // 0 = free; cart groups are 1 to 400
    enLogStatus Status = lsStopped;
    bool NearEnd = false;
    bool ReachedExtro = false;
    bool AudioCompleted = false;
};

// One break merged over the splits, as the length questions are answered.
// Lengths are seconds; Priority -1 means no priority split holds the break.
struct MergedBreak
{
    SerialDate BreakDate;
    float Shortest = 0.0f;
    float Longest = 0.0f;
    float Priority = -1.0f;
};

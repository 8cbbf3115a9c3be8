#pragma once
// One flag of a split's break play: the split holds the break, or it reached
// a stage. It reads and is assigned like a bool.
//
// The collection finds "every split that holds the break has reached the
// stage" without looking at every split on every report: the splits it
// already found done stay done until a change can undo that finding, which
// is a stage flag being cleared or a split coming to hold the break. Such a
// change moves a process-wide stamp (PlayFlagStamp), and the collection then
// looks at every split again. Any other change leaves the stamp alone.
// User-interface thread only.

#include <cstdint>

namespace PlayFlags {
// Moved by every change that can undo an earlier finding.
inline uint64_t g_iStamp = 0;
} // namespace PlayFlags

inline uint64_t PlayFlagStamp()
{
    return PlayFlags::g_iStamp;
}

// UndoWhenSet: setting the flag can undo a finding (holding the break);
// otherwise clearing it can (a stage reached).
template <bool UndoWhenSet> class PlayFlag
{
public:
    constexpr PlayFlag(bool bValue = false) noexcept : m_bValue(bValue) { }
    constexpr PlayFlag(const PlayFlag& other) noexcept : m_bValue(other.m_bValue) { }
    // Takes the other flag's value, as an assignment of a bool.
    PlayFlag& operator=(const PlayFlag& other) noexcept { return *this = other.m_bValue; }
    PlayFlag& operator=(bool bValue) noexcept
    {
        if (bValue != m_bValue && bValue == UndoWhenSet)
            ++PlayFlags::g_iStamp;
        m_bValue = bValue;
        return *this;
    }
    constexpr operator bool() const noexcept { return m_bValue; }

private:
    bool m_bValue;
};

// The split holds the break of the present play.
using HoldFlag = PlayFlag<true>;
// The split reached a stage of the present play.
using StageFlag = PlayFlag<false>;

#pragma once
// The clock of pulse ends: milliseconds on a monotonic clock, always above 0,
// unaffected by changes of the computer's date and time.

#include <cstdint>
#include <functional>

int64_t HardwareMonotonicMs();

// Replaces the clock (tests drive pulses with a manual clock); an empty
// function restores the monotonic clock.
void SetHardwareClock(std::function<int64_t()> clock);

// Length of the pulse that hlvPulse gives a line.
constexpr int64_t kHardwarePulseMs = 1000;

/*
 * Gives pulse times in milliseconds: a replacement clock when one is set, else the steady clock
 * plus one.
 */
#include "netmaster/hardware/HardwareClock.h"

#include <chrono>

namespace {
std::function<int64_t()>& ClockOverride()
{
    // A function-local static, built on first use, so no order of static initialisation matters.
    static std::function<int64_t()> clock;
    return clock;
}
} // namespace

int64_t HardwareMonotonicMs()
{
    if (ClockOverride())
        return ClockOverride()();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // +1 keeps the value above 0, which marks "no pulse".
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + 1;
}

void SetHardwareClock(std::function<int64_t()> clock)
{
    ClockOverride() = std::move(clock);
}

#pragma once
// The hardware output lines the split collection drives: the "Audio Run
// Ended" pulse after a break and the cart groups' "Group Active" lines.
// The program forwards to the hardware module (cSplitsHardwareAdapter);
// tests record the calls.

#include <climits>
#include <cstdint>

class ISplitsHardware
{
public:
    // An action datum that matches any value. It lies outside every value a
    // line can carry, so a real number such as cart group 255 matches only itself.
    static constexpr int32_t AnyActionData = INT32_MIN;

    virtual ~ISplitsHardware() = default;

    // Sets every line whose action is Action and whose four action data equal
    // the given ones (AnyActionData matches any value) to NewValue (0 off,
    // 1 on, 2 flashing, 3 a pulse of one second). OutputsOnly leaves input
    // lines out. A call that matches no line does nothing; there is no failure.
    virtual void SetHardwareItem(int32_t Action, int32_t NewValue, int32_t ActionData1, int32_t ActionData2,
                                 int32_t ActionData3, int32_t ActionData4, bool OutputsOnly) = 0;
};

#pragma once
// What a split announces to whoever shows it (the split row, tests). Every
// call is made synchronously from inside the member that caused it, on the
// user-interface thread; a listener must not add or remove splits from here.
// Each member has an empty default so a listener takes only what it needs.

#include "netmaster/contracts/SplitTypes.h"

#include <cstdint>

class ISplitListener
{
public:
    virtual ~ISplitListener() = default;

    // Name, address, number of splits behind it or position changed; the
    // break list was requested or has arrived.
    virtual void UpdateDisplay() { }
    // A cart group's title and lengths were stored (GroupNo 1 to 400).
    virtual void CartGroupUpdated(int16_t GroupNo) { }
    // A cart-group player (1 or 2) changed; GroupNumber 0 when it was freed.
    virtual void CartGroupPlayStatusChange(int16_t Player, int16_t GroupNumber, enSplitPlayStatus NewStatus) { }
    // The split's break play status changed.
    virtual void BreakPlayStatusChange(enSplitPlayStatus NewStatus) { }
    // The keep-alive graded the split's health.
    virtual void SplitHealthStatusUpdate(enSplitHealth NewStatus) { }
};

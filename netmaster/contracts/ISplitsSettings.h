#pragma once
// The profile settings the split collection reads, and the network-wide
// cart-group names it keeps there for the run.

#include <QString>
#include <cstdint>

class ISplitsSettings
{
public:
    virtual ~ISplitsSettings() = default;

    // Address of the priority split; empty when the profile names none.
    // Compared exactly (case-sensitive) with each split's address.
    virtual QString PrioritySplitIPAddress() const = 0;

    // Network-wide name of cart group 1 to 400; empty when none is known.
    virtual QString CartGroupName(int16_t GroupNo) const = 0;
    // Stores it; a number outside 1 to 400 is ignored.
    virtual void SetCartGroupName(int16_t GroupNo, const QString& strName) = 0;
};

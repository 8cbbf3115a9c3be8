#pragma once
// What one split reported about one of its cart groups.

#include <QString>

class cCartGroupSplit
{
public:
    // The title the split gave the group.
    QString ItemTitle;
    // Seconds. A shortest length above 0 means the split holds items for the group.
    float ShortestLength = 0.0f;
    float LongestLength = 0.0f;
    // -1 means the group has no priority length on this split.
    float PriorityLength = 0.0f;
};

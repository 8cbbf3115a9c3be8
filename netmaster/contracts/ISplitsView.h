#pragma once
// The parts of the main window the split collection refreshes. Both calls
// only repaint; neither may add or remove splits.

class ISplitsView
{
public:
    virtual ~ISplitsView() = default;

    // The network's current break changed.
    virtual void UpdateLogRangeDisplay() = 0;
    // A split was added or removed: the rows must follow the collection.
    virtual void UpdateSplitDisplay() = 0;
};

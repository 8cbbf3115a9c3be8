#pragma once
// The split collection's hardware lines, set through the hardware module.

#include "netmaster/contracts/ISplitsHardware.h"

class cSplitsHardwareAdapter : public ISplitsHardware
{
public:
    void SetHardwareItem(int32_t Action, int32_t NewValue, int32_t ActionData1, int32_t ActionData2,
                         int32_t ActionData3, int32_t ActionData4, bool OutputsOnly) override;
};

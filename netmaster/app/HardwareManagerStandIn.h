#pragma once
// Stands in for the hardware manager window until it is part of the program:
// it only logs, so no card is opened and no poll runs.

#include "netmaster/windows/IHardwareManager.h"

class HardwareManagerStandIn : public IHardwareManager
{
public:
    void Load() override;
    void Unload() override;
};

#include "HWCards.h"
#include "IHardware3Callback.h"

std::array<HWCard, kHardwareCards + 1> gHWCards;
IHardware3Callback* gHWCallback = nullptr;

/*
 * Defines the shared card table and a callback pointer that starts as null.
 */
#include "netmaster/hardware/HWCards.h"
#include "netmaster/hardware/IHardware3Callback.h"

std::array<HWCard, kHardwareCards + 1> gHWCards;
IHardware3Callback* gHWCallback = nullptr;

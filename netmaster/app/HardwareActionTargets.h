#pragma once
// The hardware lines' targets in the running program (IHardwareActionTargets).

#include "netmaster/splits/HardwareLineActions.h"

#include <functional>
#include <memory>

class cNetworkControl;
class cSplits;

// The program's targets: the break and the cart groups through rSplits, the
// master and the serial flag through rNetworkControl, the clock through
// qdDateFunctions.SyncClock, and fnReopenLinks for the network master
// window's InitialiseNetworkSockets. None is owned; all must outlive the
// returned object.
std::unique_ptr<IHardwareActionTargets> MakeHardwareActionTargets(cSplits& rSplits, cNetworkControl& rNetworkControl,
                                                                  std::function<void()> fnReopenLinks);

#pragma once
// What the network master is built from as it ships: the network master
// window, the hardware manager on the machine's joysticks (and the simulated
// digital I/O card that QUENDRA_DIO_SIM names), the keep-awake guard, the
// desktop, the settings and hardware settings dialogs and the common windows.

#include "netmaster/app/NetworkMasterProgram.h"

ProgramServices ShippedProgramServices();

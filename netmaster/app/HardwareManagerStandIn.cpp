/*
 * Logs one line on load and does nothing on unload.
 */
#include "netmaster/app/HardwareManagerStandIn.h"

#include "common/DebugLog.h"

void HardwareManagerStandIn::Load()
{
    WriteDebug(QStringLiteral("Hardware manager: not part of this build; hardware cards are not opened"));
}

void HardwareManagerStandIn::Unload() { }

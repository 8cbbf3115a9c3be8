#include "HardwareManagerStandIn.h"

#include "DebugLog.h"

void HardwareManagerStandIn::Load()
{
    WriteDebug(QStringLiteral("Hardware manager: not part of this build; hardware cards are not opened"));
}

void HardwareManagerStandIn::Unload() { }

void HardwareManagerStandIn::Reload()
{
    WriteDebug(QStringLiteral("Hardware manager: not part of this build; the new hardware settings are stored only"));
}

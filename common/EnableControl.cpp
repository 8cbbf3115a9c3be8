/*
 * Forwards enabling or disabling a control to qdControlFunctions.
 */
#include "EnableControl.h"

#include "cqdControlFunctions.h"

void EnableControl(QWidget* pControl, bool bEnabled)
{
    qdControlFunctions.SetControlEnabled(pControl, bEnabled);
}

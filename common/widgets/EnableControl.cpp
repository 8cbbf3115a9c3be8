/*
 * Hands the request to qdControlFunctions.SetControlEnabled.
 */
#include "common/widgets/EnableControl.h"

#include "common/helpers/cqdControlFunctions.h"

void EnableControl(QWidget* pControl, bool bEnabled)
{
    qdControlFunctions.SetControlEnabled(pControl, bEnabled);
}

/*
 * Implements the split collection's hardware interface by passing each SetHardwareItem call, with
 * every argument unchanged, to the hardware module's global SetHardwareItem; the static_assert
 * stops the build if the two any-values ever differ.
 */
#include "netmaster/splits/cSplitsHardwareAdapter.h"

#include "netmaster/hardware/Hardware3_FN.h"

static_assert(ISplitsHardware::AnyActionData == kHardwareAny,
              "the split collection and the hardware module must agree on the any-value");

void cSplitsHardwareAdapter::SetHardwareItem(int32_t Action, int32_t NewValue, int32_t ActionData1, int32_t ActionData2,
                                             int32_t ActionData3, int32_t ActionData4, bool OutputsOnly)
{
    ::SetHardwareItem(Action, NewValue, ActionData1, ActionData2, ActionData3, ActionData4, OutputsOnly);
}

/*
 * Zero or fewer outstanding is good, one or two pending, more bad.
 */
#include "netmaster/network/protocol/SplitHealth.h"

enSplitHealth GradeSplitHealth(int16_t NumHealthPending)
{
    if (NumHealthPending <= 0)
        return shGood;
    return NumHealthPending > 2 ? shBad : shPending;
}

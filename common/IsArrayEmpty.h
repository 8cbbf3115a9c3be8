// Whether an array has storage.
#pragma once

#include "common/RunTimeErrors.h"
#include <cstdint>

// A container without elements counts as having no storage.
template <typename T>
requires requires(const T& t)
{
    t.empty();
}
bool IsArrayEmpty(const T& aryValues)
{
    return aryValues.empty();
}

// The bitwise complement of an array's storage reference: -1 means none.
// Clears the pending error, as callers test arrays while an error may be set
// and go on as if none were.
inline bool IsArrayEmpty(int32_t lComplementOfReference)
{
    ClearPendingError();
    return lComplementOfReference == -1;
}

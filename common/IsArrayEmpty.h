// Whether an array has storage.
#pragma once

#include <cstdint>

// A container without elements counts as having no storage.
template <typename T>
    requires requires(const T& t) { t.empty(); }
bool IsArrayEmpty(const T& aryValues)
{
    return aryValues.empty();
}

// The bitwise complement of an array's storage reference: -1 means none.
inline bool IsArrayEmpty(int32_t lComplementOfReference)
{
    return lComplementOfReference == -1;
}

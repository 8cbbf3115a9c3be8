/*
 * Keeps the marks in a map keyed by index, so an index that was never set reads as 0.
 */
#include "netmaster/contracts/qdLogItemHD.h"

float qdLogItemHD::InEn(int32_t Index) const
{
    const auto it = m_mapInEn.find(Index);
    return it == m_mapInEn.end() ? 0.0f : it->second;
}

void qdLogItemHD::SetInEn(int32_t Index, float NewValue)
{
    m_mapInEn[Index] = NewValue;
}

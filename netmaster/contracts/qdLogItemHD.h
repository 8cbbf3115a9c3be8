#pragma once
// The hard-disk part of an on-air log item: numbered intro/end marks of the
// item's audio (seconds, indexes from 1) and its end type, which the network
// master passes on as "HDInEn" and "HDEnType" with the item's text.

#include <cstdint>
#include <map>

class qdLogItemHD
{
public:
    // The mark of that index; 0 for an index that was never set.
    float InEn(int32_t Index) const;
    void SetInEn(int32_t Index, float NewValue);

    int32_t EnType = 0;

private:
    std::map<int32_t, float> m_mapInEn;
};

// The wave format tags the engine can describe, standing in for the format
// catalogue of a codec manager: for each tag the size of its largest format
// record and how a source format is completed into one of that tag.
//
// Known tags: 1 PCM (16-bit), 3 IEEE float (32-bit), 6 A-law, 7 mu-law (8-bit),
// 17 IMA ADPCM (4-bit). Every tag here is one the file writer can produce.
#pragma once

#include "audio/components/WaveFormatRecord.h"
#include <cstdint>

enum enWaveFormatTag : uint16_t
{
    wftPCM = 1,
    wftIeeeFloat = 3,
    wftALaw = 6,
    wftMuLaw = 7,
    wftImaAdpcm = 17,
};

class FormatTagDetails
{
public:
    // The size in bytes of the largest format record of the tag (16 for PCM,
    // 18 for plain records, more with extra bytes). 0 on success,
    // acmNotPossible for a tag not in the catalogue.
    static int32_t LargestFormatSize(uint16_t uTag, int32_t* plSize);

    // Completes rDestination from rSource: keeps the destination's tag,
    // channels and rate, and fills average bytes per second, block align,
    // bits per sample and extra bytes as that tag needs. lDestinationSize is
    // the room the caller has for the record (it must hold the tag's largest
    // record). 0 on success, acmNotPossible for an unknown tag, a rate or
    // channel count of 0, a source that is not 16-bit PCM, or too little room.
    static int32_t SuggestFormat(const WaveFormatRecord& rSource, WaveFormatRecord& rDestination,
                                 int32_t lDestinationSize);
};

// A class or interface identifier, with its text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case; read without regard to case).
#pragma once

#include "audio/base/FluvaneExport.h"
#include <QString>
#include <cstdint>

struct QDFLUVANE_EXPORT FluvaneGuid
{
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    QString Text() const;
    // False (guid unchanged) for a text that is not a whole identifier.
    static bool FromText(const QString& strText, FluvaneGuid& rGuid);
    bool operator==(const FluvaneGuid& other) const;
};

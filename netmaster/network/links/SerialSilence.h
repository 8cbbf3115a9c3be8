#pragma once
// Watches a custom serial master of the XML-like profile (mode 11) for
// silence: once it has sent data, more than SilenceSeconds without data
// asks for the links to be reopened. The period starts again at every
// reopening, so a master that stays away is tried once per period, not at
// every tick. A master that has sent nothing since its link (re)opened is
// never counted as silent.
//
// Plain logic; the network master feeds it the serial link's events and asks
// it at each tick.

#include "common/helpers/SerialDate.h"

#include <cstdint>

class SerialSilence
{
public:
    static constexpr double SilenceSeconds = 40.0;

    // Data arrived on the serial link.
    void DataArrived(const SerialDate& now) { m_LastData = now; }
    // Any other event of the serial link (opened, accepted, closed): nothing
    // has been heard on the new link yet.
    void LinkEvent() { m_LastData = SerialDate(); }
    // The links were reopened because of silence: the next reopening waits a
    // whole period.
    void Reopened(const SerialDate& now);

    // True when the links should be reopened now.
    bool IsSilent(const SerialDate& now, int32_t masterMode, int32_t serialProfileMode) const;

    // Time of the last data (day 0: none since the link opened).
    SerialDate LastSerialDataTime() const { return m_LastData; }

private:
    SerialDate m_LastData;
    SerialDate m_LastReopen;
};

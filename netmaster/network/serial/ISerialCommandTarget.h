#pragma once
// What the serial packet engines act on: the network-wide break and cart-group
// commands, the first split's break list, the communication-log file, the
// serial master's identity and the test-command window. The network master
// implements it over its split collection and its links; tests record calls.
//
// Every member runs on the user-interface thread. A command's source is always
// reference 0 (a local control), and this network master's own master is told.

#include "common/helpers/SerialDate.h"

#include <QString>
#include <cstdint>

class ISerialCommandTarget
{
public:
    virtual ~ISerialCommandTarget() = default;

    // --- serial commands (action codes) ------------------------------------
    // Group 1 to 400 on every split that holds it; false when refused.
    virtual bool CartGroupPlay(int16_t GroupNo) = 0;
    virtual bool BreakPlay() = 0;
    virtual bool KillAllOutput() = 0;
    // Shows the test-command window (without waiting) and counts one more.
    virtual void TestCommandReceived() = 0;

    // --- cueing a break from a "Y" packet ----------------------------------
    // Today's day number on the break-date scale.
    virtual int32_t Today() const = 0;
    // A split is connected.
    virtual bool HasSplit() const = 0;
    // On the first split: the break dated today at exactly seconds (0 when
    // none), and the seconds since midnight of break index (0 outside its list).
    virtual int16_t FirstSplitBreakIndexByTime(float seconds) const = 0;
    virtual float FirstSplitBreakTime(int16_t index) const = 0;
    // Cues the break network-wide (exact time, queued while a break plays);
    // true when cued.
    virtual bool BreakCue(const SerialDate& sdBreak) = 0;

    // --- the master's identity ---------------------------------------------
    // A "<Master" element named the serial master (its UID, possibly empty).
    virtual void MasterIdentified(const QString& UID) = 0;

    // --- logs ----------------------------------------------------------------
    // One line for the day's communication-log file (not escaped yet).
    virtual void WriteToComLogFile(const QString& line) = 0;
    // What the engine made of one packet, for the debug log.
    virtual void Report(const QString& text) = 0;
};

// Arithmetic and text forms of SerialDate, reached through the global object
// qdDateFunctions. Day 0 is 1899-12-30 (the OLE date scale); a day number of 0
// or less means "no date". Times are local unless a name says UTC.
//
// Text forms (format codes):
//   SecondsToTimeText  0  "hh:nn:ss"          whole seconds, rounded
//                      1  "[h:]nn:ss.cc"      a length: hours only from one hour on,
//                                             always two decimals, "-" when negative
//                      2  "hh:nn:ss[.cc]"     time of day: hundredths only when not .00
//                      3  "hh:nn"
//   SerialDateToText / FormatSerialDate
//                      1  "YYYY-MM-DD"
//                      2  "YYYY-MM-DDThh:nn:ss[.cc]"   (the text form, = FormatIsoDateTime)
//                      3  "hh:nn:ss[.cc]"
//                      4  "DD Mon YYYY hh:nn:ss"       (captions; English month names,
//                                                      seconds rounded, carried into the next day)
// Hundredths are rounded; a time that rounds to 86400 s is written as 00:00:00
// of the next day. TextToSerialDate reads "YYYY-MM-DD", a "T" or a blank, and
// "hh:nn", "hh:nn:ss" or "hh:nn:ss.fff" with any number of fraction digits.
#pragma once

#include "common/helpers/SerialDate.h"
#include "common/helpers/qdHelpersExport.h"
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <ctime>
#include <functional>

class QDHELPERS_EXPORT cqdDateFunctions
{
public:
    // The current local date and time (the option is unused, pass 0).
    SerialDate NowSerialDate(int32_t lOption = 0) const;

    // dSeconds later / earlier; the day is carried both ways.
    SerialDate AddSeconds(double dSeconds, const SerialDate& sd) const;
    SerialDate SubtractSeconds(double dSeconds, const SerialDate& sd) const;
    // The record of that day and time of day, carried into range.
    SerialDate MakeSerialDate(int32_t lDay, double dSeconds) const;
    // Time brought into 0 <= Time < 86400, carrying whole days into Date.
    SerialDate Normalise(const SerialDate& sd) const;

    QString FormatSerialDate(const SerialDate& sd, int32_t lFormat = 2) const;
    QString SerialDateToText(const SerialDate& sd, int32_t lFormat = 2) const;
    QString SecondsToTimeText(double dSeconds, int32_t lFormat = 2) const;
    // The date-time that the text names; Date 0 when it is not a date-time.
    SerialDate TextToSerialDate(const QString& strText) const;

    // Seconds from sd to now, negative while sd lies ahead.
    double SecondsSince(const SerialDate& sd) const;
    // a - b in seconds.
    double DifferenceSeconds(const SerialDate& a, const SerialDate& b) const;
    // Compared to the hundredth of a second (the precision of the text form):
    // the same when less than 0.005 s apart.
    bool IsLater(const SerialDate& a, const SerialDate& b) const;
    bool IsEarlier(const SerialDate& a, const SerialDate& b) const;
    bool IsSame(const SerialDate& a, const SerialDate& b) const;

    // SerialDate <-> QDateTime: the wall-clock fields are carried over as they
    // are; the result of SerialDateToDate is in local time.
    SerialDate DateToSerialDate(const QDateTime& dt) const;
    QDateTime SerialDateToDate(const SerialDate& sd) const;
    // SerialDate <-> OLE date (days since 1899-12-30 with the time as fraction;
    // before day 0 the fraction counts forward as on the OLE scale).
    SerialDate OleDateToSerialDate(double dOleDate) const;
    double SerialDateToOleDate(const SerialDate& sd) const;

    // Both read the wall-clock fields of dt whatever its time spec: UTCToLocal
    // takes them as universal time and gives local time, LocalToUTC the reverse
    // (result in Qt::UTC). The two undo each other.
    QDateTime UTCToLocal(const QDateTime& dt) const;
    QDateTime LocalToUTC(const QDateTime& dt) const;

    // File time: 100-ns ticks since 1601-01-01 UTC. The local date-time of it.
    QDateTime FileTimeToDate(int64_t lFileTime) const;
    int64_t DateToFileTime(const QDateTime& dt) const;

    // Returns after about dSeconds; with bProcessEvents the Qt events of this
    // thread are processed meanwhile. The third argument is unused (pass 0).
    void Pause(double dSeconds, bool bProcessEvents = true, int32_t lUnused = 0) const;

    // The clock action of a hardware "set time" line: the local clock is set to
    // the nearest whole minute plus lOffset seconds. The clock is set only where
    // the process may; otherwise (or on any failure) one log line says so and
    // nothing changes. Returns true when the clock was set.
    bool SyncClock(int32_t lOffset);
    // The time SyncClock sets for a given current time (exposed for tests).
    QDateTime SyncClockTarget(const QDateTime& dtNow, int32_t lOffset) const;
    // Replaces the clock setter (tests); nullptr restores clock_settime.
    using ClockSetter = std::function<bool(const struct timespec&)>;
    void SetClockSetter(ClockSetter fnSetter);

private:
    static SerialDate ParseSerialDate(const QString& strText);

    ClockSetter m_fnClockSetter;
};

extern QDHELPERS_EXPORT cqdDateFunctions qdDateFunctions;

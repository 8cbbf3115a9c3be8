/*
 * Converts between SerialDate records (a day number counted from DayZero plus a float count of
 * seconds into that day), QDateTime, OLE doubles, file times and several text forms, and compares
 * and shifts those records. Almost every path that builds a record ends in Carry, which moves
 * whole days out of the seconds so Time stays below 86400. Text and QDateTime output round the
 * time first and carry a time that rounds up to a full day into the next day. TextToSerialDate
 * keeps a per-thread cache in front of ParseSerialDate. SyncClock gets its target from
 * SyncClockTarget and sets the clock through m_fnClockSetter when SetClockSetter gave one,
 * otherwise through clock_settime, logging any failure through qdGeneralFunctions.
 */
#include "common/helpers/cqdDateFunctions.h"

#include "common/helpers/cqdGeneralFunctions.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <cstring>

cqdDateFunctions qdDateFunctions;

namespace {

constexpr double kDaySeconds = 86400.0;
// Hundredths of a second in one day (86400 × 100); the text forms round to this unit.
constexpr int64_t kDayCentis = 8640000;
// File time of 1970-01-01 (100-ns ticks since 1601-01-01).
constexpr int64_t kUnixEpochFileTime = 116444736000000000LL;

QDate DayZero()
{
    return QDate(1899, 12, 30);
}

// Day and seconds in double precision, carried into 0 <= seconds < 86400.
SerialDate Carry(int64_t lDay, double dSeconds)
{
    // Negative or too large seconds shift whole days: for day 10 and -30 s, floor(-30 / 86400) is
    // -1, giving day 9 and 86370 s.
    if (!(dSeconds >= 0.0 && dSeconds < kDaySeconds)) {
        const double days = std::floor(dSeconds / kDaySeconds);
        lDay += static_cast<int64_t>(days);
        dSeconds -= days * kDaySeconds;
    }
    // Time is stored as float, which near 86400 cannot hold every double below it, so a value just
    // under a day can round up to 86400; that case becomes 0 s of the next day.
    float fTime = static_cast<float>(dSeconds);
    if (fTime >= static_cast<float>(kDaySeconds)) {
        ++lDay;
        fTime = 0.0f;
    }
    // Clamps any tiny negative left by the floating subtraction to 0.
    if (fTime < 0.0f)
        fTime = 0.0f;
    SerialDate sd;
    sd.Date = static_cast<int32_t>(lDay);
    sd.Time = fTime;
    return sd;
}

QString Two(int64_t n)
{
    // Zero-pads to at least two digits; larger values such as hour counts keep all their digits.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString DateText(int32_t lDay)
{
    // Day numbers count days after DayZero, so day 1 is the day after it.
    const QDate d = DayZero().addDays(lDay);
    return QStringLiteral("%1-%2-%3").arg(d.year(), 4, 10, QLatin1Char('0')).arg(Two(d.month()), Two(d.day()));
}

// Time of day to the hundredth, "hh:nn:ss" plus ".cc" when not 0.
QString ClockText(int64_t lCentis)
{
    // For 4500050 hundredths: 45000 s and 50 cc, giving 12:30:00.50.
    const int64_t secs = lCentis / 100;
    const int64_t cc = lCentis % 100;
    QString str = Two(secs / 3600) + QLatin1Char(':') + Two(secs / 60 % 60) + QLatin1Char(':') + Two(secs % 60);
    if (cc != 0)
        str += QLatin1Char('.') + Two(cc);
    return str;
}

// Day and hundredths of a normalised record, a time rounding to 86400 s
// carried into the next day.
void DayAndCentis(const SerialDate& sdIn, int32_t* plDay, int64_t* plCentis)
{
    const SerialDate sd = Carry(sdIn.Date, sdIn.Time);
    // Example: Time 86399.996 gives 8639999.6 hundredths, which rounds to kDayCentis, so the
    // result is 0 hundredths of the next day instead of a 24:00:00 clock.
    int64_t centis = std::llround(static_cast<double>(sd.Time) * 100.0);
    int32_t day = sd.Date;
    if (centis >= kDayCentis) {
        centis -= kDayCentis;
        ++day;
    }
    *plDay = day;
    *plCentis = centis;
}

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// The option argument is ignored.
SerialDate cqdDateFunctions::NowSerialDate(int32_t) const
{
    return DateToSerialDate(QDateTime::currentDateTime());
}

SerialDate cqdDateFunctions::AddSeconds(double dSeconds, const SerialDate& sd) const
{
    return Carry(sd.Date, static_cast<double>(sd.Time) + dSeconds);
}

SerialDate cqdDateFunctions::SubtractSeconds(double dSeconds, const SerialDate& sd) const
{
    return Carry(sd.Date, static_cast<double>(sd.Time) - dSeconds);
}

SerialDate cqdDateFunctions::MakeSerialDate(int32_t lDay, double dSeconds) const
{
    return Carry(lDay, dSeconds);
}

SerialDate cqdDateFunctions::Normalise(const SerialDate& sd) const
{
    return Carry(sd.Date, sd.Time);
}

QString cqdDateFunctions::FormatSerialDate(const SerialDate& sd, int32_t lFormat) const
{
    return SerialDateToText(sd, lFormat);
}

QString cqdDateFunctions::SerialDateToText(const SerialDate& sd, int32_t lFormat) const
{
    int32_t day = 0;
    int64_t centis = 0;
    DayAndCentis(sd, &day, &centis);
    // Unknown format codes fall through to the ISO form of code 2.
    switch (lFormat) {
    case 1: return DateText(day);
    case 3: return ClockText(centis);
    case 4: {
        // Whole seconds, rounded; 23:59:59.5 and later is the next day's 00:00:00.
        int64_t secs = (centis + 50) / 100;
        if (secs >= 86400) {
            secs -= 86400;
            ++day;
        }
        const QDate d = DayZero().addDays(day);
        // Month names come from kMonths, so they do not follow the locale.
        return QStringLiteral("%1 %2 %3 %4:%5:%6")
            .arg(Two(d.day()), QLatin1String(kMonths[d.month() - 1]))
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(Two(secs / 3600), Two(secs / 60 % 60), Two(secs % 60));
    }
    case 2:
    default: return DateText(day) + QLatin1Char('T') + ClockText(centis);
    }
}

QString cqdDateFunctions::SecondsToTimeText(double dSeconds, int32_t lFormat) const
{
    switch (lFormat) {
    case 0: {
        // Rounded to whole seconds and wrapped into one day, so -1 gives 23:59:59 and 90000 gives
        // 01:00:00.
        int64_t secs = std::llround(dSeconds) % 86400;
        if (secs < 0)
            secs += 86400;
        return Two(secs / 3600) + QLatin1Char(':') + Two(secs / 60 % 60) + QLatin1Char(':') + Two(secs % 60);
    }
    case 1: {
        // A length, not a clock: the sign is kept apart and the magnitude rounded to hundredths,
        // so -75.5 gives -01:15.50; the sign is dropped when the value rounds to zero.
        const bool negative = dSeconds < 0.0;
        const int64_t centis = std::llround(std::fabs(dSeconds) * 100.0);
        const int64_t secs = centis / 100;
        QString str = negative && centis != 0 ? QStringLiteral("-") : QString();
        if (secs >= 3600)
            str += QString::number(secs / 3600) + QLatin1Char(':');
        return str + Two(secs / 60 % 60) + QLatin1Char(':') + Two(secs % 60) + QLatin1Char('.') + Two(centis % 100);
    }
    case 3: {
        // Uses floor instead of rounding, so 59.9 s still shows 00:00.
        int64_t secs = static_cast<int64_t>(std::floor(dSeconds)) % 86400;
        if (secs < 0)
            secs += 86400;
        return Two(secs / 3600) + QLatin1Char(':') + Two(secs / 60 % 60);
    }
    case 2:
    default: {
        // Wraps into one day like case 0 but keeps hundredths; ClockText omits them when they are
        // zero.
        int64_t centis = std::llround(dSeconds * 100.0) % kDayCentis;
        if (centis < 0)
            centis += kDayCentis;
        return ClockText(centis);
    }
    }
}

SerialDate cqdDateFunctions::TextToSerialDate(const QString& strText) const
{
    // A break's reports from every split carry the same date text: the last
    // text read is kept with its value (per thread, the value depends on
    // nothing but the text).
    thread_local QString tLastText;
    thread_local SerialDate tLastValue;
    thread_local bool tHasLast = false;
    // The cache is thread_local, so it needs no lock, and it also holds the result for invalid
    // text, so repeating bad input skips the regular expression too.
    if (tHasLast && strText == tLastText)
        return tLastValue;
    tLastValue = ParseSerialDate(strText);
    tLastText = strText;
    tHasLast = true;
    return tLastValue;
}

SerialDate cqdDateFunctions::ParseSerialDate(const QString& strText)
{
    // Compiled once; hours and minutes take 1 or 2 digits, seconds and fraction are optional, and
    // the whole text apart from surrounding blanks must match.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[Tt ]\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(\\.\\d*)?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(strText);
    SerialDate bad;
    if (!m.hasMatch())
        return bad;
    // QDate rejects impossible days such as month 13 or day 31 of a 30-day month.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return bad;
    const int64_t day = DayZero().daysTo(d);
    // Dates on or before DayZero, and days beyond the int32 range, give the default-constructed
    // record.
    if (day <= 0 || day > INT32_MAX)
        return bad;
    double seconds = 0.0;
    if (m.capturedLength(4) > 0) {
        const int h = m.captured(4).toInt();
        const int n = m.captured(5).toInt();
        const int s = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
        // Only upper bounds are tested because the captured digits cannot be negative; 24:00 is
        // refused.
        if (h > 23 || n > 59 || s > 59)
            return bad;
        seconds = h * 3600.0 + n * 60.0 + s;
        if (m.capturedLength(7) > 1)
            seconds += (QStringLiteral("0") + m.captured(7)).toDouble();
    }
    return Carry(day, seconds);
}

double cqdDateFunctions::DifferenceSeconds(const SerialDate& a, const SerialDate& b) const
{
    // Both day numbers are widened to double before subtracting, so far-apart days cannot overflow
    // int32.
    return (static_cast<double>(a.Date) - static_cast<double>(b.Date)) * kDaySeconds +
        (static_cast<double>(a.Time) - static_cast<double>(b.Time));
}

double cqdDateFunctions::SecondsSince(const SerialDate& sd) const
{
    const QDateTime now = QDateTime::currentDateTime();
    // Now is read as local wall-clock time, the same basis as the records from DateToSerialDate.
    const double nowDay = static_cast<double>(DayZero().daysTo(now.date()));
    const double nowSecs = now.time().msecsSinceStartOfDay() / 1000.0;
    return (nowDay - sd.Date) * kDaySeconds + (nowSecs - static_cast<double>(sd.Time));
}

bool cqdDateFunctions::IsLater(const SerialDate& a, const SerialDate& b) const
{
    // The 0.005 s margin makes exactly one of IsLater, IsEarlier and IsSame true for any finite
    // difference.
    return DifferenceSeconds(a, b) >= 0.005;
}

bool cqdDateFunctions::IsEarlier(const SerialDate& a, const SerialDate& b) const
{
    return DifferenceSeconds(a, b) <= -0.005;
}

bool cqdDateFunctions::IsSame(const SerialDate& a, const SerialDate& b) const
{
    return std::fabs(DifferenceSeconds(a, b)) < 0.005;
}

SerialDate cqdDateFunctions::DateToSerialDate(const QDateTime& dt) const
{
    if (!dt.isValid())
        return SerialDate();
    // Milliseconds of the wall-clock time become seconds; the time spec of dt is not applied.
    return Carry(DayZero().daysTo(dt.date()), dt.time().msecsSinceStartOfDay() / 1000.0);
}

QDateTime cqdDateFunctions::SerialDateToDate(const SerialDate& sdIn) const
{
    const SerialDate sd = Normalise(sdIn);
    // Rounding to milliseconds can reach a full day, which is carried into the next date.
    int64_t ms = std::llround(static_cast<double>(sd.Time) * 1000.0);
    QDate d = DayZero().addDays(sd.Date);
    if (ms >= 86400000) {
        ms -= 86400000;
        d = d.addDays(1);
    }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::LocalTime);
}

SerialDate cqdDateFunctions::OleDateToSerialDate(double dOleDate) const
{
    // Below zero the fraction still counts forward: -1.25 gives whole -1 and fraction 0.25, so day
    // -1 and 21600 s.
    const double whole = std::trunc(dOleDate);
    const double fraction = std::fabs(dOleDate - whole);
    return Carry(static_cast<int64_t>(whole), fraction * kDaySeconds);
}

double cqdDateFunctions::SerialDateToOleDate(const SerialDate& sdIn) const
{
    const SerialDate sd = Normalise(sdIn);
    const double fraction = static_cast<double>(sd.Time) / kDaySeconds;
    // Reverses OleDateToSerialDate: day -1 with 21600 s gives -1.25, day 1 with the same time
    // gives 1.25.
    return sd.Date >= 0 ? sd.Date + fraction : sd.Date - fraction;
}

QDateTime cqdDateFunctions::UTCToLocal(const QDateTime& dt) const
{
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toLocalTime();
}

QDateTime cqdDateFunctions::LocalToUTC(const QDateTime& dt) const
{
    return QDateTime(dt.date(), dt.time(), Qt::LocalTime).toUTC();
}

QDateTime cqdDateFunctions::FileTimeToDate(int64_t lFileTime) const
{
    // Ticks since 1970 are divided by 10000 to milliseconds, dropping any sub-millisecond
    // remainder.
    return QDateTime::fromMSecsSinceEpoch((lFileTime - kUnixEpochFileTime) / 10000, Qt::LocalTime);
}

int64_t cqdDateFunctions::DateToFileTime(const QDateTime& dt) const
{
    // One millisecond past 1970 gives kUnixEpochFileTime + 10000.
    return dt.toMSecsSinceEpoch() * 10000 + kUnixEpochFileTime;
}

void cqdDateFunctions::Pause(double dSeconds, bool bProcessEvents, int32_t) const
{
    QElapsedTimer timer;
    timer.start();
    // The length is truncated to whole milliseconds; zero or negative seconds return at once.
    const qint64 total = static_cast<qint64>(dSeconds * 1000.0);
    while (timer.elapsed() < total) {
        const qint64 left = total - timer.elapsed();
        if (bProcessEvents && QCoreApplication::instance()) {
            // Each pass processes events for at most 10 ms and then sleeps at most 5 ms; without
            // events the thread sleeps in slices of up to 50 ms. No slice exceeds the time left.
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(qMin<qint64>(left, 10)));
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 5)));
        } else {
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 50)));
        }
    }
}

QDateTime cqdDateFunctions::SyncClockTarget(const QDateTime& dtNow, int32_t lOffset) const
{
    const qint64 ms = dtNow.toMSecsSinceEpoch();
    const qint64 minute = 60000;
    // Rounds to the nearest minute with half a minute rounding up: 12:00:30.000 becomes 12:01:00,
    // then lOffset seconds are added.
    const qint64 rounded = ((ms + minute / 2) / minute) * minute;
    return QDateTime::fromMSecsSinceEpoch(rounded + static_cast<qint64>(lOffset) * 1000, Qt::LocalTime);
}

void cqdDateFunctions::SetClockSetter(ClockSetter fnSetter)
{
    m_fnClockSetter = std::move(fnSetter);
}

bool cqdDateFunctions::SyncClock(int32_t lOffset)
{
    const QDateTime target = SyncClockTarget(QDateTime::currentDateTime(), lOffset);
    const qint64 ms = target.toMSecsSinceEpoch();
    struct timespec ts;
    // The target in milliseconds splits into whole seconds and nanoseconds for the timespec.
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    bool ok = false;
    QString reason;
    if (m_fnClockSetter) {
        ok = m_fnClockSetter(ts);
        // A setter gives no reason, so a false result is logged as refused.
        reason = QStringLiteral("refused");
    } else {
        // Without the right to set the system clock this fails, and errno supplies the logged
        // reason.
        ok = ::clock_settime(CLOCK_REALTIME, &ts) == 0;
        if (!ok)
            reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!ok)
        qdGeneralFunctions.LogLine(QStringLiteral("SyncClock: the clock was not set to ") +
                                   target.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(" (") +
                                   reason + QLatin1Char(')'));
    return ok;
}

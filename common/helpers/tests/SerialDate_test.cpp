// SerialDate arithmetic and text forms: day 0 is 1899-12-30, the time carries
// across midnight both ways, and the text form reads back unchanged.
#include "common/helpers/cqdDateFunctions.h"
#include <gtest/gtest.h>

namespace {

// 2000-01-01 is day 36526 on the OLE date scale.
constexpr int32_t kY2K = 36526;

// Builds a record field by field without normalising, so tests can pass times at or beyond 86400
// s. The seconds are narrowed to float, so a value such as 86399.99 is kept only to float
// precision.
SerialDate SD(int32_t day, double seconds)
{
    SerialDate sd;
    sd.Date = day;
    sd.Time = static_cast<float>(seconds);
    return sd;
}

// Checks the numbering both ways. Day 1 is the day after day 0, and kY2K + 366 is 2001-01-01
// because 2000 has 366 days. Format 2 writes date and time, format 1 the date alone.
TEST(SerialDateText, DayNumbersFollowTheOleScale)
{
    EXPECT_EQ(qdDateFunctions.TextToSerialDate(QStringLiteral("1899-12-31T00:00:00")).Date, 1);
    EXPECT_EQ(qdDateFunctions.TextToSerialDate(QStringLiteral("2000-01-01T00:00:00")).Date, kY2K);
    EXPECT_EQ(qdDateFunctions.SerialDateToText(SD(kY2K, 0), 2), QStringLiteral("2000-01-01T00:00:00"));
    EXPECT_EQ(qdDateFunctions.SerialDateToText(SD(kY2K + 366, 0), 1), QStringLiteral("2001-01-01"));
}

// One row of the round-trip table. After the lambda below replaces its other characters, name also
// becomes the generated test's suffix.
struct TextCase
{
    const char* name;
    const char* input;
    const char* written; // what the text form gives after reading the input
};

class SerialDateTextRoundTrip : public ::testing::TestWithParam<TextCase>
{ };

// The read must give a positive day, since a failed read gives day 0 or less. The written form is
// then read again. It must give the same day and a record IsSame accepts, so writing loses nothing
// IsSame can see.
TEST_P(SerialDateTextRoundTrip, ReadsAndWritesBack)
{
    const TextCase& c = GetParam();
    const SerialDate sd = qdDateFunctions.TextToSerialDate(QString::fromUtf8(c.input));
    ASSERT_GT(sd.Date, 0) << c.input;
    EXPECT_EQ(qdDateFunctions.SerialDateToText(sd, 2), QString::fromUtf8(c.written)) << c.name;
    // The written form reads back to the same record.
    const SerialDate again = qdDateFunctions.TextToSerialDate(QString::fromUtf8(c.written));
    EXPECT_EQ(again.Date, sd.Date) << c.name;
    EXPECT_TRUE(qdDateFunctions.IsSame(again, sd)) << c.name;
}

// Rows check what the written form normalises. Missing seconds, a blank in place of T and a bare
// date are all written out in full. Fractions are written to hundredths, so .123456 becomes .12,
// and 23:59:59.999 rounds to 86400 s and carries into the next day.
INSTANTIATE_TEST_SUITE_P(
    Table, SerialDateTextRoundTrip,
    ::testing::Values(TextCase{"whole seconds", "2026-12-14T08:30:00", "2026-12-14T08:30:00"},
                      TextCase{"midnight", "2026-12-14T00:00:00", "2026-12-14T00:00:00"},
                      TextCase{"last hundredth of the day", "2026-12-14T23:59:59.99", "2026-12-14T23:59:59.99"},
                      TextCase{"half second", "2026-12-14T12:00:00.50", "2026-12-14T12:00:00.50"},
                      TextCase{"five hundredths", "2026-12-14T12:00:00.05", "2026-12-14T12:00:00.05"},
                      TextCase{"hours and minutes only", "2026-12-14T08:30", "2026-12-14T08:30:00"},
                      TextCase{"long fraction rounds", "2026-12-14T08:30:00.123456", "2026-12-14T08:30:00.12"},
                      TextCase{"blank instead of T", "2026-12-14 08:30:05", "2026-12-14T08:30:05"},
                      TextCase{"date alone", "2026-12-14", "2026-12-14T00:00:00"},
                      TextCase{"fraction rounding into next day", "2026-12-14T23:59:59.999", "2026-12-15T00:00:00"},
                      TextCase{"leap day", "2024-02-29T06:00:00", "2024-02-29T06:00:00"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_', e.g. "blank instead of T" becomes "blank_instead_of_T".
        std::string s = info.param.name;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

TEST(SerialDateText, TextsThatAreNoDateGiveDayZeroOrLess)
{
    // Bad month, day, hour or minute, and non-ISO layouts, must give no positive day. Day 0 itself
    // counts as no date, so 1899-12-30 fails even with a valid time, and earlier dates give day 0
    // or less too.
    for (const char* text : {"", "garbage", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "2026-12-14T24:00:00",
                             "2026-12-14T10:60:00", "1899-12-30T10:00:00", "1850-01-01T00:00:00", "14/12/2026"}) {
        EXPECT_LE(qdDateFunctions.TextToSerialDate(QString::fromUtf8(text)).Date, 0) << text;
    }
}

TEST(SerialDateText, TimeRoundingToMidnightCarriesIntoTheNextDay)
{
    // The text form keeps hundredths: 86399.99 s is still the old day.
    EXPECT_EQ(qdDateFunctions.SerialDateToText(SD(kY2K, 86399.99), 2), QStringLiteral("2000-01-01T23:59:59.99"));
    // Whole-second forms round 86399.99 s to 86400 s: the next day's midnight.
    EXPECT_EQ(qdDateFunctions.SerialDateToText(SD(kY2K, 86399.99), 4), QStringLiteral("02 Jan 2000 00:00:00"));
    // 86399.4 s rounds down to 86399 s, so the whole-second caption stays on the first day.
    EXPECT_EQ(qdDateFunctions.SerialDateToText(SD(kY2K, 86399.4), 4), QStringLiteral("01 Jan 2000 23:59:59"));
    // The time text has no day to carry into: 86399.99 s rounds to 86400 s and wraps to 00:00:00.
    EXPECT_EQ(qdDateFunctions.SecondsToTimeText(86399.99, 0), QStringLiteral("00:00:00"));
    // A time of exactly 86400 s is the next day.
    EXPECT_EQ(qdDateFunctions.SerialDateToText(SD(kY2K, 86400.0), 2), QStringLiteral("2000-01-02T00:00:00"));
    // Normalise moves whole days of seconds into Date: 86400 s on kY2K becomes kY2K + 1 at 0 s.
    const SerialDate n = qdDateFunctions.Normalise(SD(kY2K, 86400.0));
    EXPECT_EQ(n.Date, kY2K + 1);
    EXPECT_EQ(n.Time, 0.0f);
}

// start is the seconds on day kY2K. add may be negative or fractional. dayOffset is the expected
// day change, and time is the expected time text in format 2.
struct AddCase
{
    const char* name;
    double start;
    double add;
    int32_t dayOffset;
    const char* time;
};

class SerialDateAddSeconds : public ::testing::TestWithParam<AddCase>
{ };

// Besides day and time, Time must stay in [0, 86400) after any carry or borrow. Subtracting the
// same amount must return a record that IsSame matches with the start; the records are compared
// with IsSame, not field by field.
TEST_P(SerialDateAddSeconds, CarriesTheDay)
{
    const AddCase& c = GetParam();
    const SerialDate r = qdDateFunctions.AddSeconds(c.add, SD(kY2K, c.start));
    EXPECT_EQ(r.Date, kY2K + c.dayOffset) << c.name;
    EXPECT_EQ(qdDateFunctions.SecondsToTimeText(r.Time, 2), QString::fromUtf8(c.time)) << c.name;
    EXPECT_GE(r.Time, 0.0f);
    EXPECT_LT(r.Time, 86400.0f);
    // Subtracting the same seconds goes back.
    const SerialDate back = qdDateFunctions.SubtractSeconds(c.add, r);
    EXPECT_TRUE(qdDateFunctions.IsSame(back, SD(kY2K, c.start))) << c.name;
}

// Traced rows: 86399.99 + 0.02 = 86400.01 s carries one day and leaves 0.01 s, shown as
// 00:00:00.01. 10 - 20 = -10 s borrows a day and leaves 86390 s, shown as 23:59:50.
INSTANTIATE_TEST_SUITE_P(Table, SerialDateAddSeconds,
                         ::testing::Values(AddCase{"over midnight", 86390, 20, 1, "00:00:10"},
                                           AddCase{"back over midnight", 10, -20, -1, "23:59:50"},
                                           AddCase{"exactly to midnight", 86300, 100, 1, "00:00:00"},
                                           AddCase{"two days and a second", 0, 2 * 86400 + 1, 2, "00:00:01"},
                                           AddCase{"to the start of the day", 43200, -43200, 0, "00:00:00"},
                                           AddCase{"within the day", 3600, 0.25, 0, "01:00:00.25"},
                                           AddCase{"a fraction over midnight", 86399.99, 0.02, 1, "00:00:00.01"}));

// Carries both ways: 90000 s = 86400 + 3600 gives the next day at 3600 s, and -1 s gives the
// previous day at 86399 s.
TEST(SerialDateArithmetic, MakeSerialDateCarriesOutOfRangeSeconds)
{
    const SerialDate a = qdDateFunctions.MakeSerialDate(kY2K, 90000);
    EXPECT_EQ(a.Date, kY2K + 1);
    EXPECT_FLOAT_EQ(a.Time, 3600.0f);
    const SerialDate b = qdDateFunctions.MakeSerialDate(kY2K, -1);
    EXPECT_EQ(b.Date, kY2K - 1);
    EXPECT_FLOAT_EQ(b.Time, 86399.0f);
}

TEST(SerialDateArithmetic, ComparisonsAcrossMidnight)
{
    // The two records are one second apart across midnight, so ordering and DifferenceSeconds must
    // weigh Date as well as Time. DifferenceSeconds takes the later record first here and returns
    // +1.0.
    const SerialDate lateToday = SD(kY2K, 86399.5);
    const SerialDate earlyTomorrow = SD(kY2K + 1, 0.5);
    EXPECT_TRUE(qdDateFunctions.IsLater(earlyTomorrow, lateToday));
    EXPECT_TRUE(qdDateFunctions.IsEarlier(lateToday, earlyTomorrow));
    EXPECT_FALSE(qdDateFunctions.IsSame(lateToday, earlyTomorrow));
    EXPECT_DOUBLE_EQ(qdDateFunctions.DifferenceSeconds(earlyTomorrow, lateToday), 1.0);
    // An unnormalised record equals its normalised form.
    EXPECT_TRUE(qdDateFunctions.IsSame(SD(kY2K, 86400.0 + 0.5), earlyTomorrow));
    // IsLater is strict: a record is not later than itself.
    EXPECT_FALSE(qdDateFunctions.IsLater(lateToday, lateToday));
}

struct TimeTextCase
{
    double seconds;
    int format;
    const char* text;
};

TEST(SerialDateText, SecondsToTimeTextFormats)
{
    // Traced rows: 3725.5 s is 1 h 2 min 5.5 s, shown in format 1 as "1:02:05.50" with unpadded
    // hours. 65.25 s has no hours, so it is shown as "01:05.25". Format 2 drops a zero fraction,
    // and 86399.996 rounds to 86400 s and wraps to 00:00:00. Format 3 stops at minutes.
    const TimeTextCase cases[] = {
        {0, 2, "00:00:00"},        {45296.78, 2, "12:34:56.78"}, {86399.996, 2, "00:00:00"},
        {3725.5, 1, "1:02:05.50"}, {65.25, 1, "01:05.25"},       {-2.5, 1, "-00:02.50"},
        {0.004, 1, "00:00.00"},    {3725.4, 0, "01:02:05"},      {45296.78, 3, "12:34"},
    };
    for (const TimeTextCase& c : cases)
        EXPECT_EQ(qdDateFunctions.SecondsToTimeText(c.seconds, c.format), QString::fromUtf8(c.text))
            << c.seconds << " format " << c.format;
}

TEST(SerialDateText, CaptionFormat)
{
    // One record in three forms. Caption format 4 drops the .25 s, format 3 gives the time alone
    // with hundredths, and FormatSerialDate with 2 matches the text that was read.
    const SerialDate sd = qdDateFunctions.TextToSerialDate(QStringLiteral("2026-12-14T08:30:05.25"));
    EXPECT_EQ(qdDateFunctions.SerialDateToText(sd, 4), QStringLiteral("14 Dec 2026 08:30:05"));
    EXPECT_EQ(qdDateFunctions.SerialDateToText(sd, 3), QStringLiteral("08:30:05.25"));
    EXPECT_EQ(qdDateFunctions.FormatSerialDate(sd, 2), QStringLiteral("2026-12-14T08:30:05.25"));
}

TEST(SerialDateConversions, OleDates)
{
    // The integer part is the day and the fraction is a share of 86400 s, so kY2K + 0.5 is day
    // kY2K at 43200 s.
    const SerialDate noon = qdDateFunctions.OleDateToSerialDate(kY2K + 0.5);
    EXPECT_EQ(noon.Date, kY2K);
    EXPECT_FLOAT_EQ(noon.Time, 43200.0f);
    EXPECT_DOUBLE_EQ(qdDateFunctions.SerialDateToOleDate(noon), kY2K + 0.5);
    // Before day 0 the fraction still counts forward from the day's midnight.
    const SerialDate before = qdDateFunctions.OleDateToSerialDate(-1.25);
    EXPECT_EQ(before.Date, -1);
    EXPECT_FLOAT_EQ(before.Time, 21600.0f);
    EXPECT_DOUBLE_EQ(qdDateFunctions.SerialDateToOleDate(before), -1.25);
}

TEST(SerialDateConversions, DateTimeValuesAndZones)
{
    // The 500 ms must survive as .50 in the text and come back unchanged through SerialDateToDate.
    const QDateTime local(QDate(2026, 7, 1), QTime(13, 14, 15, 500), Qt::LocalTime);
    const SerialDate sd = qdDateFunctions.DateToSerialDate(local);
    EXPECT_EQ(qdDateFunctions.SerialDateToText(sd, 2), QStringLiteral("2026-07-01T13:14:15.50"));
    EXPECT_EQ(qdDateFunctions.SerialDateToDate(sd), local);
    EXPECT_EQ(qdDateFunctions.UTCToLocal(qdDateFunctions.LocalToUTC(local)), local);
    // Pins 116444736000000000 as 1970-01-01 UTC, and 10000000 more as one second later, so one
    // unit is 100 ns.
    EXPECT_EQ(qdDateFunctions.FileTimeToDate(116444736000000000LL).toUTC(),
              QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(qdDateFunctions.DateToFileTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1), Qt::UTC)),
              116444736000000000LL + 10000000LL);
}

TEST(SerialDateNow, SecondsSinceIsNegativeAhead)
{
    // SecondsSince is the current time minus the record: positive for the past, negative for the
    // future. The 2 s margin absorbs time spent between calls. 90000 s reaches back past a day
    // boundary, so the day borrow is covered.
    const SerialDate now = qdDateFunctions.NowSerialDate(0);
    EXPECT_NEAR(qdDateFunctions.SecondsSince(now), 0.0, 2.0);
    EXPECT_NEAR(qdDateFunctions.SecondsSince(qdDateFunctions.AddSeconds(60, now)), -60.0, 2.0);
    EXPECT_NEAR(qdDateFunctions.SecondsSince(qdDateFunctions.SubtractSeconds(90000, now)), 90000.0, 2.0);
}

TEST(SyncClock, SetsTheNearestMinutePlusOffsetOnlyThroughTheSetter)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(12, 0, 29), Qt::LocalTime);
    // The target rounds to the nearest minute, then adds the offset. 12:00:29 rounds to 12:00, so
    // offset 5 gives 12:00:05; 12:00:31 rounds up to 12:01:00.
    EXPECT_EQ(qdDateFunctions.SyncClockTarget(at, 5), QDateTime(QDate(2026, 3, 4), QTime(12, 0, 5), Qt::LocalTime));
    const QDateTime late(QDate(2026, 3, 4), QTime(12, 0, 31), Qt::LocalTime);
    EXPECT_EQ(qdDateFunctions.SyncClockTarget(late, 0), QDateTime(QDate(2026, 3, 4), QTime(12, 1, 0), Qt::LocalTime));

    int calls = 0;
    // The replacement setter counts calls and checks the requested time instead of setting the
    // system clock. Its false result must come back out of SyncClock.
    qdDateFunctions.SetClockSetter([&calls](const struct timespec& ts) {
        ++calls;
        EXPECT_EQ(ts.tv_sec % 60, 7); // a whole minute plus the offset
        EXPECT_EQ(ts.tv_nsec, 0);
        return false; // not permitted
    });
    EXPECT_FALSE(qdDateFunctions.SyncClock(7));
    qdDateFunctions.SetClockSetter([](const struct timespec&) { return true; });
    EXPECT_TRUE(qdDateFunctions.SyncClock(7));
    // Clearing the setter keeps later tests from calling a lambda whose captured calls has gone
    // out of scope. calls == 1 shows the second setter replaced the first.
    qdDateFunctions.SetClockSetter(nullptr);
    EXPECT_EQ(calls, 1);
}

} // namespace

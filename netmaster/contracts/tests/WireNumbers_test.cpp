/*
 * Checks how WireNumbers writes and reads numbers as text. FormatSingle gives up to seven
 * significant digits with no exponent. The leading-number reader accepts only a point as decimal
 * mark, and also takes &H and &O prefixes. The To conversions give an empty optional when a value
 * is out of range. A fixture switches the C locale to one whose decimal mark is a comma and
 * requires the same results there. It builds that locale with localedef and skips when it cannot.
 */
#include "netmaster/contracts/WireNumbers.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

struct FormatCase
{
    float Value;
    const char* Expected;
};

TEST(WireNumbersFormat, WritesSevenSignificantDigitsWithoutExponentOrTrailingZeros)
{
    // 12345678 has eight digits, so seven significant digits give 1234568 and the last place
    // becomes a zero; NaN and infinity both write as 0.
    const FormatCase cases[] = {
        {12.5f, "12.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.1f, "0.1"},
        {0.01f, "0.01"},
        {-1.0f, "-1"},
        {30.0f, "30"},
        {100.0f, "100"},
        {-0.5f, "-0.5"},
        {1.0f / 3.0f, "0.3333333"},
        {1234567.0f, "1234567"},
        {12345678.0f, "12345680"},
        {1e10f, "10000000000"},
        {0.000123f, "0.000123"},
        {1.5e-7f, "0.00000015"},
        {86399.99f, "86399.99"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {std::numeric_limits<float>::infinity(), "0"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(WireNumbers::FormatSingle(c.Value).toStdString(), c.Expected) << "value " << c.Value;
}

struct LeadingCase
{
    const char* Text;
    double Expected;
};

TEST(WireNumbersRead, LeadingNumberRulesWithPointAsTheOnlyDecimalMark)
{
    // Reading stops at the first character that cannot continue a number, and whitespace inside is
    // skipped, so " 1 2 " reads 12; D works as an exponent mark like E, so "1D2" is 1 times 10
    // squared.
    const LeadingCase cases[] = {
        {"12", 12},     {" 1 2 ", 12}, {"\t7\r\n", 7}, {"12.5abc", 12.5}, {"12,5", 12}, // a comma is no decimal mark
        {"-3", -3},     {"+4", 4},     {".5", 0.5},    {"1.2.3", 1.2},    {"1e3", 1000},
        {"1D2", 100},   {"2E", 2}, // an exponent mark without digits ends the number
        {"2e-1x", 0.2}, {"&H1F", 31},  {"&hff", 255},  {"&O17", 15},      {"&H", 0},
        {"abc", 0},     {"", 0},       {"-", 0},       {"65548", 65548},
    };
    for (const LeadingCase& c : cases)
        EXPECT_DOUBLE_EQ(WireNumbers::LeadingNumberValue(QString::fromLatin1(c.Text)), c.Expected)
            << "text \"" << c.Text << "\"";
}

TEST(WireNumbersRead, HugeExponentGivesAValueTheConversionsRefuse)
{
    // 1e999 is beyond the double range, so the reader gives infinity instead of failing.
    const double dHuge = WireNumbers::LeadingNumberValue(u"1e999");
    EXPECT_TRUE(std::isinf(dHuge));
    EXPECT_FALSE(WireNumbers::ToSingle(dHuge).has_value());
    EXPECT_FALSE(WireNumbers::ToInt32(dHuge).has_value());
}

TEST(WireNumbersConvert, IntegersRoundHalfToEvenAndRefuseOutOfRange)
{
    // Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
    EXPECT_EQ(WireNumbers::ToInt16(12.0), int16_t{12});
    EXPECT_EQ(WireNumbers::ToInt16(2.5), int16_t{2});
    EXPECT_EQ(WireNumbers::ToInt16(3.5), int16_t{4});
    EXPECT_EQ(WireNumbers::ToInt16(-2.5), int16_t{-2});
    EXPECT_EQ(WireNumbers::ToInt16(-32768.0), int16_t{-32768});
    EXPECT_EQ(WireNumbers::ToInt16(32767.0), int16_t{32767});
    // 65548 is not cart group 12, and 32767.5 rounds to 32768.
    EXPECT_FALSE(WireNumbers::ToInt16(65548.0).has_value());
    EXPECT_FALSE(WireNumbers::ToInt16(32767.5).has_value());
    EXPECT_FALSE(WireNumbers::ToInt16(-32769.0).has_value());
    EXPECT_FALSE(WireNumbers::ToInt16(std::numeric_limits<double>::quiet_NaN()).has_value());

    EXPECT_EQ(WireNumbers::ToInt32(2147483647.0), int32_t{2147483647});
    EXPECT_FALSE(WireNumbers::ToInt32(2147483648.0).has_value());
    // 4294967307 is 2^32 + 11; it is refused, not wrapped to 11.
    EXPECT_FALSE(WireNumbers::ToInt32(4294967307.0).has_value());
}

TEST(WireNumbersConvert, SinglesRefuseWhatAFloatCannotHold)
{
    EXPECT_EQ(WireNumbers::ToSingle(12.5), 12.5f);
    EXPECT_EQ(WireNumbers::ToSingle(-1.0), -1.0f);
    // 1e39 is above the largest finite float, about 3.4e38.
    EXPECT_FALSE(WireNumbers::ToSingle(1e39).has_value());
    EXPECT_FALSE(WireNumbers::ToSingle(-std::numeric_limits<double>::infinity()).has_value());
}

// Runs the process under a region whose decimal mark is a comma, built for
// the test with localedef; skipped where the system cannot build one.
class WireNumbersCommaRegion : public ::testing::Test
{
protected:
    QTemporaryDir LocaleDir;
    std::string SavedLocale;
    std::string SavedLocPath;
    // Whether LOCPATH existed at all is kept apart from its value, so TearDown can unset it and
    // not leave it empty.
    bool HadLocPath = false;

    void SetUp() override
    {
        ASSERT_TRUE(LocaleDir.isValid());
        QProcess localedef;
        // Builds a de_DE UTF-8 locale into the temporary folder and gives it up to 30 seconds.
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                         LocaleDir.filePath(QStringLiteral("de_DE.UTF-8"))});
        if (!localedef.waitForFinished(30000) || localedef.exitCode() != 0)
            GTEST_SKIP() << "no localedef or no de_DE locale source on this system";
        // Saved before the switch so TearDown can put the process back.
        SavedLocale = std::setlocale(LC_ALL, nullptr);
        if (const char* pszPath = std::getenv("LOCPATH")) {
            HadLocPath = true;
            SavedLocPath = pszPath;
        }
        // LOCPATH must point at the built locale before setlocale looks it up.
        setenv("LOCPATH", LocaleDir.path().toLocal8Bit().constData(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "the built locale could not be selected";
        char buffer[16];
        // Formatting 12.5 with printf proves the comma locale really took effect; without this
        // check the test could pass under a point locale.
        std::snprintf(buffer, sizeof(buffer), "%.1f", 12.5);
        ASSERT_STREQ(buffer, "12,5") << "the region must really use a comma";
    }
    void TearDown() override
    {
        if (!SavedLocale.empty())
            std::setlocale(LC_ALL, SavedLocale.c_str());
        if (HadLocPath)
            setenv("LOCPATH", SavedLocPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
};

TEST_F(WireNumbersCommaRegion, NumbersAreWrittenAndReadWithAPointAllTheSame)
{
    EXPECT_EQ(WireNumbers::FormatSingle(12.5f).toStdString(), "12.5");
    EXPECT_EQ(WireNumbers::FormatSingle(-0.1f).toStdString(), "-0.1");
    EXPECT_DOUBLE_EQ(WireNumbers::LeadingNumberValue(u"12.5"), 12.5);
    // The comma is still no decimal mark here, so reading stops at it and gives 12.
    EXPECT_DOUBLE_EQ(WireNumbers::LeadingNumberValue(u"12,5"), 12.0);
}

} // namespace

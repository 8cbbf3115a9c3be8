// Brace escapes of serial codes, capitalised words and single-byte codes.
#include "common/DecodeEscapes.h"
#include "common/IsArrayEmpty.h"
#include "common/ProperCase.h"
#include "common/StringToBytes.h"
#include <gtest/gtest.h>
#include <array>
#include <vector>

namespace {

// The rows show that an opening brace always takes itself and the next three characters. They
// decode to the code read from their leading hex digits, or to nothing when the first is not a
// digit or capital A–F. A brace with fewer than three characters after it is dropped with them.
// The 0x80 row gives the euro sign.
TEST(DecodeEscapes, Table)
{
    const struct
    {
        const char* name;
        QString input;
        QString expected;
    } cases[] = {
        {"CR LF", QStringLiteral("A{0D}{0A}B"), QStringLiteral("A\r\nB")},
        {"lone brace at the end", QStringLiteral("abc{"), QStringLiteral("abc")},
        {"brace and small letter go with three characters", QStringLiteral("{a1}x"), QStringLiteral("x")},
        {"small second digit counts", QStringLiteral("{4a}"), QStringLiteral("J")},
        {"capital digits", QStringLiteral("{4A}"), QStringLiteral("J")},
        {"reading stops at a non-hex character", QStringLiteral("{4Z}"), QString(QChar(4))},
        {"decoded brace starts no new escape", QStringLiteral("{7B}41}"), QStringLiteral("{41}")},
        {"not an escape, letter beyond F", QStringLiteral("{G1}x"), QStringLiteral("x")},
        {"too short at the end", QStringLiteral("ab{41"), QStringLiteral("ab")},
        {"Windows-1252 code", QStringLiteral("{80}"), QStringLiteral("\u20AC")},
        {"no braces", QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeEscapes(c.input), c.expected) << c.name;
}

// The first letter of each word is raised and the rest lowered, e.g. "BBC" becomes "Bbc". Runs of
// blanks and leading blanks are kept.
TEST(ProperCase, Table)
{
    const struct
    {
        QString input;
        QString expected;
    } cases[] = {
        {QStringLiteral("hello world"), QStringLiteral("Hello World")},
        {QStringLiteral("hELLO  wORLD"), QStringLiteral("Hello  World")},
        {QString(), QString()},
        {QStringLiteral(" lead"), QStringLiteral(" Lead")},
        {QStringLiteral("BBC RADIO 2"), QStringLiteral("Bbc Radio 2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProperCase(c.input), c.expected) << c.input.toStdString();
}

// One byte per character: text longer than the array is cut at its size, and shorter text is
// padded with zeros. The rows map "é" to 0xE9 and "€" to 0x80.
TEST(StringToBytes, FillsCutsAndPads)
{
    std::array<uint8_t, 5> bytes{9, 9, 9, 9, 9};
    ASSERT_TRUE(StringToBytes(bytes, QStringLiteral("abc")));
    EXPECT_EQ(bytes, (std::array<uint8_t, 5>{'a', 'b', 'c', 0, 0}));
    ASSERT_TRUE(StringToBytes(bytes, QStringLiteral("abcdefg")));
    EXPECT_EQ(bytes, (std::array<uint8_t, 5>{'a', 'b', 'c', 'd', 'e'}));
    ASSERT_TRUE(StringToBytes(bytes, QStringLiteral("\u00E9\u20AC")));
    EXPECT_EQ(bytes, (std::array<uint8_t, 5>{0xE9, 0x80, 0, 0, 0}));
    // A character without a one-byte code is refused and changes nothing.
    EXPECT_FALSE(StringToBytes(bytes, QStringLiteral("a\u03A9")));
    EXPECT_EQ(bytes, (std::array<uint8_t, 5>{0xE9, 0x80, 0, 0, 0}));
    // A QByteArray keeps its length and is filled and padded the same way.
    QByteArray ba(3, 'x');
    ASSERT_TRUE(StringToBytes(ba, QStringLiteral("Z")));
    EXPECT_EQ(ba, QByteArray("Z\0\0", 3));
}

// A vector is empty when it has no elements. For an int32_t the test expects -1 to read as empty
// and ~0x1000 as not.
TEST(IsArrayEmpty, StorageOrNot)
{
    EXPECT_TRUE(IsArrayEmpty(std::vector<int>{}));
    EXPECT_FALSE(IsArrayEmpty(std::vector<int>{1}));
    EXPECT_TRUE(IsArrayEmpty(int32_t(-1)));
    EXPECT_FALSE(IsArrayEmpty(int32_t(~0x1000)));
    // The test leaves no pending error behind, whatever its answer.
    for (const int32_t lValue : {-1, ~0x1000}) {
        // A pending error set before the call must be gone after it, for both answers.
        SetPendingError(9, QStringLiteral("Index out of range"));
        IsArrayEmpty(lValue);
        EXPECT_EQ(CurrentPendingError().Number, 0) << lValue;
    }
}

} // namespace

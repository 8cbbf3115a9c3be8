// The URL text codecs and the result texts of the internet class.
#include "common/internet/cWinINET.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    // Labels a failing case in gtest's output.
    const char* name;
    QString input;
    QString expected;
};

class InternetUrlCodecs : public ::testing::Test
{
protected:
    cWinINET inet;
};

TEST_F(InternetUrlCodecs, Decode2)
{
    // The expected %E9 and %80 results follow the Windows-1252 byte table. An escaped plus decodes
    // to '+', while a bare '+' becomes a blank. A '%' not followed by a hex digit is kept, and
    // after "%%" the "41" is left undecoded too. A single hex digit at the end still decodes, so
    // "a%9" gives a tab.
    const TextCase cases[] = {
        {"plus signs are blanks", QStringLiteral("a+b+c"), QStringLiteral("a b c")},
        {"escaped plus stays a plus", QStringLiteral("a%2Bb+c"), QStringLiteral("a+b c")},
        {"hex escape gives its character", QStringLiteral("%41B%43"), QStringLiteral("ABC")},
        {"small hex digits", QStringLiteral("%4a%4A"), QStringLiteral("JJ")},
        {"control codes", QStringLiteral("%02GO%03"), QStringLiteral("\x02GO\x03")},
        {"two percent signs stay as written", QStringLiteral("%%41x"), QStringLiteral("%%41x")},
        {"non-hex after percent stays", QStringLiteral("50%zz off"), QStringLiteral("50%zz off")},
        {"percent at the end stays", QStringLiteral("100%"), QStringLiteral("100%")},
        {"one hex digit at the end", QStringLiteral("a%9"), QStringLiteral("a\x09")},
        {"ANSI code above 127", QStringLiteral("caf%E9 %80"), QStringLiteral("caf\u00e9 \u20ac")},
        {"no escapes", QStringLiteral("plain"), QStringLiteral("plain")},
        {"empty", QString(), QString()},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(inet.URLDecode2(c.input), c.expected) << c.name;
}

TEST_F(InternetUrlCodecs, Encode2)
{
    // Only letters and digits pass through unchanged, and a blank becomes '+'. Everything else,
    // including '-' and '.', becomes two upper-case hex digits after '%'. A character with no
    // Windows-1252 code is sent as '?', which is %3F.
    const TextCase cases[] = {
        {"blank", QStringLiteral(" "), QStringLiteral("+")},
        {"percent", QStringLiteral("%"), QStringLiteral("%25")},
        {"digit stays", QStringLiteral("7"), QStringLiteral("7")},
        {"letters stay, punctuation escaped", QStringLiteral("Ab-c.d"), QStringLiteral("Ab%2Dc%2Ed")},
        {"control code with leading zero", QStringLiteral("\x02"), QStringLiteral("%02")},
        {"euro sign by its ANSI code", QStringLiteral("\u20ac"), QStringLiteral("%80")},
        {"no ANSI code gives a question mark", QStringLiteral("\u4e2d"), QStringLiteral("%3F")},
        {"empty", QString(), QString()},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(inet.URLEncode2(c.input).value_or(QStringLiteral("<refused>")), c.expected) << c.name;
}

TEST_F(InternetUrlCodecs, EncodeKeepsUrlSafeCharacters)
{
    // With true, '-', '_', '.' and '~' survive while '/' is escaped. With false, this input comes
    // back unchanged.
    EXPECT_EQ(inet.URLEncode(QStringLiteral("a b-_.~/c"), true).value_or(QString()), QStringLiteral("a+b-_.~%2Fc"));
    EXPECT_EQ(inet.URLEncode(QStringLiteral("a b"), false).value_or(QString()), QStringLiteral("a b"));
    EXPECT_EQ(inet.URLEncode(QStringLiteral("x=1&y"), true).value_or(QString()), QStringLiteral("x%3D1%26y"));
    EXPECT_EQ(inet.URLEncode(QString(), true).value_or(QStringLiteral("<refused>")), QString());
}

TEST_F(InternetUrlCodecs, ByteForms)
{
    // Unlike URLEncode2, the byte form escapes digits too, yet it still keeps letters and turns a
    // blank into '+'.
    EXPECT_EQ(inet.URLEncodeB2(QByteArray("1")).value_or(QString()), QStringLiteral("%31"));
    EXPECT_EQ(inet.URLEncodeB2(QByteArray("Az 9\xff", 5)).value_or(QString()), QStringLiteral("Az+%39%FF"));
    EXPECT_EQ(inet.URLEncodeB2(QByteArray()).value_or(QStringLiteral("<refused>")), QString());

    // Decoding accepts lower-case hex, and a character above 127 such as é becomes its single
    // byte.
    EXPECT_EQ(inet.URLDecodeB2(QStringLiteral("%41+b%ff")), QByteArray("A b\xff"));
    // A "%" without two hex digits after it is kept.
    EXPECT_EQ(inet.URLDecodeB2(QStringLiteral("5%z%4")), QByteArray("5%z%4"));
    EXPECT_EQ(inet.URLDecodeB2(QStringLiteral("\u00e9")), QByteArray("\xe9"));
}

TEST_F(InternetUrlCodecs, RoundTripOfEveryByte)
{
    QByteArray baAll;
    // Covers all 256 byte values, so every escaped and every kept byte must survive the round
    // trip.
    for (int i = 0; i < 256; ++i)
        baAll += static_cast<char>(i);
    const std::optional<QString> encoded = inet.URLEncodeB2(baAll);
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(inet.URLDecodeB2(*encoded), baAll);
}

TEST_F(InternetUrlCodecs, EncodersRefuseOverlongTexts)
{
    // 32767 is the longest input any of the three encoders accepts. One more character or byte
    // makes each return nullopt.
    const QString strLimit(32767, QLatin1Char('a'));
    EXPECT_TRUE(inet.URLEncode(strLimit, true).has_value());
    EXPECT_TRUE(inet.URLEncode2(strLimit).has_value());
    EXPECT_TRUE(inet.URLEncodeB2(QByteArray(32767, 'a')).has_value());
    const QString strLong(32768, QLatin1Char('a'));
    EXPECT_FALSE(inet.URLEncode(strLong, true).has_value());
    EXPECT_FALSE(inet.URLEncode2(strLong).has_value());
    EXPECT_FALSE(inet.URLEncodeB2(QByteArray(32768, 'a')).has_value());
}

TEST(InternetResultText, Table)
{
    // Codes 0 to 5 have texts, matching the results UploadFile returns in the FTP tests. Any other
    // code gives an empty text.
    const std::pair<int32_t, QString> cases[] = {
        {0, QStringLiteral("Upload Successful")},
        {1, QStringLiteral("No Internet Connection")},
        {2, QStringLiteral("Unable to connect to server")},
        {3, QStringLiteral("Unable to write destination file")},
        {4, QStringLiteral("Unable to read source file")},
        {5, QStringLiteral("The user cancelled the operation")},
        {6, QString()},
        {-1, QString()},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(cWinINET::GetUploadResultDescription(code), text) << code;
}

} // namespace

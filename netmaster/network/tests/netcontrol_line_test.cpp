// What one received line means to the control server, and the lines it writes.
#include "netmaster/network/protocol/NetControlLine.h"

#include <gtest/gtest.h>

namespace {

using Kind = NetControlLine::Kind;

// One row of the parse table: the raw line, the kind it must be read as, and the name and detail a
// client line must yield; rows that are not client lines expect both texts empty.
struct LineCase
{
    const char* name;
    const char* line;
    Kind kind;
    const char* clientName;
    const char* clientDetail;
};

// Lets gtest print a failing row by its case name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const LineCase& c)
{
    return out << c.name;
}

class NetControlLineTable : public ::testing::TestWithParam<LineCase>
{ };

// Each row is parsed once and all three results are checked; the kinds are compared as ints so a
// mismatch prints as a number.
TEST_P(NetControlLineTable, IsReadAsTheWireFormSays)
{
    const LineCase& c = GetParam();
    const NetControlLine parsed = NetControlLine::Parse(QString::fromUtf8(c.line));
    EXPECT_EQ(static_cast<int>(parsed.LineKind), static_cast<int>(c.kind)) << c.name;
    EXPECT_EQ(parsed.Name, QString::fromUtf8(c.clientName)) << c.name;
    EXPECT_EQ(parsed.Detail, QString::fromUtf8(c.clientDetail)) << c.name;
}

// Only a leading '+' makes a control line ("SET LOG STATUS,+1" stays a message). "+CLIENTS" is not
// a client line, so the keyword must match whole. Attribute names match in any case and any order.
// A quoted value may itself contain "Name=" without being taken as the name. "+STATUS?" is a
// question, while "+STATUS ok" is not. The Unicode row passes é as UTF-8 bytes through fromUtf8 on
// both sides.
const LineCase kLines[] = {
    {"Command", "LOG GO", Kind::Message, "", ""},
    {"CommandWithPlusInside", "SET LOG STATUS,+1", Kind::Message, "", ""},
    {"Blank", "   ", Kind::Empty, "", ""},
    {"Empty", "", Kind::Empty, "", ""},
    {"ClientQuoted", "+CLIENT Name=\"ONAIR1\" Detail=\"Studio A playout\"", Kind::Client, "ONAIR1", "Studio A playout"},
    {"ClientAnyCase", "+client name=\"pc\" DETAIL=\"d\"", Kind::Client, "pc", "d"},
    {"ClientDetailFirst", "+CLIENT Detail=\"Name=X\" Name=\"Real\"", Kind::Client, "Real", "Name=X"},
    {"ClientUnquoted", "+CLIENT Name=PC7 Detail=Backup", Kind::Client, "PC7", "Backup"},
    {"ClientNameOnly", "+CLIENT Name=\"PC\"", Kind::Client, "PC", ""},
    {"ClientBare", "+CLIENT", Kind::Client, "", ""},
    {"ClientUnicode", "+CLIENT Name=\"Caf\xC3\xA9\"", Kind::Client, "Caf\xC3\xA9", ""},
    {"ClientWordMustMatchWhole", "+CLIENTS Name=\"X\"", Kind::OtherControl, "", ""},
    {"StatusQuestion", "+STATUS?", Kind::StatusQuery, "", ""},
    {"StatusQuestionAnyCase", "+status?", Kind::StatusQuery, "", ""},
    {"StatusAnswerIsNotAQuestion", "+STATUS ok", Kind::OtherControl, "", ""},
    {"OtherPlusLine", "+OK", Kind::OtherControl, "", ""},
    {"FailureReport", "+FAIL LOG GO", Kind::OtherControl, "", ""},
};

// The generator turns each case name into the test's suffix, so the names must stay unique and be
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, NetControlLineTable, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// Only CR and LF are escaped, to {0D} and {0A}. Tabs and braces pass through unchanged, so "x{y}"
// stays as written. An empty text still yields "+STATUS " with its trailing blank.
TEST(NetControlLines, StatusAnswerEscapesOnlyCarriageReturnAndLineFeed)
{
    EXPECT_EQ(NetControlStatusLine(QStringLiteral("-Number Splits : 2\r\n-Split 1 - \r\n\tx{y}")),
              QStringLiteral("+STATUS -Number Splits : 2{0D}{0A}-Split 1 - {0D}{0A}\tx{y}"));
    EXPECT_EQ(NetControlStatusLine(QString()), QStringLiteral("+STATUS "));
    EXPECT_EQ(NetControlStatusLine(QStringLiteral("a\rb\nc")), QStringLiteral("+STATUS a{0D}b{0A}c"));
}

// The denial is "+DENIED " followed by the address exactly as it is passed in.
TEST(NetControlLines, DeniedLineNamesTheHolder)
{
    EXPECT_EQ(NetControlDeniedLine(QStringLiteral("10.0.0.5")), QStringLiteral("+DENIED 10.0.0.5"));
}

} // namespace

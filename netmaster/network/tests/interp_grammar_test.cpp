// How a protocol message is cut into command word, second word, list text
// and items.
#include "netmaster/network/protocol/CommandMessage.h"
#include "netmaster/network/protocol/NumericText.h"

#include <gtest/gtest.h>

namespace {

// One table row: a raw message and the parts CommandMessage is expected to cut from it. The
// strings are read as UTF-8 when compared. Items is the exact list, so empty items and items with
// blanks can be expected.
struct GrammarCase
{
    const char* Name;
    const char* Message;
    const char* CommandWord;
    const char* Remainder;
    const char* SecondWord;
    const char* ListText;
    QStringList Items;
};

// Google Test prints a parameter through this overload, so a failing row is reported by its Name
// rather than as a raw dump of the struct.
void PrintTo(const GrammarCase& c, std::ostream* os)
{
    *os << c.Name;
}

class InterpGrammar : public ::testing::TestWithParam<GrammarCase>
{ };

// Every part is checked on the same message, so one row pins down how command word, remainder,
// second word, list text and items relate to each other.
TEST_P(InterpGrammar, CutsTheMessageIntoItsParts)
{
    const GrammarCase& c = GetParam();
    const CommandMessage message(QString::fromUtf8(c.Message));
    EXPECT_EQ(message.CommandWord(), QString::fromUtf8(c.CommandWord));
    EXPECT_EQ(message.Remainder(), QString::fromUtf8(c.Remainder));
    EXPECT_EQ(message.SecondWord(), QString::fromUtf8(c.SecondWord));
    EXPECT_EQ(message.ListText(), QString::fromUtf8(c.ListText));
    // The items are joined with '|' in the failure text so that empty items stay visible: "A,,B"
    // prints as "A||B".
    EXPECT_EQ(message.Items(), c.Items) << "items of \"" << c.Message
                                        << "\": " << message.Items().join('|').toStdString();
    // ItemCount must agree with the size of Items, so the count can't drift from the list it
    // describes.
    EXPECT_EQ(message.ItemCount(), c.Items.size());
}

// The generator names each case after its Name, so every Name must be unique and made of letters,
// digits and underscores. The rows show the rules. Only the first blank ends the command word, so
// "LOG  GO" gives remainder " GO", an empty second word and list "GO". The list text is trimmed at
// its ends, but blanks inside items are kept. Each comma starts a new item, so "A," gives an empty
// last item. A second word with no blank after it has no list.
INSTANTIATE_TEST_SUITE_P(
    Messages, InterpGrammar,
    ::testing::Values(
        GrammarCase{"WordAlone", "KILL", "KILL", "", "", "", {}},
        GrammarCase{"TwoWordsNoList", "LOG GO", "LOG", "GO", "GO", "", {}},
        GrammarCase{"ListOfTwoItems", "GET CG INS,INUSE", "GET", "CG INS,INUSE", "CG", "INS,INUSE", {"INS", "INUSE"}},
        GrammarCase{"OneItem", "CG PLAY 12", "CG", "PLAY 12", "PLAY", "12", {"12"}},
        GrammarCase{"ListTrimmedOfBlanks", "CG PLAY   12  ", "CG", "PLAY   12  ", "PLAY", "12", {"12"}},
        GrammarCase{"BlanksInsideItemsKept",
                    "SET CG IN,12, 5 ,7",
                    "SET",
                    "CG IN,12, 5 ,7",
                    "CG",
                    "IN,12, 5 ,7",
                    {"IN", "12", " 5 ", "7"}},
        GrammarCase{"TwoCommasGiveEmptyItem", "SET X A,,B", "SET", "X A,,B", "X", "A,,B", {"A", "", "B"}},
        GrammarCase{"TrailingCommaGivesEmptyLastItem", "SET X A,", "SET", "X A,", "X", "A,", {"A", ""}},
        GrammarCase{"SecondBlankWithoutListHasNoItems", "LOG CUE ", "LOG", "CUE ", "CUE", "", {}},
        GrammarCase{"DateWithBlankInList",
                    "LOG GO 2026-12-14 10:00:00",
                    "LOG",
                    "GO 2026-12-14 10:00:00",
                    "GO",
                    "2026-12-14 10:00:00",
                    {"2026-12-14 10:00:00"}},
        GrammarCase{"DoubleBlankGivesEmptySecondWord", "LOG  GO", "LOG", " GO", "", "GO", {"GO"}},
        GrammarCase{"QuestionWithArgument", "? x", "?", "x", "x", "", {}},
        GrammarCase{"Empty", "", "", "", "", "", {}}),
    [](const ::testing::TestParamInfo<GrammarCase>& info) { return std::string(info.param.Name); });

// Command word, second word and items are compared without regard to case, against any word of the
// given list.
TEST(InterpGrammarWords, CompareWithoutRegardToCase)
{
    const CommandMessage message(QStringLiteral("log Go inS,inuse"));
    EXPECT_TRUE(message.CommandIs({"LOG"}));
    EXPECT_TRUE(message.SecondWordIs({"PLAY", "GO"}));
    EXPECT_TRUE(message.ItemIs(0, {"INS"}));
    EXPECT_TRUE(message.ItemIs(1, {"INUSE"}));
    // Only two items exist, so index 2 answers false rather than failing.
    EXPECT_FALSE(message.ItemIs(2, {"INUSE"}));
    EXPECT_FALSE(message.CommandIs({"LOGS"}));
    // An index past the items gives a null QString.
    EXPECT_EQ(message.Item(5), QString());
}

// The strict reading of numeric fields (lengths, "CG PLAYED", "AD_PLAY").
TEST(InterpGrammarNumbers, WholeTextMustBeOneNumber)
{
    // One text, whether NumericText accepts it, and the value expected if it does.
    struct Row
    {
        const char* Text;
        bool Numeric;
        double Value;
    };
    // The whole text must be a single finite number. Surrounding blanks, a sign and an exponent
    // are accepted, so "1e3" gives 1000. Trailing letters, an empty or blank text, a decimal
    // comma, an inner blank, inf, nan, an overflowing "1e999", an "&H" prefix and a second point
    // are all refused.
    const Row rows[] = {
        {"12", true, 12},    {" 12.5 ", true, 12.5}, {"-1", true, -1},    {"1e3", true, 1000}, {"+7", true, 7},
        {"12abc", false, 0}, {"", false, 0},         {"  ", false, 0},    {"12,5", false, 0},  {"1 000", false, 0},
        {"inf", false, 0},   {"nan", false, 0},      {"1e999", false, 0}, {"&H10", false, 0},  {"1.2.3", false, 0},
    };
    for (const Row& row : rows) {
        const std::optional<double> value = NumericText::Value(QString::fromUtf8(row.Text));
        EXPECT_EQ(value.has_value(), row.Numeric) << row.Text;
        // The value is compared only when both sides hold one; a mismatch in has_value is already
        // reported on the line above.
        if (value && row.Numeric)
            EXPECT_DOUBLE_EQ(*value, row.Value) << row.Text;
    }
}

} // namespace

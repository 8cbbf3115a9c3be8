// Cutting a link's received bytes into lines: line ends, backspaces and the
// bound on a line in progress.
#include "netmaster/network/protocol/LineFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: the pieces are pushed one at a time into a single framer, then the lines it
// returned and its Pending text are compared. Every row also expects no overflow notice, so no row
// may come near the bound.
struct FramingCase
{
    const char* name;
    std::vector<std::string> pieces; // data as it arrives, one read each
    std::vector<std::string> lines;  // lines expected, in order
    std::string pending;             // text expected to wait for its line end
};

// gtest prints a failing parameter through this, so a failure shows the row's name instead of the
// raw bytes of its pieces.
std::ostream& operator<<(std::ostream& out, const FramingCase& c)
{
    return out << c.name;
}

class CommLineFramerTable : public ::testing::TestWithParam<FramingCase>
{ };

// A single framer takes every piece, so state carried between pushes is exercised: a half line, or
// a CR whose LF comes in the next read. Lines from each Push are appended in order.
TEST_P(CommLineFramerTable, CutsLinesAsTheLinkRulesSay)
{
    const FramingCase& c = GetParam();
    LineFramer framer;
    int notices = 0;
    framer.SetOverflowNotice([&notices](const std::string&) { ++notices; });
    std::vector<std::string> lines;
    for (const std::string& piece : c.pieces) {
        for (std::string& line : framer.Push(piece))
            lines.push_back(std::move(line));
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(framer.Pending(), c.pending) << c.name;
    EXPECT_EQ(notices, 0) << c.name;
}

// Traced for "CrEndingOneReadAndLfStartingTheNextAreOneLineEnd": "A\r" yields "A", and the "\n" at
// the start of the next piece completes that CR LF, so it gives no empty line. In
// "SeveralBackspaces", "ABC\b\b\bD\r" removes all three letters and gives "D". Backspaces beyond
// the line's start vanish. In the UTF-8 row, one backspace removes both bytes of a two-byte
// sequence.
const FramingCase kCases[] = {
    {"CrLfEndsALine", {"LOG GO\r\n"}, {"LOG GO"}, ""},
    {"CrAloneEndsALine", {"A\rB\r"}, {"A", "B"}, ""},
    {"LfAloneEndsALine", {"A\nB\n"}, {"A", "B"}, ""},
    {"MixedLineEnds", {"A\r\nB\rC\nD"}, {"A", "B", "C"}, "D"},
    {"LineSpreadOverPieces", {"LOG G", "O\r\nGET SPLITS COUNT", "\n"}, {"LOG GO", "GET SPLITS COUNT"}, ""},
    {"CrEndingOneReadAndLfStartingTheNextAreOneLineEnd", {"A\r", "\nB\r", "\n"}, {"A", "B"}, ""},
    {"LfThenCrAreTwoLineEnds", {"A\n\rB\n"}, {"A", "", "B"}, ""},
    {"TwoCrsGiveAnEmptyLine", {"A\r\rB\r"}, {"A", "", "B"}, ""},
    {"EmptyLinesAreKept", {"\r\n\r\n"}, {"", ""}, ""},
    {"NoLineEndYet", {"LOG", " GO"}, {}, "LOG GO"},
    {"BackspaceDeletesTheCharacterBefore", {"AB\bC\r"}, {"AC"}, ""},
    {"BackspaceAtTheStartIsDroppedAlone", {"\bA\r"}, {"A"}, ""},
    {"SeveralBackspaces", {"ABC\b\b\bD\r"}, {"D"}, ""},
    {"MoreBackspacesThanCharacters", {"A\b\b\bB\r"}, {"B"}, ""},
    {"BackspaceInTheNextPiece", {"AB", "\bC\r"}, {"AC"}, ""},
    {"BackspaceNeverReachesIntoAnEndedLine", {"A\r\bB\r"}, {"A", "B"}, ""},
    {"BackspaceDeletesAWholeUtf8Character", {"x\xC3\xA9\b\r"}, {"x"}, ""},
    {"BackspaceBetweenCrAndLfMakesTwoLineEnds", {"A\r\b\nB\r"}, {"A", "", "B"}, ""},
    {"OtherControlCharactersStay", {"A\tB\x1b\r"}, {"A\tB\x1b"}, ""},
};

// The generator names each test after its row, so row names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, CommLineFramerTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

// --- the bound on a line in progress -------------------------------------

struct CommLineBound : ::testing::Test
{
    LineFramer framer; // 64 KiB
    std::vector<std::string> notices;
    std::vector<std::string> lines;

    void SetUp() override
    {
        framer.SetOverflowNotice([this](const std::string& text) { notices.push_back(text); });
    }

    // Collects the lines of every push into one list, so a test can check what several pushes gave
    // together.
    void Push(const std::string& data)
    {
        for (std::string& line : framer.Push(data))
            lines.push_back(std::move(line));
    }
};

TEST_F(CommLineBound, DefaultBoundIs64KiB)
{
    EXPECT_EQ(framer.MaxLineBytes(), 65536u);
}

// Boundary case: all 65536 bytes are pending at once because the line end arrives in a later push.
// Reaching exactly the bound is still allowed.
TEST_F(CommLineBound, LineOfExactlyTheBoundIsKept)
{
    const std::string full(65536, 'a');
    Push(full);
    Push("\r\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], full);
    EXPECT_TRUE(notices.empty());
}

// 65537 bytes exceed the bound by one. The pending text is dropped at once with one notice. The
// "\r\n" that follows only ends the discarded line and gives no empty line, so "LOG GO" is the
// only line.
TEST_F(CommLineBound, OneByteMoreDiscardsTheLineWithOneNoticeAndTheLinkGoesOn)
{
    Push(std::string(65537, 'a'));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(framer.Pending().empty()) << "the buffer was not discarded";
    Push("\r\nLOG GO\r\n");
    EXPECT_EQ(lines, std::vector<std::string>{"LOG GO"});
    EXPECT_EQ(notices.size(), 1u);
}

// The bound is passed during the 66th piece of 1000 bytes. The remaining pieces and "TAIL" still
// belong to that discarded line, so they raise no second notice and are not delivered.
TEST_F(CommLineBound, TailOfAnOverlongLineIsNeverTakenForALine)
{
    // 70000 bytes in pieces, then the end of that same line and a real one.
    for (int i = 0; i < 70; ++i)
        Push(std::string(1000, 'x'));
    Push("TAIL\r\nNEXT\r\n");
    EXPECT_EQ(lines, std::vector<std::string>{"NEXT"});
    EXPECT_EQ(notices.size(), 1u) << "one log line per overlong line";
}

// Both overlong lines arrive in one push. Each line end starts a fresh count, so each gets its own
// notice, and "OK" still comes through.
TEST_F(CommLineBound, EachOverlongLineGetsItsOwnNotice)
{
    Push(std::string(70000, 'x') + "\n" + std::string(70000, 'y') + "\nOK\n");
    EXPECT_EQ(lines, std::vector<std::string>{"OK"});
    EXPECT_EQ(notices.size(), 2u);
}

// 10000 × 8 bytes = 80000 bytes in a single push is more than 65536. Each line is only 6 bytes,
// which shows the bound is counted per line, not per push.
TEST_F(CommLineBound, LinesEndedWithinOnePieceDoNotAddUp)
{
    // Many short lines in one large piece are each within the bound.
    std::string data;
    for (int i = 0; i < 10000; ++i)
        data += "LOG GO\r\n";
    Push(data);
    EXPECT_EQ(lines.size(), 10000u);
    EXPECT_TRUE(notices.empty());
}

// Reset clears both the pending text and the memory of a trailing CR. The LF that would have
// completed CR LF therefore ends an empty line of its own.
TEST(CommLineFramerReset, ForgetsTheLineInProgressAndAHalfLineEnd)
{
    LineFramer framer;
    framer.Push("PART\r");
    framer.Reset();
    EXPECT_EQ(framer.Pending(), "");
    // After a reset the LF is a line end of its own.
    EXPECT_EQ(framer.Push("\nA\n"), (std::vector<std::string>{"", "A"}));
}

} // namespace

// Cutting fields out of texts with cTextField.
#include "netmaster/network/onair/cTextField.h"

#include <gtest/gtest.h>

namespace {

// Plain values for one extraction rule. A zero or empty member leaves that step out, and
// designated initializers let each case name only the steps it uses.
struct Rule
{
    int32_t start = 0;
    int32_t length = 0;
    int32_t line = 0;
    int32_t cell = 0;
    int32_t correctCase = 0;
    QString prefix;
    QString suffix;
};

// One table row: name labels a failing check, and expected is either the cut text or kDefault for
// a miss.
struct ExtractCase
{
    const char* name;
    Rule rule;
    QString source;
    QString expected;
};

// Prefix and suffix go in through the raw setters, so escapes such as {3A} in a case are decoded
// just as they would be when the rule is read from a file.
void Apply(cTextField& field, const Rule& rule)
{
    field.Start = rule.start;
    field.Length = rule.length;
    field.LineNumber = rule.line;
    field.HTMLCellNumber = rule.cell;
    field.CorrectCase = rule.correctCase;
    field.SetRawPrefix(rule.prefix);
    field.SetRawSuffix(rule.suffix);
}

// Passed as the default to every GetField call, so a miss shows as this marker rather than as an
// empty text.
const QString kDefault = QStringLiteral("<default>");

// Start and line numbers count from 1, and the end is clamped: Start 3 of "ABCDEF" gives "CDEF",
// and Start 5 with Length 9 gives "EF". HTML cells are counted in document order with nested
// tables included, so the inner cell is 3 and the one after it is 4. An empty result also counts
// as a miss.
TEST(TextFieldExtract, Steps)
{
    const QString strRow = QStringLiteral("<tr><td>A</td><TD class=\"x\">B</td></tr>");
    const QString strNested =
        QStringLiteral("<tr><td>A</td><td><table><tr><td>inner</td></tr></table></td><td>C</td></tr>");
    const ExtractCase cases[] = {
        {"start alone", {.start = 3}, QStringLiteral("ABCDEF"), QStringLiteral("CDEF")},
        {"start and length", {.start = 3, .length = 2}, QStringLiteral("ABCDEF"), QStringLiteral("CD")},
        {"length longer than the rest", {.start = 5, .length = 9}, QStringLiteral("ABCDEF"), QStringLiteral("EF")},
        {"start past the end", {.start = 7}, QStringLiteral("ABCDEF"), kDefault},
        {"length alone finds nothing", {.length = 2}, QStringLiteral("ABCDEF"), kDefault},
        {"suffix alone finds nothing", {.suffix = QStringLiteral("D")}, QStringLiteral("ABCDEF"), kDefault},
        {"prefix and suffix, prefix case ignored",
         {.prefix = QStringLiteral("name="), .suffix = QStringLiteral(";")},
         QStringLiteral("ID=1;NAME=Joe;"),
         QStringLiteral("Joe")},
        {"suffix missing after the prefix",
         {.prefix = QStringLiteral("name="), .suffix = QStringLiteral("|")},
         QStringLiteral("ID=1;NAME=Joe;"),
         kDefault},
        {"prefix missing", {.prefix = QStringLiteral("artist=")}, QStringLiteral("ID=1;NAME=Joe;"), kDefault},
        {"prefix at the very end", {.prefix = QStringLiteral("Joe;")}, QStringLiteral("ID=1;NAME=Joe;"), kDefault},
        {"suffix at the start of the rest",
         {.prefix = QStringLiteral("ID="), .suffix = QStringLiteral("1")},
         QStringLiteral("ID=1;"),
         kDefault},
        {"prefix with an escape",
         {.prefix = QStringLiteral("Title{3A}"), .suffix = QStringLiteral("{0D}")},
         QStringLiteral("Title:Hit\r\n"),
         QStringLiteral("Hit")},
        {"line 2 keeps the rest of the text", {.line = 2}, QStringLiteral("a\r\nb\r\nc"), QStringLiteral("b\r\nc")},
        {"line 2 cut by a suffix",
         {.line = 2, .suffix = QStringLiteral("\r")},
         QStringLiteral("a\r\nb\r\nc"),
         QStringLiteral("b")},
        {"line 3 of two lines", {.line = 3}, QStringLiteral("a\nb"), kDefault},
        {"empty last line", {.line = 3}, QStringLiteral("a\nb\n"), kDefault},
        {"line then start", {.start = 2, .line = 2}, QStringLiteral("xx\nabc"), QStringLiteral("bc")},
        {"second cell with an attribute", {.cell = 2}, strRow, QStringLiteral("B")},
        {"no third cell", {.cell = 3}, strRow, kDefault},
        {"nested table's first cell is cell 3", {.cell = 3}, strNested, QStringLiteral("inner")},
        {"cell after the nested table", {.cell = 4}, strNested, QStringLiteral("C")},
        {"empty cell", {.cell = 1}, QStringLiteral("<td></td>"), kDefault},
        {"cell then prefix",
         {.cell = 2, .prefix = QStringLiteral("by ")},
         QStringLiteral("<td>x</td><td>Song by Joe</td>"),
         QStringLiteral("Joe")},
        {"bold HTML becomes plain text", {.start = 1}, QStringLiteral("<b>Hit</b>"), QStringLiteral("Hit")},
        {"entities decoded once HTML is seen",
         {.start = 1},
         QStringLiteral("<i>Rock &amp; Roll</i>"),
         QStringLiteral("Rock & Roll")},
        {"text without a closing tag is left alone",
         {.start = 1},
         QStringLiteral("a < b &amp; c"),
         QStringLiteral("a < b &amp; c")},
        {"upper case", {.start = 1, .correctCase = 1}, QStringLiteral("Big Song"), QStringLiteral("BIG SONG")},
        {"lower case", {.start = 1, .correctCase = 2}, QStringLiteral("Big Song"), QStringLiteral("big song")},
        {"proper case", {.start = 1, .correctCase = 3}, QStringLiteral("THE BIG SONG"), QStringLiteral("The Big Song")},
        {"unknown case code", {.start = 1, .correctCase = 7}, QStringLiteral("MiXeD"), QStringLiteral("MiXeD")},
        {"not trimmed", {.start = 2, .length = 4}, QStringLiteral("x ab y"), QStringLiteral(" ab ")},
        {"no steps", {}, QStringLiteral("ABC"), kDefault},
        {"empty source", {.start = 1}, QString(), kDefault},
    };
    // A fresh field for each case keeps settings and positions from leaking between rows.
    for (const ExtractCase& c : cases) {
        cTextField field;
        Apply(field, c.rule);
        EXPECT_EQ(field.GetField(c.source, kDefault), c.expected) << c.name;
    }
}

// Positions count from 1 and the end lies one past the field. "CDEF" starts at 3 and, being 4
// long, ends at 7; with Length 2 the field ends at 5.
TEST(TextFieldExtract, Positions)
{
    cTextField field;
    field.Start = 3;
    EXPECT_EQ(field.GetField(QStringLiteral("ABCDEF"), QString()), QStringLiteral("CDEF"));
    EXPECT_EQ(field.LastStartPosition(), 3);
    EXPECT_EQ(field.LastEndPosition(), 7);

    field.Length = 2;
    EXPECT_EQ(field.GetField(QStringLiteral("ABCDEF"), QString()), QStringLiteral("CD"));
    EXPECT_EQ(field.LastStartPosition(), 3);
    EXPECT_EQ(field.LastEndPosition(), 5);

    // A miss leaves no position behind.
    field.LineNumber = 4;
    // A one-line text has no fourth line, so the default comes back and both positions reset to 0.
    EXPECT_EQ(field.GetField(QStringLiteral("ABCDEF"), QString()), QString());
    EXPECT_EQ(field.LastStartPosition(), 0);
    EXPECT_EQ(field.LastEndPosition(), 0);
}

// Any single cutting step makes a rule usable. CorrectCase only changes text that a step has
// already cut.
TEST(TextFieldExtract, HasSettings)
{
    cTextField field;
    EXPECT_FALSE(field.HasSettings());
    field.CorrectCase = 1;
    EXPECT_FALSE(field.HasSettings()) << "the case alone cuts nothing";
    const Rule rules[] = {{.start = 1},
                          {.length = 1},
                          {.line = 1},
                          {.cell = 1},
                          {.prefix = QStringLiteral("a")},
                          {.suffix = QStringLiteral("b")}};
    for (const Rule& rule : rules) {
        cTextField one;
        Apply(one, rule);
        EXPECT_TRUE(one.HasSettings());
    }
}

// Raw getters return the text as it was set, escapes and all. The decoded getters give ",x" and CR
// LF, which is what GetField matches: the field starts after ",x" and ends before the CR LF.
TEST(TextFieldExtract, RawAndDecodedAffixes)
{
    cTextField field;
    field.SetRawPrefix(QStringLiteral("{2C}x"));
    field.SetRawSuffix(QStringLiteral("{0D}{0A}"));
    EXPECT_EQ(field.RawPrefix(), QStringLiteral("{2C}x"));
    EXPECT_EQ(field.Prefix(), QStringLiteral(",x"));
    EXPECT_EQ(field.RawSuffix(), QStringLiteral("{0D}{0A}"));
    EXPECT_EQ(field.Suffix(), QStringLiteral("\r\n"));
    EXPECT_EQ(field.GetField(QStringLiteral("a,xValue\r\nrest"), QString()), QStringLiteral("Value"));
}

// The same field is used three times with no reset. The prefix and suffix match the raw tags,
// while the text between them comes back without its own <b> or <i> tags.
TEST(TextFieldExtract, OneRuleServesManyTexts)
{
    cTextField field;
    field.SetRawPrefix(QStringLiteral("<p>"));
    field.SetRawSuffix(QStringLiteral("</p>x"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("<p><b>One</b></p>x"), QStringLiteral("One")},
        {QStringLiteral("<p><i>Two</i></p>x"), QStringLiteral("Two")},
        {QStringLiteral("<p>plain</p>x"), QStringLiteral("plain")},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(field.GetField(source, QString()), expected);
}

} // namespace

// Text helpers of qdGeneralFunctions: escaping, tokens, pads, clamps, GUIDs,
// time texts and appending lines to files.
#include "common/helpers/cqdGeneralFunctions.h"
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row of the escape table: a label for failure messages, the plain text and its escaped form.
// Each row is checked in both directions, so it also proves the round trip.
struct EscapeCase
{
    const char* name;
    QString plain;
    QString escaped;
};

// Escaping writes each separator, brace and control character as the two upper-case hex digits of
// its code inside braces, so ',' (code 0x2C) becomes "{2C}". Letters, digits, blanks and
// characters beyond ASCII pass through unchanged.
TEST(EscapeText, EscapesListSeparatorsAndControlCharacters)
{
    const EscapeCase cases[] = {
        {"plain text stays", QStringLiteral("Break 12 ok"), QStringLiteral("Break 12 ok")},
        {"separators", QStringLiteral("a,b|c=d\"e"), QStringLiteral("a{2C}b{7C}c{3D}d{22}e")},
        {"braces", QStringLiteral("{x}"), QStringLiteral("{7B}x{7D}")},
        {"control characters", QStringLiteral("\r\n\t") + QChar(0x7F), QStringLiteral("{0D}{0A}{09}{7F}")},
        {"text beyond ASCII stays", QStringLiteral("Caf\u00E9 \u20AC"), QStringLiteral("Caf\u00E9 \u20AC")},
    };
    // Unescaping the escaped form must give back the plain text exactly. That works only because
    // '{' itself is escaped, so a literal brace can never be read as the start of an escape.
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(qdGeneralFunctions.EscapeText(c.plain), c.escaped) << c.name;
        EXPECT_EQ(qdGeneralFunctions.UnescapeText(c.escaped), c.plain) << c.name;
    }
}

// Unescaping scans once from left to right. In "{7B}41}" the escape gives "{", and the scan
// resumes after its closing brace, so "41}" stays literal and the result is "{41}".
TEST(UnescapeText, OnePassLeftToRight)
{
    // A decoded "{" never starts a new escape.
    EXPECT_EQ(qdGeneralFunctions.UnescapeText(QStringLiteral("{7B}41}")), QStringLiteral("{41}"));
    // Lower-case hex digits are accepted on input, although EscapeText always writes upper case.
    EXPECT_EQ(qdGeneralFunctions.UnescapeText(QStringLiteral("{7b}")), QStringLiteral("{"));
    // What is no escape is kept.
    EXPECT_EQ(qdGeneralFunctions.UnescapeText(QStringLiteral("{XY} {4} {")), QStringLiteral("{XY} {4} {"));
}

// Inputs and expected outputs of one ExtractToken call. start and next are 1-based positions in
// text, and next of 0 means no delimiter followed the token.
struct TokenCase
{
    const char* name;
    QString text;
    int start;
    QString delimiter;
    bool ignoreCase;
    bool skipRepeats;
    QString token;
    int next;
};

// next is the 1-based position of the delimiter that ended the token, so a caller resumes at next
// + 1. From position 1, "LOG GO now" gives "LOG" with next 4; from position 5 it gives "GO" with
// next 7. When repeats are skipped, "A  B" reports the last blank of the run (3) rather than the
// first (2). A case-sensitive search that finds no 'x' returns the whole text with next 0.
TEST(ExtractToken, TakesTheTextUpToTheDelimiter)
{
    const TokenCase cases[] = {
        {"first word", QStringLiteral("LOG GO now"), 1, QStringLiteral(" "), true, true, QStringLiteral("LOG"), 4},
        {"second word", QStringLiteral("LOG GO now"), 5, QStringLiteral(" "), true, true, QStringLiteral("GO"), 7},
        {"last word runs to the end", QStringLiteral("LOG GO now"), 8, QStringLiteral(" "), true, true,
         QStringLiteral("now"), 0},
        {"repeated blanks count as one", QStringLiteral("A  B"), 1, QStringLiteral(" "), true, true,
         QStringLiteral("A"), 3},
        {"repeated blanks kept apart", QStringLiteral("A  B"), 1, QStringLiteral(" "), true, false, QStringLiteral("A"),
         2},
        {"delimiter without regard to case", QStringLiteral("oneXtwo"), 1, QStringLiteral("x"), true, true,
         QStringLiteral("one"), 4},
        {"delimiter with case", QStringLiteral("oneXtwo"), 1, QStringLiteral("x"), false, false,
         QStringLiteral("oneXtwo"), 0},
        {"start past the end", QStringLiteral("abc"), 9, QStringLiteral(" "), true, true, QString(), 0},
        {"empty token before the delimiter", QStringLiteral(",a"), 1, QStringLiteral(","), true, true, QString(), 1},
    };
    for (const TokenCase& c : cases) {
        // next starts at -7 so each row proves the call writes next, including when the token is
        // empty or the start lies past the end.
        int32_t next = -7;
        EXPECT_EQ(qdGeneralFunctions.ExtractToken(c.text, c.start, c.delimiter, &next, c.ignoreCase, c.skipRepeats),
                  c.token)
            << c.name;
        EXPECT_EQ(next, c.next) << c.name;
    }
}

// The text grows by a blank, the name, '=' and the value on each call. A value with a blank, such
// as "Top of hour", is quoted.
TEST(AddParameterValue, AppendsWithDelimiterAndQuotesWhenNeeded)
{
    QString text = QStringLiteral("CARTGROUP_INFO");
    text = qdGeneralFunctions.AddParameterValue(text, QStringLiteral("Group"), QStringLiteral("12"),
                                                QStringLiteral("="), 0, QStringLiteral(" "));
    text = qdGeneralFunctions.AddParameterValue(text, QStringLiteral("Name"), QStringLiteral("Top of hour"),
                                                QStringLiteral("="), 0, QStringLiteral(" "));
    // This value holds a comma and quotes but no blank, so it is escaped ({2C}, {22}) and left
    // without quotes.
    text = qdGeneralFunctions.AddParameterValue(text, QStringLiteral("Note"), QStringLiteral("a,\"b\""),
                                                QStringLiteral("="), 0, QStringLiteral(" "));
    EXPECT_EQ(text, QStringLiteral("CARTGROUP_INFO Group=12 Name=\"Top of hour\" Note=a{2C}{22}b{22}"));
    // With 1 as the fifth argument the value is quoted even without a blank, and an empty starting
    // text gets no leading delimiter.
    EXPECT_EQ(qdGeneralFunctions.AddParameterValue(QString(), QStringLiteral("status"), QStringLiteral("OK"),
                                                   QStringLiteral("="), 1, QStringLiteral(" ")),
              QStringLiteral("status=\"OK\""));
    // With the default arguments the delimiter is a blank and the separator '='. An empty value is
    // still written, as a pair of quotes.
    EXPECT_EQ(qdGeneralFunctions.AddParameterValue(QStringLiteral("X"), QStringLiteral("E"), QString()),
              QStringLiteral("X E=\"\""));
}

// PadText pads on the right and cuts to exactly the width. PadLeft pads on the left but never
// cuts, so the 11-character "12345678901" stays whole at width 10.
TEST(PadsAndClamps, Table)
{
    EXPECT_EQ(qdGeneralFunctions.PadText(QStringLiteral("ab"), 5), QStringLiteral("ab   "));
    EXPECT_EQ(qdGeneralFunctions.PadText(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(qdGeneralFunctions.PadText(QStringLiteral("ab"), 4, QLatin1Char('.')), QStringLiteral("ab.."));
    EXPECT_EQ(qdGeneralFunctions.PadLeft(QStringLiteral("123"), 10), QStringLiteral("       123"));
    EXPECT_EQ(qdGeneralFunctions.PadLeft(QStringLiteral("3:25"), 8, QLatin1Char('0')), QStringLiteral("00003:25"));
    EXPECT_EQ(qdGeneralFunctions.PadLeft(QStringLiteral("12345678901"), 10), QStringLiteral("12345678901"));
    // Clamps bring a value back into low..high: with range 1..3, 5 becomes 3 and -5 becomes 1.
    EXPECT_EQ(qdGeneralFunctions.ClampLong(5, 1, 3), 3);
    EXPECT_EQ(qdGeneralFunctions.ClampLong(-5, 1, 3), 1);
    EXPECT_EQ(qdGeneralFunctions.ClampLong(2, 1, 3), 2);
    EXPECT_DOUBLE_EQ(qdGeneralFunctions.ClampDouble(0.5, 1.0, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(qdGeneralFunctions.ClampDouble(2.5, 1.0, 2.0), 2.0);
    EXPECT_EQ(qdGeneralFunctions.MinLong(-1, 4), -1);
    EXPECT_EQ(qdGeneralFunctions.MaxLong(-1, 4), 4);
    EXPECT_DOUBLE_EQ(qdGeneralFunctions.MaxDouble(0.1, 0.2), 0.2);
    // HexText writes upper-case digits, padded to at least the given count and longer when needed:
    // 4096 gives "1000".
    EXPECT_EQ(qdGeneralFunctions.HexText(10, 2), QStringLiteral("0A"));
    EXPECT_EQ(qdGeneralFunctions.HexText(255, 2), QStringLiteral("FF"));
    EXPECT_EQ(qdGeneralFunctions.HexText(4096, 2), QStringLiteral("1000"));
}

// NewGUID(true) gives upper-case hex in 8-4-4-4-12 groups inside braces. The set keeps one copy of
// each string, so 100 calls must give 100 distinct values.
TEST(NewGUID, UpperCaseInBracesAndUnique)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString guid = qdGeneralFunctions.NewGUID(true);
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100);
}

// The colon-separated fields combine as hours, minutes and seconds: "12:34:56" is 12*3600 + 34*60
// + 56 = 45296. Leading zeros ("00003:25") make no difference, a fraction is kept, and text with
// no number gives 0. In "-0:10" the minus applies to the whole value even though the first field
// is zero, giving -10.
TEST(TimeTextToSeconds, ReadsColonSeparatedFields)
{
    const struct
    {
        const char* text;
        double seconds;
    } cases[] = {{"12:34:56", 45296},   {"00003:25", 205}, {"3:25", 205}, {"45", 45},
                 {"1:00:00.5", 3600.5}, {"junk", 0},       {"", 0},       {"-0:10", -10}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(qdGeneralFunctions.TimeTextToSeconds(QString::fromUtf8(c.text), 2), c.seconds) << c.text;
}

// Class 2 accepts ASCII letters, digits and "-_.~". It refuses blanks, '/', '?', '&', '=', '%',
// '+' and 'é'.
TEST(CharInClass, UrlClass)
{
    for (QChar ch : QStringLiteral("aZ09-_.~"))
        EXPECT_TRUE(qdGeneralFunctions.CharInClass(ch, 2)) << ch.toLatin1();
    for (QChar ch : QStringLiteral(" /?&=%+\u00E9"))
        EXPECT_FALSE(qdGeneralFunctions.CharInClass(ch, 2)) << int(ch.unicode());
}

// FilterNumericKey takes the key by reference. A refused key is set to 0 in place and 0 is
// returned; digits and control codes 8 and 13 come back unchanged.
TEST(FilterNumericKey, KeepsDigitsAndControlKeys)
{
    for (int32_t key : {int32_t('0'), int32_t('9'), 8, 13}) {
        int32_t k = key;
        EXPECT_EQ(qdGeneralFunctions.FilterNumericKey(k, 1), key);
    }
    int32_t letter = 'a';
    EXPECT_EQ(qdGeneralFunctions.FilterNumericKey(letter, 1), 0);
    EXPECT_EQ(letter, 0);
    int32_t point = '.';
    EXPECT_EQ(qdGeneralFunctions.FilterNumericKey(point, 1), 0);
    // point is reset because the call before set it to 0. The next check shows that mode 2 lets
    // '.' through where mode 1 refused it.
    point = '.';
    EXPECT_EQ(qdGeneralFunctions.FilterNumericKey(point, 2), int32_t('.'));
}

// Each call adds the text followed by CR LF, written as UTF-8 ('é' becomes the bytes C3 A9). A
// path with folders that do not exist makes the call return false.
TEST(AppendToFile, EachCallIsALineOfItsOwn)
{
    // QTemporaryDir removes the folder and the log file when it goes out of scope.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("2026-12-14-HOST.log"));
    ASSERT_TRUE(qdGeneralFunctions.AppendToFile(file, true, QStringLiteral("MsgOut:[T:3] LOG GO")));
    ASSERT_TRUE(qdGeneralFunctions.AppendToFile(file, true, QStringLiteral("RecMsg: Caf\u00E9")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("MsgOut:[T:3] LOG GO\r\nRecMsg: Caf\xC3\xA9\r\n"));
    EXPECT_FALSE(qdGeneralFunctions.AppendToFile(dir.filePath(QStringLiteral("no/such/folder/x.log")), true,
                                                 QStringLiteral("x")));
}

// FitTextToWidth returns the text unchanged when it fits. Otherwise it keeps the longest prefix
// that still fits the width with "..." appended.
TEST(FitTextToWidth, CutsWithEllipsisToTheWidth)
{
    // The same metrics object measures both the call and the checks, so the test holds whichever
    // font the system actually supplies.
    const QFontMetricsF fm{QFont(QStringLiteral("Liberation Sans"), 10)};
    const QString text = QStringLiteral("A rather long title for a printed column");
    EXPECT_EQ(qdGeneralFunctions.FitTextToWidth(fm, text, fm.horizontalAdvance(text) + 1), text);
    const double width = fm.horizontalAdvance(text) / 2;
    const QString fitted = qdGeneralFunctions.FitTextToWidth(fm, text, width);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(text.startsWith(fitted.chopped(3)));
    EXPECT_LE(fm.horizontalAdvance(fitted), width);
    // Adding one more character before "..." must overflow the width. This proves the prefix is
    // the longest that fits, not merely one that fits.
    EXPECT_GT(fm.horizontalAdvance(text.left(fitted.size() - 3 + 1) + QStringLiteral("...")), width);
}

// The debug level and the startup options are process-wide state held in qdGeneralFunctions. The
// old level is put back so that later tests see it unchanged.
TEST(DebugState, SharedLevelAndPath)
{
    const int32_t old = qdGeneralFunctions.DebugMode();
    qdGeneralFunctions.SetDebugMode(10);
    EXPECT_EQ(qdGeneralFunctions.DebugMode(), 10);
    qdGeneralFunctions.SetDebugMode(old);
    qdGeneralFunctions.SetStartupOptions(QStringLiteral(" /DIAG"));
    EXPECT_EQ(qdGeneralFunctions.StartupOptions(), QStringLiteral(" /DIAG"));
}

} // namespace

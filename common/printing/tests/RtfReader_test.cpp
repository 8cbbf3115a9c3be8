// The rich-text reader on a document: paragraphs, character formats, colour
// table, escapes, nesting, unknown control words and hostile input; and the
// writer read back by the reader.
#include "common/printing/RtfReader.h"
#include "common/printing/RtfWriter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The document as text with a mark per run: "[b]" bold, "[i]" italic, "[u]"
// underline, "[<size>]" point size when set, "[#rrggbb]" colour when set;
// "|" between paragraphs.
QString Describe(const QTextDocument& document)
{
    // Builds one string for the whole document, so each table row compares text and formats with a
    // single equality.
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The separator goes before every block but the first, so a one-paragraph document has no
        // "|" at all.
        if (block != document.begin())
            out += QLatin1Char('|');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            QString marks;
            // Bold is read from the weight, so any weight above Normal shows as "b".
            if (f.fontWeight() > QFont::Normal)
                marks += QStringLiteral("b");
            if (f.fontItalic())
                marks += QStringLiteral("i");
            if (f.fontUnderline())
                marks += QStringLiteral("u");
            // An unset size reads as 0 and adds no mark, which is how "size out of range is
            // ignored" shows an unmarked run.
            if (f.fontPointSize() > 0)
                marks += QString::number(f.fontPointSize());
            // Only a colour actually set on the run is shown, so text under the automatic entry
            // (\cf0) carries no colour mark.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                marks += f.foreground().color().name();
            // Runs without any mark get no brackets, so "a[b]b" is plain "a" then bold "b"; marks
            // run in the order b, i, u, size, colour, e.g. "[bi15]".
            out += (marks.isEmpty() ? QString() : QLatin1Char('[') + marks + QLatin1Char(']')) + fragment.text();
        }
    }
    return out;
}

// One table row: the label printed on failure, the raw input, and the Describe form it must
// produce.
struct ReadCase
{
    const char* name;
    const char* rtf;
    const char* expected;
};

TEST(RtfReading, Table)
{
    const ReadCase cases[] = {
        {"plain text and paragraphs", R"({\rtf1\ansi one\par two\par three})", "one|two|three"},
        {"bold, italic and underline switched on and off", R"({\rtf1 a\b b\b0 c\i d\i0\ul e\ulnone f\ul g\ul0 h})",
         "a[b]bc[i]d[u]ef[u]gh"},
        {"size in half points", R"({\rtf1\fs24 twelve\fs17 small})", "[12]twelve[8.5]small"},
        {"colour table with the automatic entry first",
         R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red\cf2 blue\cf0 auto})",
         "[#ff0000]red[#0000ff]blueauto"},
        {"groups keep their formats to themselves", R"({\rtf1 a{\b b{\i c}d}e})", "a[b]b[bi]c[b]de"},
        {"plain resets the character format", R"({\rtf1\b\i\fs30 x\plain y})", "[bi15]xy"},
        {"escaped braces and backslash", R"({\rtf1 \{a\}\\b})", "{a}\\b"},
        {"hex escapes are Windows-1252", R"({\rtf1 caf\'e9 \'80 \'93q\'94})", "caf\u00e9 \u20ac \u201cq\u201d"},
        {"unicode with its fallback skipped", R"({\rtf1\uc1 a\u8364?b\u-3913?c})", "a\u20acb\uf0b7c"},
        {"unicode with a two-character fallback", R"({\rtf1\uc2 \u945 ab!})", "\u03b1!"},
        {"unicode fallback as a hex escape", R"({\rtf1\uc1\u233\'e9 x})", "\u00e9 x"},
        {"tab, line break, non-breaking space and hyphens", R"({\rtf1 a\tab b\line c\~d\-e\_f})",
         "a\tb\u2028c\u00a0de\u2011f"},
        {"line ends in the source are not text", "{\\rtf1 one\r\ntwo\ntext}", "onetwotext"},
        {"unknown control words are ignored", R"({\rtf1\foo\bar12\qzx-5 kept\zzz text})", "kepttext"},
        {"unknown ignorable destinations are skipped", R"({\rtf1 a{\*\unknowndest hidden {nested} text}b})", "ab"},
        {"font table, style sheet and info are skipped",
         R"({\rtf1{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}}{\info{\title T}}body})", "body"},
        {"field instruction skipped, result kept", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})",
         "link"},
        {"size out of range is ignored", R"({\rtf1\fs99999999999999 huge\fs0 zero})", "hugezero"},
        {"missing closing braces end the text", R"({\rtf1 open{\b bold)", "open[b]bold"},
        {"text after the document's group is not read", R"({\rtf1 in}out)", "in"},
        {"a long control word is bounded",
         "{\\rtf1\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa x}", "x"},
        {"a truncated hex escape ends the text", R"({\rtf1 a\'e)", "a"},
    };
    // A fresh document per row keeps one row's formats from leaking into the next.
    for (const ReadCase& c : cases) {
        QTextDocument document;
        QString strError;
        // Every row, hostile ones included, must read successfully; the first that fails stops the
        // test with its label and the reader's error.
        ASSERT_TRUE(RtfReader::Read(QByteArray(c.rtf), &document, &strError))
            << c.name << ": " << strError.toStdString();
        EXPECT_EQ(Describe(document), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(RtfReading, NestingUpToTheLimitAndHostileDepth)
{
    // Adds depth-1 bold groups inside the document group; for depth 3 that is "{\rtf1 {\b {\b
    // deep}}}".
    const auto nested = [](int depth) {
        // The document's own group counts as the first level.
        QByteArray ba = "{\\rtf1 ";
        for (int i = 1; i < depth; ++i)
            ba += "{\\b ";
        ba += "deep";
        for (int i = 1; i < depth; ++i)
            ba += '}';
        return ba + '}';
    };
    QTextDocument document;
    // Exactly MaxGroupDepth levels must still read, with the inner groups' bold on the text.
    ASSERT_TRUE(RtfReader::Read(nested(RtfReader::MaxGroupDepth), &document));
    EXPECT_EQ(Describe(document), QStringLiteral("[b]deep"));

    QString strError;
    // One level more is refused, and the document filled just before must be left empty, with an
    // error that names the nesting.
    EXPECT_FALSE(RtfReader::Read(nested(RtfReader::MaxGroupDepth + 1), &document, &strError));
    EXPECT_TRUE(document.isEmpty());
    EXPECT_NE(strError.indexOf(QStringLiteral("nested deeper")), -1) << strError.toStdString();

    // A million opening braces: refused without growing with the input.
    EXPECT_FALSE(RtfReader::Read("{\\rtf1 " + QByteArray(1000000, '{'), &document));
}

TEST(RtfReading, NotRichText)
{
    QTextDocument document;
    // The document is filled first, so the next check shows that refused input empties it rather
    // than leaving old text.
    document.setPlainText(QStringLiteral("old"));
    EXPECT_FALSE(RtfReader::Read("plain text file\n", &document));
    EXPECT_TRUE(document.isEmpty());
    // Leading blanks and line ends before the signature are allowed; a cut-off signature such as
    // "{\rt" is not rich text.
    EXPECT_TRUE(RtfReader::LooksLikeRtf("  \r\n{\\rtf1}"));
    EXPECT_FALSE(RtfReader::LooksLikeRtf("{\\rt"));
}

TEST(RtfWriting, ReadBackUnchanged)
{
    QTextDocument original;
    const QByteArray rtf =
        R"({\rtf1{\colortbl ;\red0\green128\blue0;}Plain {\b bold} {\i it\'e9 }{\ul under}\par)"
        R"(\fs28 big \cf1 green\cf0  \{braces\} back\\slash \u8364? euro \u945? alpha\tab tab\line x})";
    ASSERT_TRUE(RtfReader::Read(rtf, &original));
    const QByteArray written = RtfWriter::Write(original);
    QTextDocument readBack;
    // On failure the written bytes are printed to show what the reader could not take.
    ASSERT_TRUE(RtfReader::Read(written, &readBack)) << written.toStdString();
    EXPECT_EQ(original.toPlainText(), readBack.toPlainText());
    // Sizes are written for every run, so compare the marks apart from size.
    QString strExpected = Describe(original);
    // The green runs must come back in the same number, whatever sizes are written with them.
    EXPECT_EQ(strExpected.count(QStringLiteral("#008000")), Describe(readBack).count(QStringLiteral("#008000")));
    // Each of "[b", "[i" and "[u" needs a run whose marks start with that letter, so an underline
    // run must come back without bold or italic in front.
    EXPECT_NE(Describe(readBack).indexOf(QStringLiteral("[b")), -1);
    EXPECT_NE(Describe(readBack).indexOf(QStringLiteral("[i")), -1);
    EXPECT_NE(Describe(readBack).indexOf(QStringLiteral("[u")), -1);
    // \fs28 is 14 points and the first colour-table entry is 0,128,0, so the green run reads back
    // as "14#008000]green".
    EXPECT_NE(Describe(readBack).indexOf(QStringLiteral("14#008000]green")), -1) << Describe(readBack).toStdString();
    // The single \par must still split the text into exactly two paragraphs after the round trip.
    EXPECT_EQ(readBack.blockCount(), 2);
}

} // namespace

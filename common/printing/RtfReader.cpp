/*
 * Parses rich-text bytes in one pass into a QTextDocument through a cursor. Run scans the bytes,
 * saving a GroupState at each brace so that formatting and destination are scoped to groups. It
 * hands control words to ControlWord, which changes the state, fills the colour table or inserts
 * breaks and special characters. Plain characters gather in a pending run with a single character
 * format. AddText flushes that run whenever the format changes, and Flush must also come before
 * anything is inserted straight at the cursor so that text stays in order.
 */
#include "common/printing/RtfReader.h"

#include "common/helpers/TextCodec.h"

#include <QColor>
#include <algorithm>
#include <cctype>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace {

// Control-word names and numbers longer than these are cut; RTF allows 32
// letters and a 16-bit number, and longer runs are junk.
constexpr int kMaxWordLetters = 32;
// Digits past this count are still consumed but are no longer added to the number.
constexpr int kMaxNumberDigits = 10;

// Where the current group's characters go; nested groups inherit it through the saved state.
enum class Destination
{
    Text,        // shown
    Skip,        // read and thrown away
    ColourTable, // \colortbl
};

// Formatting and destination in force inside one group. A copy is pushed at each "{" and restored
// at the matching "}", so any change made inside a group ends with it.
struct GroupState
{
    Destination Dest = Destination::Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int HalfPoints = 0; // 0: the document's default size
    int Colour = 0;     // index into the colour table; 0 is automatic
    int UnicodeSkip = 1;
};

class Parser
{
public:
    Parser(const QByteArray& baRtf, QTextDocument* pDocument) : m_In(baRtf), m_Cursor(pDocument) { }

    bool Run(QString* pstrError);

private:
    void Flush();
    void AddText(const QString& str);
    void ControlWord(const QByteArray& baWord, bool bHasNumber, long lNumber);
    void SkipUnicodeFallback();
    bool AtEnd() const { return m_iPos >= m_In.size(); }

    // Held by reference, so the bytes must outlive the parser.
    const QByteArray& m_In;
    int m_iPos = 0;
    QTextCursor m_Cursor;
    std::vector<GroupState> m_Stack;
    GroupState m_State;
    QString m_strRun; // text not yet inserted, all in m_RunFormat
    QTextCharFormat m_RunFormat;
    // Starts with one automatic (invalid) colour, so index 0 exists even without a table.
    // \colortbl clears it and rebuilds it entry by entry.
    std::vector<QColor> m_Colours{QColor()};
    // Components of the table entry being read; reset after each ";".
    int m_iRed = 0, m_iGreen = 0, m_iBlue = 0;
    // Whether the current entry had any component word; an entry without one is automatic.
    bool m_bColourWord = false;
    bool m_bIgnorableNext = false; // "\*" seen at the start of this group
    bool m_bFirstParagraph = true;
};

// Builds a complete format from the group state, so a change in any shown property gives an
// unequal format and splits the run. HalfPoints 0 leaves the size unset; example: 24 gives 12
// points. A colour index of 0, one past the table or one naming an automatic entry leaves the
// foreground unset.
QTextCharFormat FormatOf(const GroupState& state, const std::vector<QColor>& colours)
{
    QTextCharFormat format;
    format.setFontWeight(state.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state.Italic);
    format.setFontUnderline(state.Underline);
    if (state.HalfPoints > 0)
        format.setFontPointSize(state.HalfPoints / 2.0);
    if (state.Colour > 0 && size_t(state.Colour) < colours.size() && colours[size_t(state.Colour)].isValid())
        format.setForeground(colours[size_t(state.Colour)]);
    return format;
}

void Parser::Flush()
{
    if (m_strRun.isEmpty())
        return;
    // The whole pending run goes in with one call, in the format it was gathered under.
    m_Cursor.insertText(m_strRun, m_RunFormat);
    m_strRun.clear();
}

void Parser::AddText(const QString& str)
{
    // Text in the colour table or in a skipped destination is dropped here, so callers need not
    // check.
    if (m_State.Dest != Destination::Text)
        return;
    const QTextCharFormat format = FormatOf(m_State, m_Colours);
    // Formats are compared rather than states, so a run continues across groups whose visible
    // formatting is the same.
    if (format != m_RunFormat) {
        Flush();
        m_RunFormat = format;
    }
    m_strRun += str;
}

void Parser::SkipUnicodeFallback()
{
    // The fallback of \uN: UnicodeSkip characters, where an escape or a
    // control word counts as one; a group boundary ends it early.
    for (int n = 0; n < m_State.UnicodeSkip && !AtEnd(); ++n) {
        const char ch = m_In.at(m_iPos);
        if (ch == '{' || ch == '}')
            return;
        if (ch == '\\') {
            ++m_iPos;
            if (AtEnd())
                return;
            if (m_In.at(m_iPos) == '\'') {
                // \'hh: skips the quote and two hex digits, clamped to the end of the input.
                m_iPos = std::min<int>(m_iPos + 3, m_In.size());
            } else if (std::isalpha(static_cast<unsigned char>(m_In.at(m_iPos)))) {
                while (!AtEnd() && std::isalpha(static_cast<unsigned char>(m_In.at(m_iPos))))
                    ++m_iPos;
                // As in Run, a control word's optional sign and number, plus one trailing space,
                // belong to it.
                if (!AtEnd() && (m_In.at(m_iPos) == '-' || std::isdigit(static_cast<unsigned char>(m_In.at(m_iPos))))) {
                    ++m_iPos;
                    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(m_In.at(m_iPos))))
                        ++m_iPos;
                }
                if (!AtEnd() && m_In.at(m_iPos) == ' ')
                    ++m_iPos;
            } else {
                ++m_iPos;
            }
        } else if (ch == '\r' || ch == '\n') {
            ++m_iPos;
            --n; // line ends are not characters in rich text
        } else {
            ++m_iPos;
        }
    }
}

void Parser::ControlWord(const QByteArray& baWord, bool bHasNumber, long lNumber)
{
    // A word without a number means on, so \b sets bold and \b0 clears it.
    const long lOn = bHasNumber ? lNumber : 1;
    // While in the table, Run passes only red, green and blue here. A word without a number gives
    // 0, because lNumber stays 0.
    if (m_State.Dest == Destination::ColourTable) {
        m_bColourWord = true;
        if (baWord == "red")
            m_iRed = int(std::clamp(lNumber, 0L, 255L));
        else if (baWord == "green")
            m_iGreen = int(std::clamp(lNumber, 0L, 255L));
        else if (baWord == "blue")
            m_iBlue = int(std::clamp(lNumber, 0L, 255L));
        return;
    }
    // Any word directly after \* turns the group to Skip, whatever its name, so this test comes
    // before the lists below.
    if (m_bIgnorableNext) {
        // "{\*\word ...}": a destination this reader does not know.
        m_bIgnorableNext = false;
        m_State.Dest = Destination::Skip;
        return;
    }
    static const char* const kSkipped[] = {"fonttbl",
                                           "stylesheet",
                                           "info",
                                           "pict",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "object",
                                           "fldinst",
                                           "listtable",
                                           "listoverridetable",
                                           "revtbl",
                                           "rsidtbl",
                                           "generator",
                                           "themedata",
                                           "colorschememapping",
                                           "latentstyles",
                                           "datastore",
                                           "xmlnstbl"};
    // The skip is stored in the group state, so it lasts until the group's closing brace restores
    // the saved state.
    for (const char* pszSkip : kSkipped) {
        if (baWord == pszSkip) {
            m_State.Dest = Destination::Skip;
            return;
        }
    }
    if (baWord == "colortbl") {
        Flush();
        m_State.Dest = Destination::ColourTable;
        m_Colours.clear(); // each ";" closes one entry; one without colour words is automatic
        m_iRed = m_iGreen = m_iBlue = 0;
        m_bColourWord = false;
        return;
    }
    // Past this point only visible text and formatting words act, and a skipped group ignores
    // them.
    if (m_State.Dest == Destination::Skip)
        return;
    if (baWord == "par") {
        Flush();
        // \par ends the paragraph: the pending text is inserted first, then a new block.
        m_Cursor.insertBlock();
    } else if (baWord == "line") {
        AddText(QString(QChar::LineSeparator));
    } else if (baWord == "tab") {
        AddText(QStringLiteral("\t"));
    } else if (baWord == "b") {
        m_State.Bold = lOn != 0;
    } else if (baWord == "i") {
        m_State.Italic = lOn != 0;
    } else if (baWord == "ul") {
        m_State.Underline = lOn != 0;
    } else if (baWord == "ulnone") {
        m_State.Underline = false;
    } else if (baWord == "fs") {
        // \fs counts half-points. Values outside 2..1000 are ignored and the size stays as it was.
        if (bHasNumber && lNumber >= 2 && lNumber <= 1000)
            m_State.HalfPoints = int(lNumber);
    } else if (baWord == "cf") {
        // The index is kept even when it lies past the table; FormatOf then leaves the colour
        // unset.
        if (bHasNumber && lNumber >= 0 && lNumber < 1000)
            m_State.Colour = int(lNumber);
    } else if (baWord == "plain") {
        m_State.Bold = m_State.Italic = m_State.Underline = false;
        m_State.HalfPoints = 0;
        m_State.Colour = 0;
    } else if (baWord == "uc") {
        if (bHasNumber && lNumber >= 0 && lNumber <= 10)
            m_State.UnicodeSkip = int(lNumber);
    } else if (baWord == "u") {
        if (bHasNumber) {
            // Negative numbers are the signed form of code units above 0x7FFF, e.g. -4 gives
            // 65532. Values out of range insert nothing, but their fallback is still skipped.
            long lCode = lNumber < 0 ? lNumber + 65536 : lNumber;
            if (lCode >= 0 && lCode <= 0xFFFF)
                AddText(QString(QChar(char16_t(lCode))));
            SkipUnicodeFallback();
        }
    } else if (baWord == "emdash") {
        AddText(QString(QChar(0x2014)));
    } else if (baWord == "endash") {
        AddText(QString(QChar(0x2013)));
    } else if (baWord == "bullet") {
        AddText(QString(QChar(0x2022)));
    } else if (baWord == "lquote") {
        AddText(QString(QChar(0x2018)));
    } else if (baWord == "rquote") {
        AddText(QString(QChar(0x2019)));
    } else if (baWord == "ldblquote") {
        AddText(QString(QChar(0x201C)));
    } else if (baWord == "rdblquote") {
        AddText(QString(QChar(0x201D)));
    }
    // Every other control word changes nothing this view shows.
}

// Returns false only for nesting past MaxGroupDepth. Malformed or cut-off input just ends the loop
// and keeps what was read.
bool Parser::Run(QString* pstrError)
{
    auto fail = [&](const QString& str) {
        if (pstrError)
            *pstrError = str;
        return false;
    };
    while (!AtEnd()) {
        const char ch = m_In.at(m_iPos);
        if (ch == '{') {
            ++m_iPos;
            // The limit counts saved states: the document's own brace makes one, so at most
            // MaxGroupDepth groups can be open.
            if (int(m_Stack.size()) >= RtfReader::MaxGroupDepth)
                return fail(QStringLiteral("groups nested deeper than %1").arg(RtfReader::MaxGroupDepth));
            m_Stack.push_back(m_State);
            // \* counts only as the first thing in a group; every brace cancels a pending one.
            m_bIgnorableNext = false;
            continue;
        }
        if (ch == '}') {
            ++m_iPos;
            m_bIgnorableNext = false;
            // A table group closed without any ";" still leaves an automatic entry 0, so the table
            // is never empty.
            if (m_State.Dest == Destination::ColourTable && m_Colours.empty())
                m_Colours.push_back(QColor());
            // An unmatched "}" at the top level ends the reading.
            if (m_Stack.empty())
                break;
            m_State = m_Stack.back();
            m_Stack.pop_back();
            if (m_Stack.empty())
                break; // the document's own group has ended
            continue;
        }
        // Raw line ends in rich-text source are not text.
        if (ch == '\r' || ch == '\n') {
            ++m_iPos;
            continue;
        }
        if (ch != '\\') {
            ++m_iPos;
            if (m_State.Dest == Destination::ColourTable) {
                // Entries past 1000 are dropped, matching the bound on \cf.
                if (ch == ';') {
                    // An entry without any colour word is the automatic colour.
                    if (m_Colours.size() < 1000)
                        m_Colours.push_back(m_bColourWord ? QColor(m_iRed, m_iGreen, m_iBlue) : QColor());
                    m_iRed = m_iGreen = m_iBlue = 0;
                    m_bColourWord = false;
                }
                continue;
            }
            // Any other byte is a single-byte ANSI character, converted by TextCodec.
            AddText(QString(TextCodec::AnsiToChar(static_cast<unsigned char>(ch))));
            continue;
        }
        // A backslash: a control word or a control symbol.
        ++m_iPos;
        if (AtEnd())
            break;
        const char next = m_In.at(m_iPos);
        if (std::isalpha(static_cast<unsigned char>(next))) {
            QByteArray baWord;
            while (!AtEnd() && std::isalpha(static_cast<unsigned char>(m_In.at(m_iPos)))) {
                // Letters past kMaxWordLetters are consumed but dropped, so an overlong word is
                // matched by its first 32 letters.
                if (baWord.size() < kMaxWordLetters)
                    baWord += m_In.at(m_iPos);
                ++m_iPos;
            }
            bool bNegative = false;
            bool bHasNumber = false;
            long lNumber = 0;
            // A "-" is a sign only when a digit follows; otherwise it is left to be read as text.
            if (!AtEnd() && m_In.at(m_iPos) == '-' && m_iPos + 1 < m_In.size() &&
                std::isdigit(static_cast<unsigned char>(m_In.at(m_iPos + 1)))) {
                bNegative = true;
                ++m_iPos;
            }
            int iDigits = 0;
            while (!AtEnd() && std::isdigit(static_cast<unsigned char>(m_In.at(m_iPos)))) {
                if (iDigits < kMaxNumberDigits)
                    lNumber = lNumber * 10 + (m_In.at(m_iPos) - '0');
                ++iDigits;
                ++m_iPos;
                bHasNumber = true;
            }
            if (bNegative)
                lNumber = -lNumber;
            // One space after a control word is its delimiter, not text.
            if (!AtEnd() && m_In.at(m_iPos) == ' ')
                ++m_iPos;
            // Other words in the table are dropped here, so they neither mark the entry as
            // coloured nor reach ControlWord.
            if (m_State.Dest == Destination::ColourTable && baWord != "red" && baWord != "green" && baWord != "blue")
                continue;
            ControlWord(baWord, bHasNumber, lNumber);
            continue;
        }
        ++m_iPos;
        // Every control symbol cancels a pending \*, except \* itself, which sets it again below.
        m_bIgnorableNext = false;
        switch (next) {
        case '\\':
        case '{':
        case '}': AddText(QString(QLatin1Char(next))); break;
        case '~': AddText(QString(QChar(0x00A0))); break;
        case '_': AddText(QString(QChar(0x2011))); break;
        case '-': // optional hyphen: shown only where a line breaks
            break;
        case '*': m_bIgnorableNext = true; break;
        case '\'': {
            // Needs two more bytes; a cut-off escape ends the input. Bad hex still consumes two
            // bytes and adds nothing. Example: \'e9 gives code 0xE9.
            if (m_iPos + 2 <= m_In.size()) {
                bool bOk = false;
                const int iCode = QByteArray(m_In.constData() + m_iPos, 2).toInt(&bOk, 16);
                m_iPos += 2;
                if (bOk)
                    AddText(QString(TextCodec::AnsiToChar(static_cast<unsigned char>(iCode))));
            } else {
                m_iPos = m_In.size();
            }
            break;
        }
        case '\r':
        case '\n': // "\" before a line end is a paragraph
            Flush();
            m_Cursor.insertBlock();
            break;
        default: break; // other control symbols show nothing
        }
    }
    // Text still pending when the input ends or the document's group closes is inserted here.
    Flush();
    return true;
}

} // namespace

// Skips leading whitespace, then compares five bytes. Shorter input yields fewer bytes from mid,
// so it never matches.
bool RtfReader::LooksLikeRtf(const QByteArray& baBytes)
{
    int i = 0;
    while (i < baBytes.size() && std::isspace(static_cast<unsigned char>(baBytes.at(i))))
        ++i;
    return baBytes.mid(i, 5) == "{\\rtf";
}

bool RtfReader::Read(const QByteArray& baRtf, QTextDocument* pDocument, QString* pstrError)
{
    if (!pDocument)
        return false;
    // Cleared first so that every false return leaves the document empty; a failed parse may have
    // inserted text, so it is cleared again below.
    pDocument->clear();
    if (!LooksLikeRtf(baRtf)) {
        if (pstrError)
            *pstrError = QStringLiteral("not rich text");
        return false;
    }
    Parser parser(baRtf, pDocument);
    if (!parser.Run(pstrError)) {
        pDocument->clear();
        return false;
    }
    return true;
}

/*
 * Push runs each byte through a small state machine: m_LastWasCR joins a CR LF even when it is
 * split across pieces, m_SkippingLine swallows the tail of an overlong line, and m_Line holds the
 * line in progress. Overflow switches to skipping and sends the notice.
 */
#include "netmaster/network/protocol/LineFramer.h"

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kBackspace = '\b';

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// A limit of 0 falls back to the default instead of making every byte overflow.
LineFramer::LineFramer(std::size_t maxLineBytes)
    : m_MaxLineBytes(maxLineBytes == 0 ? DefaultMaxLineBytes : maxLineBytes)
{ }

void LineFramer::Reset()
{
    m_Line.clear();
    m_LastWasCR = false;
    m_SkippingLine = false;
    m_Skipped = 0;
}

// For example, with a limit of 4 and "ABCDE", the line holds 4 bytes when E arrives, so 5 bytes
// are reported dropped.
void LineFramer::Overflow()
{
    // The byte that did not fit counts as dropped too.
    const std::size_t dropped = m_Line.size() + 1;
    m_Line.clear();
    // Releases the capacity that the overlong line grew to.
    m_Line.shrink_to_fit();
    m_SkippingLine = true;
    m_Skipped = dropped;
    if (m_Notice) {
        m_Notice("Receive buffer passed " + std::to_string(m_MaxLineBytes) + " bytes without a line end: " +
                 std::to_string(dropped) + " bytes discarded, the rest of the line is ignored");
    }
}

std::vector<std::string> LineFramer::Push(std::string_view data)
{
    std::vector<std::string> lines;
    for (const char c : data) {
        if (c == kLF && m_LastWasCR) {
            // Second half of a CR LF, possibly split between two pieces.
            m_LastWasCR = false;
            continue;
        }
        m_LastWasCR = (c == kCR);
        if (c == kCR || c == kLF) {
            // The line end of an overlong line only ends the skipping; no line, not even an empty
            // one, is returned for it.
            if (m_SkippingLine) {
                m_SkippingLine = false;
                m_Skipped = 0;
            } else {
                lines.push_back(std::move(m_Line));
                // A moved-from string is left in an unspecified state, so it is cleared before it
                // is reused.
                m_Line.clear();
            }
            continue;
        }
        if (m_SkippingLine) {
            ++m_Skipped;
            continue;
        }
        if (c == kBackspace) {
            // Remove one whole character: its continuation bytes, then its lead byte.
            while (!m_Line.empty() && IsUtf8Continuation(m_Line.back()))
                m_Line.pop_back();
            if (!m_Line.empty())
                m_Line.pop_back();
            continue;
        }
        if (m_Line.size() >= m_MaxLineBytes) {
            Overflow();
            continue;
        }
        m_Line.push_back(c);
    }
    return lines;
}

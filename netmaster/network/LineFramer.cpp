/*
 * Splits a byte stream into lines across any number of Push calls. CR, LF or CR LF ends a line, a
 * backspace erases the last UTF-8 character, and a line longer than the limit is dropped whole,
 * with an optional notice. The partial line, a pending CR and the skipping state carry over from
 * one piece to the next, and Reset clears them all.
 */
#include "LineFramer.h"

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kBackspace = '\b';

bool IsUtf8Continuation(char c)
{
    // A continuation byte has 10 in its top two bits: for example 0xA9 & 0xC0 gives 0x80, while an
    // ASCII byte or a lead byte gives another value.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// A limit of zero would overflow on the first byte, so zero falls back to DefaultMaxLineBytes.
LineFramer::LineFramer(std::size_t maxLineBytes)
    : mMaxLineBytes(maxLineBytes == 0 ? DefaultMaxLineBytes : maxLineBytes)
{
}

void LineFramer::Reset()
{
    mLine.clear();
    mLastWasCR = false;
    mSkippingLine = false;
    mSkipped = 0;
}

void LineFramer::Overflow()
{
    // The byte that did not fit counts as dropped too.
    const std::size_t dropped = mLine.size() + 1;
    mLine.clear();
    // Clearing alone keeps the capacity of the overlong line, so shrink_to_fit gives that memory
    // back.
    mLine.shrink_to_fit();
    mSkippingLine = true;
    mSkipped = dropped;
    if (mNotice) {
        mNotice("Receive buffer passed " + std::to_string(mMaxLineBytes)
                + " bytes without a line end: " + std::to_string(dropped)
                + " bytes discarded, the rest of the line is ignored");
    }
}

std::vector<std::string> LineFramer::Push(std::string_view data)
{
    std::vector<std::string> lines;
    for (const char c : data) {
        // A CR may end one piece and its LF start the next; mLastWasCR carries over so the pair
        // still ends only one line. "\n\r", however, ends two.
        if (c == kLF && mLastWasCR) {
            // Second half of a CR LF, possibly split between two pieces.
            mLastWasCR = false;
            continue;
        }
        mLastWasCR = (c == kCR);
        if (c == kCR || c == kLF) {
            // The end of an overlong line only ends the skipping and yields no line.
            if (mSkippingLine) {
                mSkippingLine = false;
                mSkipped = 0;
            } else {
                // Empty lines are returned too: "\r\r" gives two empty strings, because the second
                // CR is not an LF.
                lines.push_back(std::move(mLine));
                mLine.clear();
            }
            continue;
        }
        if (mSkippingLine) {
            ++mSkipped;
            continue;
        }
        if (c == kBackspace) {
            // Remove one whole character: its continuation bytes, then its lead byte.
            while (!mLine.empty() && IsUtf8Continuation(mLine.back()))
                mLine.pop_back();
            if (!mLine.empty())
                mLine.pop_back();
            continue;
        }
        // With a limit of 4, "abcde" keeps "abcd"; at 'e' the size is 4, so Overflow reports 5
        // bytes dropped and skips up to the next line end.
        if (mLine.size() >= mMaxLineBytes) {
            Overflow();
            continue;
        }
        mLine.push_back(c);
    }
    return lines;
}

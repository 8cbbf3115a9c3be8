#pragma once
// Cuts the byte stream of one text-protocol link into lines.
//
// Line ends: CR LF, CR alone or LF alone each end one line; a CR that ends one
// piece of received data and an LF that starts the next are still one line end.
// A backspace (8) deletes the character before it in the line in progress (a
// whole UTF-8 sequence, not one byte of it); at the start of a line it is
// dropped alone. Lines already ended are never touched by a later backspace.
//
// Bound: a line in progress may hold at most MaxLineBytes bytes. The byte that
// would go past it makes the framer drop the line in progress, write one
// notice, and ignore the rest of that line up to its line end, so the tail of
// an overlong line is never taken for a message of its own. The link stays
// open; the next line is framed as usual.
//
// Pure logic: no sockets, no Qt. One framer per connection; not thread-safe.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LineFramer
{
public:
    // 64 KiB: the limit of a line in progress on every link.
    static constexpr std::size_t DefaultMaxLineBytes = 64 * 1024;

    // Called once per overlong line with a one-line text that says how many
    // bytes were dropped; the owner writes it to its log with its own tag.
    using OverflowNotice = std::function<void(const std::string& text)>;

    explicit LineFramer(std::size_t maxLineBytes = DefaultMaxLineBytes);

    void SetOverflowNotice(OverflowNotice notice) { m_Notice = std::move(notice); }

    // Takes one piece of received data and returns the lines it completed, in
    // order, without their line ends. Empty lines (two line ends in a row) are
    // returned as empty strings: whether they mean anything is the caller's call.
    std::vector<std::string> Push(std::string_view data);

    // The text received and not yet ended by a line end.
    const std::string& Pending() const { return m_Line; }

    // Forgets the line in progress and every state carried between pieces.
    void Reset();

    std::size_t MaxLineBytes() const { return m_MaxLineBytes; }

private:
    void Overflow();

    std::size_t m_MaxLineBytes;
    std::string m_Line;
    bool m_LastWasCR = false;    // the previous byte (of any piece) was a CR
    bool m_SkippingLine = false; // dropping the rest of an overlong line
    std::size_t m_Skipped = 0;   // bytes dropped of the current overlong line
    OverflowNotice m_Notice;
};

/*
 * Cuts a protocol message once, in the constructor, into its command word, remainder, second word,
 * list text and items. The other methods only read these parts or compare them without regard to
 * case through SameWord.
 */
#include "netmaster/network/protocol/CommandMessage.h"

CommandMessage::CommandMessage(const QString& message) : m_Message(message)
{
    // For "GET CG INS,INUSE", the first blank at 3 gives "GET" and the remainder "CG INS,INUSE";
    // the second blank at 6 gives the second word "CG" and the list text "INS,INUSE".
    const qsizetype firstBlank = message.indexOf(QLatin1Char(' '));
    if (firstBlank < 0) {
        m_CommandWord = message;
        return;
    }
    m_CommandWord = message.left(firstBlank);
    m_Remainder = message.mid(firstBlank + 1);

    const qsizetype secondBlank = message.indexOf(QLatin1Char(' '), firstBlank + 1);
    // With only one blank, the whole remainder is the second word and there is no list text.
    if (secondBlank < 0) {
        m_SecondWord = m_Remainder;
        return;
    }
    m_SecondWord = message.mid(firstBlank + 1, secondBlank - firstBlank - 1);
    // The list text loses its surrounding blanks, but the items cut from it keep empty parts:
    // "A,,B" gives three items, the middle one empty.
    m_ListText = TrimBlanks(message.mid(secondBlank + 1));
    // An empty list text is no list: there are no items to count.
    if (!m_ListText.isEmpty())
        m_Items = m_ListText.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

bool CommandMessage::SameWord(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

namespace {

template <typename Words> bool MatchesOneOf(const QString& text, const Words& words)
{
    for (const char* word : words) {
        if (CommandMessage::SameWord(text, word))
            return true;
    }
    return false;
}

} // namespace

bool CommandMessage::IsOneOf(const QString& text, std::initializer_list<const char*> words)
{
    return MatchesOneOf(text, words);
}

bool CommandMessage::IsOneOf(const QString& text, const std::vector<const char*>& words)
{
    return MatchesOneOf(text, words);
}

bool CommandMessage::CommandIs(std::initializer_list<const char*> words) const
{
    return IsOneOf(m_CommandWord, words);
}

bool CommandMessage::SecondWordIs(std::initializer_list<const char*> words) const
{
    return IsOneOf(m_SecondWord, words);
}

bool CommandMessage::ItemIs(int index, std::initializer_list<const char*> words) const
{
    // An index out of range gives false instead of reading past the list.
    return HasItem(index) && IsOneOf(m_Items.at(index), words);
}

QString CommandMessage::TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only spaces are removed; a text made only of blanks gives an empty string.
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

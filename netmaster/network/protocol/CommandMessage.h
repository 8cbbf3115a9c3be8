#pragma once
// One message of the text protocol cut into the parts that the command
// handlers read.
//
//   "GET CG INS,INUSE"
//    |   |  '-------'-- list text "INS,INUSE", items "INS" (0) and "INUSE" (1)
//    |   '------------- second word "CG"
//    '----------------- command word "GET"
//
// The command word is the text before the first blank (the whole message
// when it has none); the remainder is everything after that blank; the second
// word runs from there to the next blank; the list text is what follows the
// second blank, without surrounding blanks, and is cut at every comma into
// numbered items. A message without a second blank, or with an empty list
// text, has no items at all. Two blanks in a row are taken literally: "LOG  GO"
// has an empty second word and the list text "GO".
//
// Words and keywords are compared without regard to case (ASCII letters).

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

class CommandMessage
{
public:
    explicit CommandMessage(const QString& message);

    const QString& Message() const { return m_Message; }
    const QString& CommandWord() const { return m_CommandWord; }
    const QString& Remainder() const { return m_Remainder; }
    const QString& SecondWord() const { return m_SecondWord; }
    const QString& ListText() const { return m_ListText; }
    const QStringList& Items() const { return m_Items; }

    int ItemCount() const { return int(m_Items.size()); }
    bool HasItem(int index) const { return index >= 0 && index < m_Items.size(); }
    // The item's text as received; empty when the item does not exist.
    QString Item(int index) const { return HasItem(index) ? m_Items.at(index) : QString(); }

    // True when the command word / second word / item equals one of the
    // given words, without regard to case.
    bool CommandIs(std::initializer_list<const char*> words) const;
    bool SecondWordIs(std::initializer_list<const char*> words) const;
    bool ItemIs(int index, std::initializer_list<const char*> words) const;

    // Case-blind comparison of protocol words.
    static bool SameWord(const QString& text, const char* word);
    static bool IsOneOf(const QString& text, std::initializer_list<const char*> words);
    static bool IsOneOf(const QString& text, const std::vector<const char*>& words);

    // Removes leading and trailing blanks (spaces only, as the protocol's
    // "surrounding blanks"; tabs are kept).
    static QString TrimBlanks(const QString& text);

private:
    QString m_Message;
    QString m_CommandWord;
    QString m_Remainder;
    QString m_SecondWord;
    QString m_ListText;
    QStringList m_Items;
};

#pragma once
// One on-air log item: what is on air or follows it (title, artist, type,
// hard-disk reference, length), with an optional hard-disk part.
//
// Text form (Serialise / Deserialise): blank-separated name=value pairs in
// the order Type, Title, Artist, HDReference, Length, e.g.
//     Type=SONG Title="The Big Song" Artist=Joe HDReference=123 Length=205.5
// Values are escaped as in the text protocol ("{2C}" for a comma, "{22}" for
// a double quote...) and put in double quotes when empty or holding a blank,
// so an item text never holds a comma and fits one element of a
// comma-separated list. Length is in seconds, "." as decimal mark. The names
// HDInEn (mark 1) and HDEnType give the hard-disk part. Names are compared
// without regard to case; unknown names are passed over.

#include <QString>
#include <cstdint>
#include <memory>

class qdLogItemHD;

class qdLogItem
{
public:
    QString Type;
    QString Title;
    QString Artist;
    QString HDReference;
    float Length = 0.0f; // seconds

    // The hard-disk part; null when the item has none.
    std::shared_ptr<qdLogItemHD> HD;

    // With IncludeHD the hard-disk part (when there is one) is written too;
    // without it the caller adds what it needs.
    QString Serialise(bool IncludeHD) const;
    // Reads an item text. With Reset every value the text does not name goes
    // back to empty (and the hard-disk part away). False, changing nothing,
    // when the text names none of the item's values.
    bool Deserialise(const QString& Text, bool Reset);
};

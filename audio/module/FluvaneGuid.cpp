/*
 * Converts identifiers between the four-field struct and the braced text form, and compares them
 * field by field.
 */
#include "audio/module/FluvaneGuid.h"

#include <QRegularExpression>
#include <cstring>

QString FluvaneGuid::Text() const
{
    // arg pads each field with zeros to its full width, for example 8 digits for Data1.
    QString text = QStringLiteral("{%1-%2-%3-")
                       .arg(Data1, 8, 16, QLatin1Char('0'))
                       .arg(Data2, 4, 16, QLatin1Char('0'))
                       .arg(Data3, 4, 16, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        // Data4 is written two hex digits per byte, with a dash after the second byte. This gives
        // groups of 4 and 12 digits, and toUpper makes the letters upper case.
        if (i == 2)
            text += QLatin1Char('-');
        text += QStringLiteral("%1").arg(Data4[i], 2, 16, QLatin1Char('0'));
    }
    return text.toUpper() + QLatin1Char('}');
}

bool FluvaneGuid::FromText(const QString& strText, FluvaneGuid& rGuid)
{
    // Compiled once. Whitespace around the text is trimmed, but the braces and all five groups are
    // required.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\{([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\\}$"));
    const QRegularExpressionMatch m = pattern.match(strText.trimmed());
    if (!m.hasMatch())
        return false;
    FluvaneGuid g;
    g.Data1 = m.captured(1).toUInt(nullptr, 16);
    g.Data2 = uint16_t(m.captured(2).toUInt(nullptr, 16));
    g.Data3 = uint16_t(m.captured(3).toUInt(nullptr, 16));
    // Groups 4 and 5 are joined into 16 hex digits and read back two at a time into the eight
    // Data4 bytes.
    const QString tail = m.captured(4) + m.captured(5);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = uint8_t(tail.mid(2 * i, 2).toUInt(nullptr, 16));
    // rGuid is only assigned after a full match, so a failed parse leaves it as it was.
    rGuid = g;
    return true;
}

bool FluvaneGuid::operator==(const FluvaneGuid& other) const
{
    // Data4 is compared as eight raw bytes.
    return Data1 == other.Data1 && Data2 == other.Data2 && Data3 == other.Data3 &&
        std::memcmp(Data4, other.Data4, 8) == 0;
}

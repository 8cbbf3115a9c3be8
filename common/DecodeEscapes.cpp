#include "DecodeEscapes.h"

#include "TextCodec.h"

namespace {
bool StartsEscape(QChar ch)
{
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
}

int HexDigit(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

QString DecodeEscapes(const QString& strText)
{
    QString out;
    out.reserve(strText.size());
    int i = 0;
    while (i < strText.size()) {
        const QChar ch = strText[i];
        if (ch != QLatin1Char('{')) {
            out += ch;
            ++i;
            continue;
        }
        if (i + 3 < strText.size() && StartsEscape(strText[i + 1]) && strText[i + 3] == QLatin1Char('}')) {
            // The code is read up to the first character that is no hex digit.
            int code = HexDigit(strText[i + 1]);
            const int low = HexDigit(strText[i + 2]);
            if (low >= 0)
                code = code * 16 + low;
            out += TextCodec::AnsiToChar(static_cast<unsigned char>(code));
            i += 4;
            continue;
        }
        i += 4;  // not an escape: the "{" goes with the three characters after it
    }
    return out;
}

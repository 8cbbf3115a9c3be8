#include "common/DecodeEscapes.h"

#include "common/helpers/HexDigitValue.h"
#include "common/helpers/TextCodec.h"

namespace {
bool StartsEscape(QChar ch)
{
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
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
            int code = HexDigitValue(strText[i + 1]);
            const int low = HexDigitValue(strText[i + 2]);
            if (low >= 0)
                code = code * 16 + low;
            out += TextCodec::AnsiToChar(static_cast<unsigned char>(code));
            i += 4;
            continue;
        }
        i += 4; // not an escape: the "{" goes with the three characters after it
    }
    return out;
}

/*
 * Converts between bytes and text, with Windows-1252 as the fallback when UTF-8 fails. One table
 * serves both directions for the codes 0x80 to 0x9F.
 */
#include "common/helpers/TextCodec.h"

#include <QStringDecoder>

namespace {
// Windows-1252 codes 0x80 to 0x9F; 0 marks the five unassigned codes, which
// map to the C1 control of the same number.
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
} // namespace

QChar TextCodec::AnsiToChar(unsigned char bCode)
{
    // Codes 0x80 to 0x9F index the table at bCode - 0x80. A zero entry, and every other code,
    // gives the character of the same number.
    if (bCode >= 0x80 && bCode <= 0x9F && kCp1252High[bCode - 0x80] != 0)
        return QChar(kCp1252High[bCode - 0x80]);
    return QChar(char16_t(bCode));
}

bool TextCodec::CharToAnsi(QChar ch, unsigned char* pbCode)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        *pbCode = static_cast<unsigned char>(u);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        // In reverse, a zero entry stands for the control 0x80 + i, so such a control encodes back
        // to its own code.
        const char16_t m = kCp1252High[i] ? kCp1252High[i] : char16_t(0x80 + i);
        if (m == u) {
            *pbCode = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QString TextCodec::DecodeFileText(const QByteArray& baBytes)
{
    QByteArray ba = baBytes;
    if (ba.startsWith("\xEF\xBB\xBF"))
        ba.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString str = utf8.decode(ba);
    // Any invalid sequence sets the error, so the whole text is then decoded byte by byte as
    // Windows-1252, with the byte-order mark already removed.
    if (!utf8.hasError())
        return str;
    QString strAnsi;
    strAnsi.reserve(ba.size());
    for (char c : ba)
        strAnsi.append(AnsiToChar(static_cast<unsigned char>(c)));
    return strAnsi;
}

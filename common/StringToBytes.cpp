/*
 * Encodes text one character per byte into a fixed-size buffer; the QByteArray form wraps its own
 * storage as a span.
 */
#include "common/StringToBytes.h"

#include "common/helpers/TextCodec.h"
#include <vector>

bool StringToBytes(std::span<uint8_t> aryBytes, const QString& strText)
{
    const size_t used = qMin<size_t>(aryBytes.size(), static_cast<size_t>(strText.size()));
    // The codes are collected separately first, so a character without a one-byte code leaves the
    // buffer untouched. Example: a 4-byte buffer and text "ab" receive the two codes, then 0, 0.
    std::vector<uint8_t> codes(used);
    for (size_t k = 0; k < used; ++k) {
        unsigned char b = 0;
        if (!TextCodec::CharToAnsi(strText[static_cast<qsizetype>(k)], &b))
            return false;
        codes[k] = b;
    }
    for (size_t k = 0; k < aryBytes.size(); ++k)
        aryBytes[k] = k < used ? codes[k] : 0;
    return true;
}

bool StringToBytes(QByteArray& aryBytes, const QString& strText)
{
    return StringToBytes(
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(aryBytes.data()), static_cast<size_t>(aryBytes.size())), strText);
}

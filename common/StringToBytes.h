// Text to single-byte character codes.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>

// Element k becomes the Windows-1252 code of character k+1 of the text, 0 past
// its end; a longer text is cut; the length never changes. Returns false and
// leaves the bytes unchanged when a character has no one-byte code.
bool StringToBytes(std::span<uint8_t> aryBytes, const QString& strText);
bool StringToBytes(QByteArray& aryBytes, const QString& strText);

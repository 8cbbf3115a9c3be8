/*
 * Path helpers for database files: adding the extension, naming the companion files SQLite keeps
 * beside a database, reading a file's size, and sorting a file by its first 100 bytes into
 * missing, empty, not SQLite or SQLite.
 */
#include "QdbFile.h"

#include <QFile>
#include <QFileInfo>

namespace QdbFile
{
bool HasExtension(const QString& strPath)
{
    return strPath.endsWith(Extension, Qt::CaseInsensitive);
}

QString WithExtension(const QString& strPath)
{
    return HasExtension(strPath) ? strPath : strPath + Extension;
}

QStringList Companions(const QString& strPath)
{
    return {strPath + QStringLiteral("-journal"), strPath + QStringLiteral("-wal"), strPath + QStringLiteral("-shm")};
}

int64_t Length(const QString& strPath)
{
    QFileInfo fi(strPath);
    // -1 means no regular file is there, so a real empty file (0) can be told apart from a missing
    // one.
    if (!fi.exists() || !fi.isFile())
        return -1;
    return fi.size();
}

HeaderKind ReadHeader(const QString& strPath, uint32_t* plApplicationId)
{
    // Zeroed first, so every outcome other than Sqlite leaves the id at 0.
    if (plApplicationId)
        *plApplicationId = 0;
    QFile file(strPath);
    if (!QFileInfo(strPath).isFile() || !file.open(QIODevice::ReadOnly))
        return HeaderKind::Missing;
    const QByteArray baHead = file.read(100);
    if (baHead.isEmpty())
        return HeaderKind::Empty;
    static const char szMagic[] = "SQLite format 3";  // 16 bytes with its NUL
    // A file shorter than the full 100-byte header counts as not SQLite even when the magic text
    // matches.
    if (baHead.size() < 100 || memcmp(baHead.constData(), szMagic, sizeof(szMagic)) != 0)
        return HeaderKind::NotSqlite;
    // Offset 68 of the SQLite header holds the application id, big-endian; bytes 00 00 01 02 give
    // 258.
    const auto* p = reinterpret_cast<const unsigned char*>(baHead.constData()) + 68;
    if (plApplicationId)
        *plApplicationId = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return HeaderKind::Sqlite;
}
}

#include "database/engine/QdbFile.h"

#include "database/engine/DbOpenFiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace QdbFile {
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
    if (!fi.exists() || !fi.isFile())
        return -1;
    return fi.size();
}

HeaderKind ReadHeader(const QString& strPath, uint32_t* plApplicationId)
{
    if (plApplicationId)
        *plApplicationId = 0;
    if (!QFileInfo(strPath).isFile())
        return HeaderKind::Missing;
    // Read through a descriptor of our own that is closed the library's way:
    // a plain close would drop the engine's locks of any connection of this
    // process on the file (DbOpenFiles).
    const int fd = DbOpenFiles::Open(QFile::encodeName(strPath).constData());
    if (fd < 0)
        return HeaderKind::Missing;
    QByteArray baHead(100, '\0');
    const ssize_t lRead = ::pread(fd, baHead.data(), size_t(baHead.size()), 0);
    DbOpenFiles::Close(fd);
    if (lRead < 0)
        return HeaderKind::Missing;
    baHead.truncate(qsizetype(lRead));
    if (baHead.isEmpty())
        return HeaderKind::Empty;
    static const char szMagic[] = "SQLite format 3"; // 16 bytes with its NUL
    if (baHead.size() < 100 || memcmp(baHead.constData(), szMagic, sizeof(szMagic)) != 0)
        return HeaderKind::NotSqlite;
    const auto* p = reinterpret_cast<const unsigned char*>(baHead.constData()) + 68;
    if (plApplicationId)
        *plApplicationId = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return HeaderKind::Sqlite;
}
} // namespace QdbFile

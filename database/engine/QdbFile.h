// The database file as this system stores it: an SQLite file named
// "<name>.qdb", stamped with this system's application id. The engine's
// "-journal", "-wal" and "-shm" files beside it are its companions.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace QdbFile {
// "QDB1" in the header's application-id field (offset 68, big-endian).
constexpr uint32_t ApplicationId = 0x51444231u;
// Extension of a database file, matched without regard to case.
inline const QString Extension = QStringLiteral(".qdb");

// True when strPath ends in ".qdb" in any case.
bool HasExtension(const QString& strPath);
// strPath with ".qdb" appended unless it already ends so.
QString WithExtension(const QString& strPath);
// Paths of the companion files the engine may keep beside strPath.
QStringList Companions(const QString& strPath);
// Length of the file in bytes, -1 when it does not exist (or is no regular file).
int64_t Length(const QString& strPath);

enum class HeaderKind
{
    Missing,   // no file, or unreadable
    Empty,     // a file of length 0
    NotSqlite, // some other kind of file
    Sqlite,    // an SQLite file; see *plApplicationId
};
// Reads the file's header without opening it through the engine.
HeaderKind ReadHeader(const QString& strPath, uint32_t* plApplicationId);
} // namespace QdbFile

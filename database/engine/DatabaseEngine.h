// The engine module: the procedures through which the library's default
// database operations reach the managed databases. An empty connection string
// means a database file addressed by its path ("<folder>/<name>.qdb"); any
// other means the database of that name on the server the string reaches.
// Each call opens and closes its own connection; none keeps state.
#pragma once

#include "database/engine/DatabaseDescription.h"
#include "database/engine/TableDefinition.h"

#include <QString>
#include <cstdint>

// The Description table every managed database holds; its one index is named
// "Main" in a file and "MainDescription" on a server.
TableDefinition DescriptionTableDefinition(bool bFile);

// Longest title stored when the column reports no size of its own.
constexpr int kTitleLength = 200;

// Reads the database's Description row into desc. 0 when the database opened
// (also without a Description table or row: then with an empty title and type
// 0); -1 when it cannot be found or opened; the error number when the row
// lacks its Description or Type column. A file the engine reports as damaged
// is compacted and repaired once (confirmed by the user when bShowErrors),
// only when it is a database of this system and nobody else has it open.
int16_t ReadDatabaseDescription(const QString& strPathOrName, DatabaseDescription& desc, bool bShowErrors,
                                const QString& strConnect);

// Makes sure the database exists and holds an up-to-date Description table
// with its row, creating the file or server database when it is missing (on a
// server, "missing" is what the catalog says; a server that cannot be reached
// is an error). A new row takes strTitle (asked for unless bSilent when empty;
// "You have to have a title!" when still empty), trimmed and cut to the
// column's size, and lType; strTitle receives the title used. An existing row
// is never changed. 0 when in shape, else -1 or the error number.
int32_t EnsureDatabase(const QString& strPathOrName, int32_t lType, bool bSilent, QString& strTitle,
                       const QString& strConnect);

// Counts the databases of type lType in strFolder (files) or on the server;
// strFirstFound receives the first one's name (a file's with extension);
// counting stops at iMaxToFind when that is above 0. -1 when the server
// cannot be reached.
int32_t CountDatabases(const QString& strFolder, int32_t lType, QString& strFirstFound, int16_t& iMaxToFind,
                       const QString& strConnect);

// Writes strNewTitle, cut to the column's size, into the first Description
// row. True when written. A file path is used as given (with its extension).
bool SetDatabaseTitle(const QString& strPathOrName, const QString& strNewTitle, const QString& strConnect);

// Server databases the counting and listing never offer: the server's own and
// any whose name holds "$".
bool IsSystemDatabaseName(const QString& strName);

// What ReadDatabaseDescription finds out about one managed database.
#pragma once

#include <QString>
#include <cstdint>

struct DatabaseDescription
{
    QString FileName;        // path of the file as opened (with ".qdb"); on a server the database name
    QString Name;            // the file's name with extension, no folder; on a server the database name
    QString Connect;         // the caller's connection string (kept, never shown)
    QString Title;           // the Description column
    float Version = 0;       // the Version column
    float VersionSec = 0;    // the VersionSec column
    QString EngineVersion;   // version of the engine that opened a file; not set on a server
    int32_t Type = 0;        // the Type column, an enDatabaseType value
    QString Location;        // the file's folder; on a server the database name
    double LastAccessed = 0; // OLE date of the LastAccessed column when it holds a date; 0 = none
    QString LastAccessedSoftware;
    QString LastBackup;
    bool IsSQLServer = false;     // the database is on a server (the connection string was not empty)
    bool UpgradesBlocked = false; // the UpgradesBlocked column is not 0
};

// The information record of one managed database as the library hands it out.
// Twelve public fields, read and written freely, without validation.
#pragma once

#include "database/engine/enDatabaseType.h"
#include "database/engine/qdDb1Export.h"

#include <QString>

class QDDB1_EXPORT cDBInfo
{
public:
    static constexpr const char* ClassId = "{5465A272-6FA5-4A16-9F3D-6D301F2834B9}";
    static constexpr const char* InterfaceId = "{2CCDC989-B38C-46C7-94CF-82139AE20676}";

    cDBInfo();
    ~cDBInfo();
    cDBInfo(const cDBInfo& other);
    cDBInfo& operator=(const cDBInfo& other) = default;

    QString DBLocation;   // the folder of the database files, as the caller gave it
    QString DBConnect;    // the caller's server connection string; empty for a file
    QString DBName;       // a file's name without folder and extension, or the server database's name
    QString DBFilename;   // full path of the file; on a server the database name
    QString Description;  // the database's title
    QString DBVersion;    // version of the engine that opened a file; empty on a server
    float QDRVersion = 0; // the Version column, 0 when empty
    enDatabaseType QDRDBType = enDatabaseType(0);
    double LastAccessed = 0; // OLE date; 0 = the zero date
    QString LastAccessedSoftware;
    QString LastBackup;
    bool ISSqlServer = false;

    // The twelve fields as one line of named values (key=value, blank between
    // pairs, values quoted and escaped so that each reads back unchanged), and
    // back. Keys are matched without regard to case; a missing key gives an
    // empty text, 0 or False; unknown keys are ignored. Numbers are written
    // with "." whatever the region; the date as "YYYY-MM-DDThh:nn:ss".
    QString Serialisation() const;
    void SetSerialisation(const QString& strText);
};

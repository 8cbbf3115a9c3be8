/*
 * Every constructor, the copy one included, calls DbObjectCreated and the destructor calls
 * DbObjectDestroyed, so each object is reported once at each end of its life.
 */
#include "cDBInfo.h"

#include "DbModule.h"

cDBInfo::cDBInfo()
{
    DbObjectCreated();
}

cDBInfo::cDBInfo(const cDBInfo& other)
    : DBLocation(other.DBLocation), DBConnect(other.DBConnect), DBName(other.DBName), DBFilename(other.DBFilename),
      Description(other.Description), DBVersion(other.DBVersion), QDRVersion(other.QDRVersion),
      QDRDBType(other.QDRDBType), LastAccessed(other.LastAccessed), LastAccessedSoftware(other.LastAccessedSoftware),
      LastBackup(other.LastBackup), ISSqlServer(other.ISSqlServer)
{
    DbObjectCreated();
}

cDBInfo::~cDBInfo()
{
    DbObjectDestroyed();
}

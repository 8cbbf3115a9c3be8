// The operations interface through which every question about the managed
// databases and every change to them goes. A host may implement it and hand
// its implementation to the chooser; the chooser then runs each member under
// the calling protocol (DbCallProtocol): Handled set false, the host's member
// first, the library's own (cDBLibraryCallback) only while Handled is still
// false. After a change the chooser tells both through the notifications.
//
// DBType is the chooser's type (0 = every type). DBLocation is the folder of
// the database files; DBConnect, when not empty, a PostgreSQL connection
// string, and the database is then the server database of that name.
// Members run on the thread that made the object; nothing is locked. A host's
// member may throw: the chooser catches it, reports it and ends the command.
#pragma once

#include "database/engine/cDBInfo.h"
#include "database/engine/enDatabaseType.h"
#include "database/engine/qdDb1Export.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QDDB1_EXPORT iDBCallback
{
public:
    virtual ~iDBCallback();

    // True when the database exists and is valid afterwards.
    virtual bool CreateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                const QString& DBName, const QString& DBTitle, bool& Handled) = 0;
    virtual bool CopyDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                              const QString& SourceName, const QString& DestinationName, bool& Handled) = 0;
    virtual bool DeleteDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                const QString& DBName, bool& Handled) = 0;
    virtual bool RenameDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                const QString& OriginalName, const QString& NewName, bool& Handled) = 0;
    virtual bool ReTitleDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                 const QString& DBName, const QString& NewTitle, bool& Handled) = 0;
    // The names go to aryDatabases[1..n]; element 0 is always "" and no name.
    // Returns n.
    virtual int16_t GetAllDatabaseNames(const QString& DBLocation, const QString& DBConnect, QStringList& aryDatabases,
                                        bool& Handled) = 0;
    // A new record, or null when the database does not exist or cannot be read.
    virtual std::shared_ptr<cDBInfo> GetDatabaseInformation(const QString& DBLocation, const QString& DBConnect,
                                                            const QString& DBName, bool SilentMode, bool& Handled) = 0;
    // The number of databases of exactly DBType; FirstFound gets the first one's
    // name; counting stops at MaxNumberToFind when that is above 0 (-1: no limit).
    virtual int32_t GetNumberDatabases(enDatabaseType DBType, const QString& DBLocation, QString& DBConnect,
                                       QString& FirstFound, int16_t& MaxNumberToFind) = 0;
    // 0 when the database exists (created when missing) and is in shape.
    virtual int16_t ValidateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                     const QString& DBName, const QString& DBTitle = QString(),
                                     bool SilentMode = false) = 0;
    virtual bool CompactRepairDatabase(const QString& DBLocation, const QString& DBConnect, const QString& DBName,
                                       bool& Handled) = 0;

    virtual void DatabaseCopied(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                const QString& SourceName, const QString& DestinationName) = 0;
    virtual void DatabaseCreated(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                 const QString& DBName, const QString& DBTitle) = 0;
    virtual void DatabaseDeleted(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                 const QString& DBName) = 0;
    virtual void DatabaseRenamed(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                 const QString& OriginalName, const QString& NewName) = 0;
    virtual void DatabaseReTitled(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                  const QString& DBName, const QString& NewTitle) = 0;
};

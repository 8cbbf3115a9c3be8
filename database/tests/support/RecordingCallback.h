// A host's operations implementation for the tests: records every call with
// its arguments and Handled as it came in, and answers as scripted per
// member (leaving the work to the library by default).
#pragma once

#include "database/operations/iDBCallback.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class RecordingCallback : public iDBCallback
{
public:
    // "Member(arg, arg, ...)" per call, Handled as it came in after "|".
    QStringList Calls;
    // Members that set Handled (and answer HandledResult) instead of leaving
    // the work to the library.
    QStringList HandleMembers;
    bool HandledResult = true;
    // Members that throw.
    QStringList ThrowMembers;
    // Names GetAllDatabaseNames answers with (when it handles it).
    QStringList Names;

    // Calls of one member.
    QStringList CallsOf(const QString& strMember) const;

    bool CreateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                        const QString& DBName, const QString& DBTitle, bool& Handled) override;
    bool CopyDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                      const QString& SourceName, const QString& DestinationName, bool& Handled) override;
    bool DeleteDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                        const QString& DBName, bool& Handled) override;
    bool RenameDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                        const QString& OriginalName, const QString& NewName, bool& Handled) override;
    bool ReTitleDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                         const QString& DBName, const QString& NewTitle, bool& Handled) override;
    int16_t GetAllDatabaseNames(const QString& DBLocation, const QString& DBConnect, QStringList& aryDatabases,
                                bool& Handled) override;
    std::shared_ptr<cDBInfo> GetDatabaseInformation(const QString& DBLocation, const QString& DBConnect,
                                                    const QString& DBName, bool SilentMode, bool& Handled) override;
    int32_t GetNumberDatabases(enDatabaseType DBType, const QString& DBLocation, QString& DBConnect,
                               QString& FirstFound, int16_t& MaxNumberToFind) override;
    int16_t ValidateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                             const QString& DBName, const QString& DBTitle = QString(),
                             bool SilentMode = false) override;
    bool CompactRepairDatabase(const QString& DBLocation, const QString& DBConnect, const QString& DBName,
                               bool& Handled) override;
    void DatabaseCopied(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                        const QString& SourceName, const QString& DestinationName) override;
    void DatabaseCreated(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                         const QString& DBName, const QString& DBTitle) override;
    void DatabaseDeleted(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                         const QString& DBName) override;
    void DatabaseRenamed(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                         const QString& OriginalName, const QString& NewName) override;
    void DatabaseReTitled(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                          const QString& DBName, const QString& NewTitle) override;

private:
    // Records the call; true when this member is to handle it (Handled set).
    bool Record(const QString& strMember, const QStringList& args, bool* pbHandled);
};

/*
 * Implements the test host callback by routing every member through Record. Record turns the call
 * into one string, appends it to Calls, throws for members listed in ThrowMembers, and answers
 * whether the member is listed in HandleMembers. Members that carry a Handled flag return true
 * only when the member is listed and HandledResult is true. The query members fill their outputs
 * from Names only when handled, while the notification members only record. Tests fill the public
 * lists before handing the object to the library and read Calls or CallsOf afterwards.
 */
#include "database/tests/support/RecordingCallback.h"

#include <stdexcept>

// Matching is on the prefix "Member(", so "CopyDatabase" does not pick up a call to a longer name
// that starts the same way. Calls keep the order in which they arrived, and an unknown member
// gives an empty list.
QStringList RecordingCallback::CallsOf(const QString& strMember) const
{
    QStringList out;
    for (const QString& s : Calls) {
        if (s.startsWith(strMember + QLatin1Char('(')))
            out << s;
    }
    return out;
}

// The string shows Handled as the caller passed it, before this member may set it. For example,
// DeleteDatabase with {"1","L","C","db"} and Handled false gives "DeleteDatabase(1, L, C,
// db)|NotHandled". A null pbHandled leaves off the "|" part.
bool RecordingCallback::Record(const QString& strMember, const QStringList& args, bool* pbHandled)
{
    QString strCall = strMember + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (pbHandled)
        strCall += *pbHandled ? QStringLiteral("|Handled") : QStringLiteral("|NotHandled");
    Calls << strCall;
    // The call is recorded before the throw, so a throwing member still shows in Calls.
    if (ThrowMembers.contains(strMember))
        throw std::runtime_error("host failure in " + strMember.toStdString());
    // Handled is only ever set to true and never cleared. For the notification members pbHandled
    // is null, and only the return value tells whether the member is listed.
    const bool bHandle = HandleMembers.contains(strMember);
    if (bHandle && pbHandled)
        *pbHandled = true;
    return bHandle;
}

namespace {
// The type is recorded as its integer value, so recorded strings compare as plain numbers.
QString T(enDatabaseType t)
{
    return QString::number(int(t));
}
} // namespace

bool RecordingCallback::CreateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                       const QString& DBName, const QString& DBTitle, bool& Handled)
{
    // A listed member with HandledResult false sets Handled but returns false, which lets a test
    // script a host that took the work and failed it.
    return Record("CreateDatabase", {T(DBType), DBLocation, DBConnect, DBName, DBTitle}, &Handled) && HandledResult;
}
bool RecordingCallback::CopyDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                     const QString& SourceName, const QString& DestinationName, bool& Handled)
{
    return Record("CopyDatabase", {T(DBType), DBLocation, DBConnect, SourceName, DestinationName}, &Handled) &&
        HandledResult;
}
bool RecordingCallback::DeleteDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                       const QString& DBName, bool& Handled)
{
    return Record("DeleteDatabase", {T(DBType), DBLocation, DBConnect, DBName}, &Handled) && HandledResult;
}
bool RecordingCallback::RenameDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                       const QString& OriginalName, const QString& NewName, bool& Handled)
{
    return Record("RenameDatabase", {T(DBType), DBLocation, DBConnect, OriginalName, NewName}, &Handled) &&
        HandledResult;
}
bool RecordingCallback::ReTitleDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                        const QString& DBName, const QString& NewTitle, bool& Handled)
{
    return Record("ReTitleDatabase", {T(DBType), DBLocation, DBConnect, DBName, NewTitle}, &Handled) && HandledResult;
}
int16_t RecordingCallback::GetAllDatabaseNames(const QString& DBLocation, const QString& DBConnect,
                                               QStringList& aryDatabases, bool& Handled)
{
    // When the member is not listed it returns 0 and leaves aryDatabases untouched.
    if (!Record("GetAllDatabaseNames", {DBLocation, DBConnect}, &Handled))
        return 0;
    // The list starts with one empty entry, but the count covers Names alone: Names {"A","B"}
    // gives {"", "A", "B"} and returns 2.
    aryDatabases = QStringList{QString()} + Names;
    return int16_t(Names.size());
}
std::shared_ptr<cDBInfo> RecordingCallback::GetDatabaseInformation(const QString& DBLocation, const QString& DBConnect,
                                                                   const QString& DBName, bool SilentMode,
                                                                   bool& Handled)
{
    if (!Record("GetDatabaseInformation",
                {DBLocation, DBConnect, DBName, SilentMode ? QStringLiteral("silent") : QStringLiteral("shown")},
                &Handled))
        return nullptr;
    // An unknown name answers nullptr even though Handled was already set true.
    if (!Names.contains(DBName))
        return nullptr;
    auto p = std::make_shared<cDBInfo>();
    p->DBName = DBName;
    // The description marks the information as built by the host, so tests can tell it apart.
    p->Description = QStringLiteral("Host's ") + DBName;
    return p;
}
int32_t RecordingCallback::GetNumberDatabases(enDatabaseType DBType, const QString& DBLocation, QString& DBConnect,
                                              QString&, int16_t&)
{
    // There is no Handled parameter, so nothing follows "|". The output parameters stay untouched
    // and the result is 0 even when the member is listed, though ThrowMembers still applies.
    Record("GetNumberDatabases", {T(DBType), DBLocation, DBConnect}, nullptr);
    return 0;
}
int16_t RecordingCallback::ValidateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                            const QString& DBName, const QString& DBTitle, bool)
{
    Record("ValidateDatabase", {T(DBType), DBLocation, DBConnect, DBName, DBTitle}, nullptr);
    return 0;
}
bool RecordingCallback::CompactRepairDatabase(const QString& DBLocation, const QString& DBConnect,
                                              const QString& DBName, bool& Handled)
{
    return Record("CompactRepairDatabase", {DBLocation, DBConnect, DBName}, &Handled) && HandledResult;
}
void RecordingCallback::DatabaseCopied(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                       const QString& SourceName, const QString& DestinationName)
{
    // The notifications only record; whether the member is listed changes nothing here.
    Record("DatabaseCopied", {T(DBType), DBLocation, DBConnect, SourceName, DestinationName}, nullptr);
}
void RecordingCallback::DatabaseCreated(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                        const QString& DBName, const QString& DBTitle)
{
    Record("DatabaseCreated", {T(DBType), DBLocation, DBConnect, DBName, DBTitle}, nullptr);
}
void RecordingCallback::DatabaseDeleted(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                        const QString& DBName)
{
    Record("DatabaseDeleted", {T(DBType), DBLocation, DBConnect, DBName}, nullptr);
}
void RecordingCallback::DatabaseRenamed(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                        const QString& OriginalName, const QString& NewName)
{
    Record("DatabaseRenamed", {T(DBType), DBLocation, DBConnect, OriginalName, NewName}, nullptr);
}
void RecordingCallback::DatabaseReTitled(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                         const QString& DBName, const QString& NewTitle)
{
    Record("DatabaseReTitled", {T(DBType), DBLocation, DBConnect, DBName, NewTitle}, nullptr);
}

/*
 * Carries out the database operations both for files in a folder and for databases on a server; an
 * empty DBConnect selects files. Each member checks the name first, through CheckName or, for a
 * name a new database is to get, through CheckNewName, and reports a refused name through
 * ReportProblem. File work then goes to DbFileOperations on the path built by DbFilePath, and
 * server work and descriptions go to the engine helpers. The members with a Handled argument,
 * except CompactRepairDatabase, set it to true at their start, and the changing operations and the
 * name listing log their entry and exit through Scope.
 */
#include "database/operations/cDBLibraryCallback.h"

#include "database/engine/CompactRepairJetFile.h"
#include "database/engine/DatabaseEngine.h"
#include "database/engine/DbBackend.h"
#include "database/engine/DbModule.h"
#include "database/engine/DbNameCheck.h"
#include "database/engine/DbReport.h"
#include "database/engine/QdbFile.h"

#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"
#include "common/ProblemReport.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/cqdFileFunctions.h"

#include <limits>

namespace {
const QString kExists = QStringLiteral("A database with that name already exists");

void Tell(const QString& strText, Prompter::Icon icon)
{
    // Every message uses the module's title and only an Ok button.
    Prompter::Current().MessageBox(strText, ModuleTitle(), icon, Prompter::Buttons::Ok);
}

// A name given with the extension is taken without it.
QString BareName(const QString& strName)
{
    // Example: "Sales.qdb" gives "Sales"; "Sales" stays as it is.
    return QdbFile::HasExtension(strName) ? strName.left(strName.size() - QdbFile::Extension.size()) : strName;
}

bool CheckName(const QString& strName, bool bFile, const QString& strContext, bool bSilent)
{
    QString strReason;
    if (DbNameCheck::IsValidName(strName, bFile, &strReason))
        return true;
    // The reason from DbNameCheck is shown in the operation's context; bSilent is handed on to
    // ReportProblem.
    ReportProblem(strContext, strReason, bSilent);
    return false;
}

// The name of a server database that differs from strName only in case.
QString OtherCaseServerName(const QString& strConnect, const QString& strName)
{
    QStringList names;
    DbError err;
    // A failing server listing gives an empty result, which the caller takes as no clash.
    if (!MakeDbBackend(strConnect)->ListDatabases(QString(), &names, err))
        return QString();
    for (const QString& strOther : names) {
        if (strOther != strName && strOther.compare(strName, Qt::CaseInsensitive) == 0)
            return strOther;
    }
    return QString();
}

// The further rules for a name that a new database is to get: not "backup",
// and not an existing database's name in another case (strAllowed, the
// database's own name when renaming, excepted).
bool CheckNewName(const QString& strName, const QString& strLocation, const QString& strConnect,
                  const QString& strContext, const QString& strAllowed = QString())
{
    if (!CheckName(strName, strConnect.isEmpty(), strContext, false))
        return false;
    // The name is trimmed and compared without regard to case, so " Backup " is refused too.
    if (strName.trimmed().compare(QStringLiteral("backup"), Qt::CaseInsensitive) == 0) {
        ReportProblem(strContext, QStringLiteral("The name 'Backup' is reserved and cannot be used!"), false);
        return false;
    }
    const QString strOther = strConnect.isEmpty() ? DbFileOperations::OtherCaseName(strLocation, strName)
                                                  : OtherCaseServerName(strConnect, strName);
    // strAllowed lets a rename change only the case: renaming "sales" to "Sales" finds "sales",
    // the database's own name, so the check passes.
    if (!strOther.isEmpty() && strOther != strAllowed) {
        ReportProblem(strContext, kExists + QStringLiteral(" ('") + strOther + QStringLiteral("')"), false);
        return false;
    }
    return true;
}

// Logs the operation on entry with more indentation, and logs "Exit" on every return path;
// EnsureDbIdentity runs before the first log line.
struct Scope
{
    explicit Scope(const QString& strWhat)
    {
        EnsureDbIdentity();
        WriteDebug(strWhat, dbmStandard, qdIndent);
    }
    ~Scope() { WriteDebug(QStringLiteral("Exit"), dbmStandard, qdOutdent); }
};
} // namespace

QString DbFilePath(const QString& strFolder, const QString& strName)
{
    QString strBase = strFolder;
    // Trailing slashes are dropped but a lone "/" is kept. Example: "/data//" and "x" give
    // "/data/x" before QdbFile::WithExtension adds the extension.
    while (strBase.size() > 1 && strBase.endsWith(QLatin1Char('/')))
        strBase.chop(1);
    return QdbFile::WithExtension(strBase + QLatin1Char('/') + strName);
}

cDBLibraryCallback::cDBLibraryCallback()
{
    DbObjectCreated();
}

cDBLibraryCallback::~cDBLibraryCallback()
{
    DbObjectDestroyed();
}

bool cDBLibraryCallback::CreateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                        const QString& DBName, const QString& DBTitle, bool& Handled)
{
    Scope scope(QStringLiteral("CreateDatabase: ") + DBName);
    // Set before the checks, so a refused name still counts as handled.
    Handled = true;
    // Only file names lose the extension; server names are used as given.
    const QString strName = DBConnect.isEmpty() ? BareName(DBName) : DBName;
    if (!CheckNewName(strName, DBLocation, DBConnect, QStringLiteral("creating the database '") + DBName + "'"))
        return false;
    // The database is made through ValidateDatabase; success means it returned 0.
    return ValidateDatabase(DBType, DBLocation, DBConnect, strName, DBTitle, false) == 0;
}

bool cDBLibraryCallback::CopyDatabase(enDatabaseType, const QString& DBLocation, const QString& DBConnect,
                                      const QString& SourceName, const QString& DestinationName, bool& Handled)
{
    Scope scope(QStringLiteral("CopyDatabase: ") + SourceName + QStringLiteral(" to ") + DestinationName);
    Handled = true;
    // A server refuses with a warning before any name is checked.
    if (!DBConnect.isEmpty()) {
        Tell(QStringLiteral("You must ask your administrator to copy the Database on the SQL Server"),
             Prompter::Icon::Warning);
        return false;
    }
    const QString strSourceName = BareName(SourceName), strDestName = BareName(DestinationName);
    const QString strContext = QStringLiteral("copying : ") + strSourceName + QStringLiteral(" to ") + strDestName;
    if (!CheckName(strSourceName, true, strContext, false) ||
        !CheckNewName(strDestName, DBLocation, QString(), strContext))
        return false;
    const QString strSource = DbFilePath(DBLocation, strSourceName);
    const QString strDest = DbFilePath(DBLocation, strDestName);
    DbFileOperations::Failure failure;
    // m_fnProgress may be empty; CopyDatabaseFile then reports no progress.
    if (!DbFileOperations::CopyDatabaseFile(strSource, strDest, m_fnProgress, &failure)) {
        ReportProblem(QStringLiteral("copying : ") + strSource + QStringLiteral(" to ") + strDest, failure.Description,
                      false);
        return false;
    }
    return true;
}

bool cDBLibraryCallback::DeleteDatabase(enDatabaseType, const QString& DBLocation, const QString& DBConnect,
                                        const QString& DBName, bool& Handled)
{
    Scope scope(QStringLiteral("DeleteDatabase: ") + DBName);
    Handled = true;
    const QString strName = BareName(DBName);
    if (!DBConnect.isEmpty()) {
        Tell(QStringLiteral("You must ask your administrator to delete the Database on the SQL Server"),
             Prompter::Icon::Warning);
        return false;
    }
    if (!CheckName(strName, true, QStringLiteral("deleting : ") + strName, false))
        return false;
    const QString strPath = DbFilePath(DBLocation, strName);
    DbFileOperations::Failure failure;
    switch (DbFileOperations::DeleteDatabaseFile(strPath, &failure)) {
    case DbFileOperations::DeleteResult::Deleted: return true;
    // A missing file gives false without a message; InUse and Failed fall through to the report
    // with the failure's text.
    case DbFileOperations::DeleteResult::Missing: return false;
    case DbFileOperations::DeleteResult::InUse:
    case DbFileOperations::DeleteResult::Failed: break;
    }
    ReportProblem(QStringLiteral("deleting : ") + strPath, failure.Description, false);
    return false;
}

bool cDBLibraryCallback::RenameDatabase(enDatabaseType, const QString& DBLocation, const QString& DBConnect,
                                        const QString& OriginalName, const QString& NewName, bool& Handled)
{
    Scope scope(QStringLiteral("RenameDatabase: ") + OriginalName + QStringLiteral(" to ") + NewName);
    Handled = true;
    if (!DBConnect.isEmpty()) {
        Tell(QStringLiteral("You must ask your administrator to rename the Database on the SQL Server"),
             Prompter::Icon::Warning);
        return false;
    }
    const QString strFrom = BareName(OriginalName), strTo = BareName(NewName);
    const QString strContext = QStringLiteral("renaming : ") + OriginalName;
    if (!CheckName(strFrom, true, strContext, false) ||
        !CheckNewName(strTo, DBLocation, QString(), strContext, strFrom))
        return false;
    const QString strToPath = DbFilePath(DBLocation, strTo);
    // A file under the new name refuses the rename here, unless the two names are equal without
    // regard to case; RenameDatabaseFile then decides.
    if (QdbFile::Length(strToPath) >= 0 && strFrom != strTo && strFrom.compare(strTo, Qt::CaseInsensitive) != 0) {
        Tell(kExists, Prompter::Icon::Information);
        return false;
    }
    DbFileOperations::Failure failure;
    switch (DbFileOperations::RenameDatabaseFile(DbFilePath(DBLocation, strFrom), strToPath, &failure)) {
    case DbFileOperations::RenameResult::Renamed: return true;
    case DbFileOperations::RenameResult::Exists: Tell(kExists, Prompter::Icon::Information); return false;
    // InUse, Unfinished and Failed are reported with the text RenameDatabaseFile filled in.
    default: break;
    }
    ReportProblem(strContext, failure.Description, false);
    return false;
}

bool cDBLibraryCallback::ReTitleDatabase(enDatabaseType, const QString& DBLocation, const QString& DBConnect,
                                         const QString& DBName, const QString& NewTitle, bool& Handled)
{
    Scope scope(QStringLiteral("ReTitleDatabase: ") + DBName);
    Handled = true;
    // On a server the title is set by database name and for a file by its path; only file names
    // are checked here.
    if (!DBConnect.isEmpty())
        return SetDatabaseTitle(DBName, NewTitle, DBConnect);
    const QString strName = BareName(DBName);
    if (!CheckName(strName, true, QStringLiteral("changing the title of ") + strName, false))
        return false;
    return SetDatabaseTitle(DbFilePath(DBLocation, strName), NewTitle, QString());
}

int16_t cDBLibraryCallback::GetAllDatabaseNames(const QString& DBLocation, const QString& DBConnect,
                                                QStringList& aryDatabases, bool& Handled)
{
    Scope scope(QStringLiteral("GetAllDatabaseNames"));
    Handled = true;
    // The list starts with an empty placeholder, so names sit at positions 1 and up and the count
    // leaves it out; a failing listing leaves just the placeholder and returns 0.
    aryDatabases = QStringList{QString()};
    QStringList names;
    DbError err;
    if (!MakeDbBackend(DBConnect)->ListDatabases(DBLocation, &names, err)) {
        DbLogFailed(err);
        return 0;
    }
    for (const QString& strName : names) {
        // File names lose their extension; server system databases are left out.
        if (DBConnect.isEmpty())
            aryDatabases.append(BareName(strName));
        else if (!IsSystemDatabaseName(strName))
            aryDatabases.append(strName);
        // Example: at 32768 entries (32767 names plus the placeholder) the loop stops and 32767 is
        // returned.
        if (aryDatabases.size() > std::numeric_limits<int16_t>::max())
            break; // the count is a 16-bit number
    }
    return int16_t(aryDatabases.size() - 1);
}

std::shared_ptr<cDBInfo> cDBLibraryCallback::GetDatabaseInformation(const QString& DBLocation, const QString& DBConnect,
                                                                    const QString& DBName, bool SilentMode,
                                                                    bool& Handled)
{
    Handled = true;
    const bool bFile = DBConnect.isEmpty();
    const QString strName = bFile ? BareName(DBName) : DBName;
    // An invalid name gives null without any report.
    if (!DbNameCheck::IsValidName(strName, bFile))
        return nullptr;
    DatabaseDescription desc;
    // A non-zero result from ReadDatabaseDescription gives null; the inverse of SilentMode is
    // handed to it.
    if (ReadDatabaseDescription(bFile ? DbFilePath(DBLocation, strName) : strName, desc, !SilentMode, DBConnect) != 0)
        return nullptr;
    auto pInfo = std::make_shared<cDBInfo>();
    pInfo->DBLocation = DBLocation;
    pInfo->DBConnect = DBConnect;
    pInfo->DBName = strName;
    pInfo->DBFilename = desc.FileName;
    pInfo->DBVersion = desc.EngineVersion;
    pInfo->Description = desc.Title;
    pInfo->LastAccessed = desc.LastAccessed;
    pInfo->LastAccessedSoftware = desc.LastAccessedSoftware;
    pInfo->LastBackup = desc.LastBackup;
    pInfo->QDRDBType = enDatabaseType(desc.Type);
    pInfo->QDRVersion = desc.Version;
    pInfo->ISSqlServer = desc.IsSQLServer;
    return pInfo;
}

int32_t cDBLibraryCallback::GetNumberDatabases(enDatabaseType DBType, const QString& DBLocation, QString& DBConnect,
                                               QString& FirstFound, int16_t& MaxNumberToFind)
{
    // Hands the arguments on to CountDatabases in that function's order and returns its count.
    return CountDatabases(DBLocation, DBType, FirstFound, MaxNumberToFind, DBConnect);
}

int16_t cDBLibraryCallback::ValidateDatabase(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                                             const QString& DBName, const QString& DBTitle, bool SilentMode)
{
    const bool bFile = DBConnect.isEmpty();
    const QString strName = bFile ? BareName(DBName) : DBName;
    if (!CheckName(strName, bFile, QStringLiteral("opening the database ") + DBName, SilentMode))
        return -1;
    QString strTitle = DBTitle;
    // A server's result is reduced to 0 for success or -1 otherwise.
    if (!bFile)
        return EnsureDatabase(strName, DBType, SilentMode, strTitle, DBConnect) == 0 ? 0 : -1;
    const int32_t lCode = EnsureDatabase(DbFilePath(DBLocation, strName), DBType, SilentMode, strTitle, QString());
    // A file's result is returned when it fits int16_t; a result outside that range, for example
    // 70000, gives -1.
    if (lCode < std::numeric_limits<int16_t>::min() || lCode > std::numeric_limits<int16_t>::max())
        return -1;
    return int16_t(lCode);
}

bool cDBLibraryCallback::CompactRepairDatabase(const QString& DBLocation, const QString& DBConnect,
                                               const QString& DBName, bool&)
{
    if (!DBConnect.isEmpty()) {
        Tell(QStringLiteral("You must ask your administrator to repair the Database on the SQL Server"),
             Prompter::Icon::Warning);
        return false;
    }
    const QString strName = BareName(DBName);
    if (!CheckName(strName, true, QStringLiteral("Compacting/Repairing the database: ") + strName, false))
        return false;
    // The file is handed to CompactRepairJetFile by its full path, and that call's result is the
    // answer.
    return CompactRepairJetFile(DbFilePath(DBLocation, strName), false);
}

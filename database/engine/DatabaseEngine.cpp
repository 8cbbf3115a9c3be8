/*
 * Reads, creates and retitles the Description table that marks a managed database, whether it is a
 * file or lives on a server. MakeDbBackend picks the backend from the connection string, and each
 * call checks the name, opens a connection and works through DbConnection queries.
 * ReadDatabaseDescription fills a DatabaseDescription and repairs a damaged file of this system
 * once. EnsureDatabase creates a missing database, shapes its Description table and adds a row
 * when the table is empty. CountDatabases counts databases of one type by reading each
 * description, and SetDatabaseTitle rewrites the first row's title.
 */
#include "database/engine/DatabaseEngine.h"

#include "database/engine/AdoTypes.h"
#include "database/engine/CompactRepairJetFile.h"
#include "database/engine/DbBackend.h"
#include "database/engine/DbFileLock.h"
#include "database/engine/DbModule.h"
#include "database/engine/DbNameCheck.h"
#include "database/engine/DbReport.h"
#include "database/engine/QdbFile.h"

#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"
#include "common/ProblemReport.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdFileFunctions.h"

#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {
// Stored as the title when neither the caller nor the user supplies one.
const QString kNoTitle = QStringLiteral("You have to have a title!");

// Writes the start line and indents; the returned callable writes the exit
// line, outdents and passes the result through.
struct LogScope
{
    explicit LogScope(const QString& strWhat)
    {
        EnsureDbIdentity();
        WriteDebug(strWhat, dbmStandard, qdIndent);
    }
    // Used as "return exit(value, reason)", so the exit line is written in the same statement that
    // returns, and each return logs its reason and outdents once.
    template <typename T> T operator()(T result, const QString& strWhy) const
    {
        WriteDebug(QStringLiteral("Exit: ") + strWhy, dbmStandard, qdOutdent);
        return result;
    }
};

// Cuts to lLength characters (code points, as both engines count them).
QString CutTitle(const QString& strTitle, int lLength)
{
    int lCount = 0;
    for (qsizetype i = 0; i < strTitle.size(); ++i) {
        // A low surrogate is the second half of a code point already counted, so it is skipped and
        // the cut at index i never splits a pair. For "abc" with a length of 2, i = 2 finds the
        // count at 2 and returns "ab".
        if (strTitle.at(i).isLowSurrogate())
            continue;
        if (lCount++ == lLength)
            return strTitle.left(i);
    }
    return strTitle;
}

std::optional<std::string> Cell(const DbResult& res, int lColumn)
{
    // Only the first row is read. No rows, or a missing column (index -1), give no value.
    if (res.Rows.empty() || lColumn < 0)
        return std::nullopt;
    return res.Rows[0][size_t(lColumn)];
}

// The number at the start of a value ("12", "12.0", "t"/"true" as 1).
double NumberOf(const std::string& s)
{
    const QString str = DbText(s).trimmed();
    // PostgreSQL returns booleans as "t" in text, so "t" and "true" in any case read as 1.
    if (str.compare(QStringLiteral("t"), Qt::CaseInsensitive) == 0 ||
        str.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return 1;
    bool bOk = false;
    const double d = str.toDouble(&bOk); // C locale: "." is the decimal mark
    // Text that does not read whole as a number, "f" for example, gives 0.
    return bOk ? d : 0;
}

int32_t ErrorNumber(const DbError& err)
{
    // A DbError without a number still yields a non-zero failure code, so it is never taken for
    // the 0 of success.
    return err.Number != 0 ? err.Number : DbErrorNumbers::Generic;
}

bool IsOurDatabaseFile(const QString& strPath)
{
    uint32_t lAppId = 0;
    // Stricter than the compaction's own header check: an application id of 0 does not count here,
    // so such a file is never repaired from ReadDatabaseDescription.
    return QdbFile::ReadHeader(strPath, &lAppId) == QdbFile::HeaderKind::Sqlite && lAppId == QdbFile::ApplicationId;
}

// The Description column's name and defined size as the table has them.
bool DescriptionColumn(DbConnection& conn, std::string* pstrTable, std::string* pstrColumn, int* plSize, DbError& err)
{
    if (!conn.FindTable("Description", pstrTable, err))
        return false;
    // FindTable succeeding with an empty name means the table is absent, which is turned into
    // ItemNotFound.
    if (pstrTable->empty())
        return DbFail(err, DbErrorKind::Failed, DbErrorNumbers::ItemNotFound, "the database has no Description table");
    std::vector<DbColumnInfo> columns;
    if (!conn.ListColumns(*pstrTable, &columns, err))
        return false;
    for (const auto& c : columns) {
        // The column name is matched regardless of case and returned as the table spells it, for
        // later quoting. A column that reports no positive size is taken to hold kTitleLength
        // characters.
        if (DbText(c.Name).compare(QStringLiteral("Description"), Qt::CaseInsensitive) == 0) {
            *pstrColumn = c.Name;
            *plSize = c.Size > 0 ? c.Size : kTitleLength;
            return true;
        }
    }
    return DbFail(err, DbErrorKind::Failed, DbErrorNumbers::ItemNotFound,
                  "the Description table has no Description column");
}
} // namespace

bool IsSystemDatabaseName(const QString& strName)
{
    static const QStringList systemNames = {
        QStringLiteral("master"),   QStringLiteral("model"),        QStringLiteral("msdb"),
        QStringLiteral("tempdb"),   QStringLiteral("reportserver"), QStringLiteral("reportservertempdb"),
        QStringLiteral("postgres"), QStringLiteral("template0"),    QStringLiteral("template1")};
    // The comparison is in lower case, so "Master" is skipped too. Any name containing '$' is also
    // treated as a system database.
    return systemNames.contains(strName.toLower()) || strName.contains(QLatin1Char('$'));
}

// Builds the definition that EnsureDatabase passes to UpdateTableFromDefinition. It has a title of
// kTitleLength, two version numbers, the type, three text columns of 200, the upgrade flag, and
// one index on the title.
TableDefinition DescriptionTableDefinition(bool bFile)
{
    TableDefinition def;
    def.Name = QStringLiteral("Description");
    AddFieldDefinition(def, QStringLiteral("Description"), AdoTypes::VarWChar, kTitleLength, true);
    AddFieldDefinition(def, QStringLiteral("Version"), AdoTypes::Single, 0, true);
    AddFieldDefinition(def, QStringLiteral("VersionSec"), AdoTypes::Single, 0, true);
    AddFieldDefinition(def, QStringLiteral("Type"), AdoTypes::Integer, 0, true);
    AddFieldDefinition(def, QStringLiteral("LastAccessed"), AdoTypes::VarWChar, 200, true);
    AddFieldDefinition(def, QStringLiteral("LastAccessedSoftware"), AdoTypes::VarWChar, 200, true);
    AddFieldDefinition(def, QStringLiteral("LastBackup"), AdoTypes::VarWChar, 200, true);
    AddFieldDefinition(def, QStringLiteral("UpgradesBlocked"), AdoTypes::Integer, 0, true);
    def.FirstIndexUnique = true;
    AddIndexDefinition(def, bFile ? QStringLiteral("Main") : QStringLiteral("MainDescription"),
                       {QStringLiteral("Description")});
    return def;
}

// Returns -1 when the name is refused, the file or database is missing, the server is not reached,
// or no connection opens even after a repair. Returns 0 on success, and also when the table cannot
// be queried (desc is then cleared and carries no names). Returns ItemNotFound when the row lacks
// its Description or Type column.
int16_t ReadDatabaseDescription(const QString& strPathOrName, DatabaseDescription& desc, bool bShowErrors,
                                const QString& strConnect)
{
    LogScope exit(QStringLiteral("ReadDatabaseDescription: ") + strPathOrName);
    auto backend = MakeDbBackend(strConnect);
    const bool bFile = backend->IsFile();
    QString strTarget = strPathOrName;
    DbError err;
    QString strReason;
    if (bFile ? !DbNameCheck::IsValidFilePath(strTarget, &strReason)
              : !DbNameCheck::IsValidName(strTarget, false, &strReason))
        return exit(int16_t(-1), QStringLiteral("Bad name: ") + strReason);

    if (bFile) {
        strTarget = QdbFile::WithExtension(strTarget);
        // A missing or empty file is treated as no database, and no error is shown.
        if (QdbFile::Length(strTarget) <= 0)
            return exit(int16_t(-1), QStringLiteral("No file"));
    } else {
        bool bExists = false;
        if (!backend->Exists(strTarget, &bExists, err)) {
            DbLogFailed(err);
            return exit(int16_t(-1), QStringLiteral("Server not reached"));
        }
        if (!bExists)
            return exit(int16_t(-1), QStringLiteral("No such database"));
    }

    WriteDebug(QStringLiteral("Opening database"), dbmStandard, qdNone);
    std::unique_ptr<DbConnection> conn = backend->Open(strTarget, err);
    if (!conn) {
        DbLogFailed(err);
        // Only a damaged database of this system is repaired, and only when
        // nobody else has it open (the compaction takes the exclusive lock);
        // a busy, unreadable or foreign file is left as it is.
        if (!bFile || err.Kind != DbErrorKind::Corrupt || !IsOurDatabaseFile(strTarget))
            return exit(int16_t(-1), QStringLiteral("Open failed"));
        // CompactRepairJetFile is silent when errors are not to be shown. A repair that fails, or
        // a second failed open, gives -1.
        qdDateFunctions.Pause(0.5, false);
        if (!CompactRepairJetFile(strTarget, !bShowErrors))
            return exit(int16_t(-1), QStringLiteral("Repair failed"));
        conn = backend->Open(strTarget, err);
        if (!conn) {
            DbLogFailed(err);
            return exit(int16_t(-1), QStringLiteral("Open failed after repair"));
        }
    }

    // desc is cleared for this read, but the engine version and server flag the caller put in
    // survive the clearing.
    const QString strEngineVersion = desc.EngineVersion;
    const bool bIsServer = desc.IsSQLServer;
    desc = DatabaseDescription();
    desc.EngineVersion = strEngineVersion;
    desc.IsSQLServer = bIsServer;

    std::string strTable;
    DbResult res;
    bool bQueried = conn->FindTable("Description", &strTable, err);
    if (bQueried && strTable.empty())
        bQueried =
            DbFail(err, DbErrorKind::Failed, DbErrorNumbers::ItemNotFound, "the database has no Description table");
    if (bQueried)
        bQueried = conn->Execute("SELECT * FROM " + conn->QuoteIdentifier(strTable), {}, &res, err);
    // A missing table or failed query is shown only with bShowErrors, and still returns 0 with
    // desc cleared.
    if (!bQueried) {
        if (bShowErrors)
            DbReportError(QStringLiteral("opening the description information in the database\n\n") + strTarget, err,
                          false);
        return exit(int16_t(0), QStringLiteral("No description"));
    }

    if (bFile)
        desc.EngineVersion = QString::fromStdString(conn->EngineVersion());

    if (!res.Rows.empty()) {
        const int lTitle = res.ColumnIndex("Description");
        const int lType = res.ColumnIndex("Type");
        if (lTitle < 0 || lType < 0)
            return exit(int16_t(DbErrorNumbers::ItemNotFound), QStringLiteral("Description row incomplete"));
        // Each column is read only when present and non-empty, so NULL or "" leaves the cleared
        // default in place.
        if (auto v = Cell(res, lTitle); v && !v->empty())
            desc.Title = DbText(*v);
        // Type goes through NumberOf and rounding, so "3.0" stored as text still gives 3.
        if (auto v = Cell(res, lType); v && !v->empty())
            desc.Type = int32_t(std::lround(NumberOf(*v)));
        if (auto v = Cell(res, res.ColumnIndex("Version")); v && !v->empty())
            desc.Version = float(NumberOf(*v));
        if (auto v = Cell(res, res.ColumnIndex("VersionSec")); v && !v->empty())
            desc.VersionSec = float(NumberOf(*v));
        if (auto v = Cell(res, res.ColumnIndex("LastAccessed")); v && !v->empty()) {
            // LastAccessed holds text. It is kept, as an OLE date, only when the text converts to
            // a date with a positive serial day.
            const SerialDate sd = qdDateFunctions.TextToSerialDate(DbText(*v));
            if (sd.Date > 0)
                desc.LastAccessed = qdDateFunctions.SerialDateToOleDate(sd);
        }
        if (auto v = Cell(res, res.ColumnIndex("LastAccessedSoftware")); v && !v->empty())
            desc.LastAccessedSoftware = DbText(*v);
        if (auto v = Cell(res, res.ColumnIndex("LastBackup")); v && !v->empty())
            desc.LastBackup = DbText(*v);
        if (auto v = Cell(res, res.ColumnIndex("UpgradesBlocked")); v && !v->empty())
            desc.UpgradesBlocked = NumberOf(*v) != 0;
    } else if (bShowErrors) {
        // An empty table does not change the return value: the call still returns 0, with only the
        // names filled in.
        Prompter::Current().MessageBox(QStringLiteral("There was no Description information in the database.\n\n") +
                                           strTarget + QStringLiteral("\n\nPlease contact Quendra Ltd."),
                                       ModuleTitle(), Prompter::Icon::Critical, Prompter::Buttons::Ok);
    }

    if (bFile) {
        desc.FileName = strTarget;
        desc.Name = qdFileFunctions.GetFileName(strTarget);
        desc.Location = qdFileFunctions.GetFolder(strTarget);
    } else {
        desc.FileName = strTarget;
        desc.Name = strTarget;
        desc.Location = strTarget;
    }
    desc.Connect = strConnect;
    desc.IsSQLServer = !bFile;
    return exit(int16_t(0), QStringLiteral("Read"));
}

// Returns 0 when the database exists with a Description table shaped by its definition, and -1 for
// a refused name or title or a failed table update. Other failures return the engine's error
// number, or Generic. strTitle is replaced only by a title actually inserted.
int32_t EnsureDatabase(const QString& strPathOrName, int32_t lType, bool bSilent, QString& strTitle,
                       const QString& strConnect)
{
    LogScope exit(QStringLiteral("EnsureDatabase: ") + strPathOrName);
    auto backend = MakeDbBackend(strConnect);
    const bool bFile = backend->IsFile();
    // The extension is added before the name check here, so the check sees the final file name.
    QString strTarget = bFile ? QdbFile::WithExtension(strPathOrName) : strPathOrName;
    DbError err;
    QString strReason;
    QString strCleanTitle;
    if (bFile ? !DbNameCheck::IsValidFilePath(strTarget, &strReason)
              : !DbNameCheck::IsValidName(strTarget, false, &strReason)) {
        // Refused before anything is made of it.
        ReportProblem(QStringLiteral("creating the new database"), strReason, bSilent);
        return exit(int32_t(-1), QStringLiteral("Bad name"));
    }
    if (!DbNameCheck::CleanTitle(strTitle, &strCleanTitle, &strReason)) {
        ReportProblem(QStringLiteral("opening the database ") + strPathOrName, strReason, bSilent);
        return exit(int32_t(-1), QStringLiteral("Bad title"));
    }

    bool bExists = false;
    if (!backend->Exists(strTarget, &bExists, err)) {
        // Not knowing whether it exists is no licence to create it.
        DbReportError(QStringLiteral("connecting to the database server"), err, bSilent);
        return exit(ErrorNumber(err), QStringLiteral("Server not reached"));
    }
    if (!bExists) {
        if (bFile) {
            qdFileFunctions.CreateFolder(qdFileFunctions.GetFolder(strTarget));
            // Reached only when the backend reports no database. A zero-length file at the path is
            // deleted under the exclusive use lock first, so Create starts from nothing.
            if (QdbFile::Length(strTarget) == 0) {
                // An empty file left by a creation that never finished.
                DbFileLock lock;
                bool bBusy = false;
                const bool bLocked = lock.Acquire(strTarget, DbFileLock::Mode::Exclusive, 0, &bBusy);
                if (!bLocked || !QFile::remove(strTarget)) {
                    // The error number is EBUSY when another program holds the lock, otherwise the
                    // errno the removal left, or EACCES if it left none.
                    const int lErrno = bBusy ? EBUSY : (errno ? errno : EACCES);
                    DbFail(err, DbErrorKind::Failed, lErrno, std::strerror(lErrno));
                    DbReportError(QStringLiteral("deleting the old file"), err, bSilent);
                    return exit(ErrorNumber(err), QStringLiteral("Old file stays"));
                }
            }
        }
        if (!backend->Create(strTarget, err)) {
            DbReportError(bFile ? QStringLiteral("creating the new database") : QStringLiteral("creating the database"),
                          err, bSilent);
            return exit(ErrorNumber(err), QStringLiteral("Not created"));
        }
    }

    WriteDebug(QStringLiteral("Opening database"), dbmStandard, qdNone);
    std::unique_ptr<DbConnection> conn = backend->Open(strTarget, err);
    if (!conn) {
        DbReportError(QStringLiteral("opening the database ") + strTarget, err, bSilent);
        return exit(ErrorNumber(err), QStringLiteral("Open failed"));
    }

    // Any non-zero result from UpdateTableFromDefinition stops the call with -1.
    if (UpdateTableFromDefinition(conn.get(), DescriptionTableDefinition(bFile), bFile, bSilent) != 0)
        return exit(int32_t(-1), QStringLiteral("Table update failed"));

    std::string strTable, strColumn;
    int lSize = kTitleLength;
    DbResult res;
    if (!DescriptionColumn(*conn, &strTable, &strColumn, &lSize, err) ||
        !conn->Execute("SELECT count(*) FROM " + conn->QuoteIdentifier(strTable), {}, &res, err)) {
        DbReportError(QStringLiteral("opening the description information"), err, bSilent);
        return exit(ErrorNumber(err), QStringLiteral("Rows not opened"));
    }
    // The count arrives as text, and a NULL count reads as "0". A table that already has rows is
    // left untouched.
    if (!res.Rows.empty() && res.Rows[0][0].value_or("0") == "0") {
        QString strUsed = strCleanTitle;
        // The user is asked only when the call is not silent and the caller's cleaned title is
        // empty.
        if (!bSilent && strUsed.isEmpty()) {
            QString strAnswer;
            if (Prompter::Current().InputText(QStringLiteral("Please enter a suitable description for this database"),
                                              ModuleTitle(), QString(), 0, QChar(), &strAnswer))
                DbNameCheck::CleanTitle(strAnswer, &strUsed);
        }
        if (strUsed.isEmpty())
            strUsed = kNoTitle;
        // The title is cut to the column's defined size: a 300-character title keeps its first 200
        // characters in a column of 200.
        strUsed = CutTitle(strUsed, lSize);
        const std::string strQuoted = conn->QuoteIdentifier(strTable);
        // Only when still empty: a second program validating at the same time
        // must not add a second row.
        const std::string strSql = "INSERT INTO " + strQuoted + " (" + conn->QuoteIdentifier(strColumn) + ", " +
            conn->QuoteIdentifier("Type") + ") SELECT " + conn->Param(1) + ", " + conn->Param(2) +
            " WHERE NOT EXISTS (SELECT 1 FROM " + strQuoted + ")";
        if (conn->Execute(strSql, {DbUtf8(strUsed), int64_t(lType)}, nullptr, err))
            strTitle = strUsed;
        else
            DbLogFailed(err); // the database is usable without its row
    }
    return exit(int32_t(0), QStringLiteral("In shape"));
}

// Counts the databases in the folder, or on the server, whose description reads with result 0 and
// whose Type equals lType. It remembers the first such name without its folder and stops once a
// positive iMaxToFind is reached. Returns -1 when the list cannot be obtained.
int32_t CountDatabases(const QString& strFolder, int32_t lType, QString& strFirstFound, int16_t& iMaxToFind,
                       const QString& strConnect)
{
    LogScope exit(QStringLiteral("CountDatabases"));
    strFirstFound.clear();
    auto backend = MakeDbBackend(strConnect);
    const bool bFile = backend->IsFile();
    QStringList names;
    DbError err;
    if (!backend->ListDatabases(strFolder, &names, err)) {
        DbLogFailed(err);
        return exit(int32_t(-1), QStringLiteral("Server not reached"));
    }
    QString strPrefix = strFolder;
    // Names are listed without their folder, so a separator is added before joining: "/data" and
    // "a.qdb" give "/data/a.qdb".
    if (bFile && !strPrefix.endsWith(QLatin1Char('/')))
        strPrefix += QLatin1Char('/');

    int32_t lCount = 0;
    for (const QString& strName : names) {
        if (!bFile && IsSystemDatabaseName(strName))
            continue;
        DatabaseDescription desc;
        if (ReadDatabaseDescription(bFile ? strPrefix + strName : strName, desc, false, strConnect) == 0 &&
            desc.Type == lType) {
            ++lCount;
            if (strFirstFound.isEmpty())
                strFirstFound = strName;
        }
        // Checked after every name, matching or not. An iMaxToFind of 1 stops at the first match,
        // while 0 or less reads every name.
        if (iMaxToFind > 0 && lCount >= iMaxToFind)
            break;
    }
    return exit(lCount, QStringLiteral("Counted %1").arg(lCount));
}

// Writes a cleaned title, cut to the column's size, into the first Description row. Returns false
// for an empty or refused title, a bad name, a missing file, a failed open or update, or a table
// with no row.
bool SetDatabaseTitle(const QString& strPathOrName, const QString& strNewTitle, const QString& strConnect)
{
    LogScope exit(QStringLiteral("SetDatabaseTitle: ") + strPathOrName);
    QString strTitle, strReason;
    if (!DbNameCheck::CleanTitle(strNewTitle, &strTitle, &strReason))
        return exit(false, QStringLiteral("Bad title: ") + strReason);
    if (strPathOrName.isEmpty() || strTitle.isEmpty())
        return exit(false, QStringLiteral("Nothing to write"));
    auto backend = MakeDbBackend(strConnect);
    if (backend->IsFile() ? !DbNameCheck::IsValidFilePath(strPathOrName, &strReason)
                          : !DbNameCheck::IsValidName(strPathOrName, false, &strReason))
        return exit(false, QStringLiteral("Bad name: ") + strReason);
    // Unlike EnsureDatabase, no extension is added here: the path must name the file exactly as it
    // is.
    if (backend->IsFile() && QdbFile::Length(strPathOrName) <= 0)
        return exit(false, QStringLiteral("No file"));

    DbError err;
    WriteDebug(QStringLiteral("Opening database"), dbmStandard, qdNone);
    std::unique_ptr<DbConnection> conn = backend->Open(strPathOrName, err);
    if (!conn) {
        DbLogFailed(err);
        return exit(false, QStringLiteral("Open failed"));
    }
    std::string strTable, strColumn;
    int lSize = kTitleLength;
    if (!DescriptionColumn(*conn, &strTable, &strColumn, &lSize, err)) {
        DbReportError(QStringLiteral("opening the database"), err, false);
        return exit(false, QStringLiteral("No Description table"));
    }
    const std::string strQuoted = conn->QuoteIdentifier(strTable);
    DbResult res;
    // FirstRowCondition limits the UPDATE to the first row. An update that changes no row becomes
    // ItemNotFound and is reported like any other failure.
    if (!conn->Execute("UPDATE " + strQuoted + " SET " + conn->QuoteIdentifier(strColumn) + " = " + conn->Param(1) +
                           " WHERE " + conn->FirstRowCondition(strQuoted),
                       {DbUtf8(CutTitle(strTitle, lSize))}, &res, err) ||
        (res.Changes == 0 &&
         !DbFail(err, DbErrorKind::Failed, DbErrorNumbers::ItemNotFound, "the Description table has no row"))) {
        DbReportError(QStringLiteral(" editing the details"), err, false);
        return exit(false, QStringLiteral("Not written"));
    }
    return exit(true, QStringLiteral("Written"));
}

// The file steps of copying, deleting and renaming a managed database file.
// Each takes the exclusive use lock where others must not have the file, and
// none ever replaces another file: a destination is created exclusively, a
// rename fails on an existing name. Errors come back as a text fit to show
// (the engine's or the system's description) and an error number.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace DbFileOperations {
// Progress of a copy: pages done and pages in all.
using CopyProgress = std::function<void(int64_t lDone, int64_t lTotal)>;

struct Failure
{
    int32_t Number = 0;
    QString Description;
};

// Copies the database at strSource into strDestination, which is created
// here and must not exist. The copy is taken by the engine's backup from one
// read transaction, so it is consistent while other programs write; the new
// file is held with the exclusive use lock until it is complete, and removed
// again when the copy fails.
bool CopyDatabaseFile(const QString& strSource, const QString& strDestination, const CopyProgress& fnProgress,
                      Failure* pFailure);

enum class DeleteResult
{
    Deleted,
    Missing, // no database file (stale companions were removed)
    InUse,   // another program holds the use lock
    Failed,
};
// Deletes the database file, then its companions, while holding the exclusive
// use lock.
DeleteResult DeleteDatabaseFile(const QString& strPath, Failure* pFailure);

enum class RenameResult
{
    Renamed,
    Exists,     // a file of the new name is there
    InUse,      // another program holds the use lock
    Unfinished, // the engine left unfinished changes beside the file
    Failed,
};
// Gives the database file its new name (never replacing a file of that name)
// while holding the exclusive use lock; empty companions are removed.
RenameResult RenameDatabaseFile(const QString& strFrom, const QString& strTo, Failure* pFailure);

// The name (without extension) of a database file in strFolder whose name
// equals strName without regard to case but not exactly; empty when none.
QString OtherCaseName(const QString& strFolder, const QString& strName);
} // namespace DbFileOperations

// Compacting and repairing one database file, keeping the file as it was
// beside it as a numbered backup "<path without extension>-0001.BAK".
#pragma once

#include "database/engine/CompactFileOps.h"

#include <QString>

// The engine writes a compacted copy of the file into a temporary file
// created exclusively in the same folder, the copy's integrity is checked, the
// file as it was gets its backup name (the first free number from 1 to 32767)
// and the copy takes the file's place in one rename, so the path never goes
// missing. Refused while another program holds the database's use lock
// (DbFileLock), for a file that is not a database of this system, and for a
// database whose damage the copy cannot get past ("damaged and could not be
// repaired"). Unless bSilent the user confirms first and is told of success.
// True when the compacted copy is in place and the backup beside it. pOps
// replaces the file-system steps of the swap (tests); null uses the real ones.
bool CompactRepairJetFile(const QString& strPath, bool bSilent, CompactFileOps* pOps = nullptr);

// The highest backup number tried before the search gives up.
constexpr int kMaxBackupNumber = 32767;

// Whether the update information file is newer than the one last shown. The
// time shown last is kept as "UpdateInformationFileDateUTC" (the SerialDate
// text form, universal time) under a key of the user hive.
#pragma once

#include <QString>

// False for a missing file; true when nothing is stored or the file's
// modification time is later than the one stored (to the hundredth).
bool IsUpdateInfoNew(const QString& strFile, const QString& strRegistryKey);
// Stores the file's modification time; a missing file stores nothing.
void MarkUpdateInfoRead(const QString& strFile, const QString& strRegistryKey);

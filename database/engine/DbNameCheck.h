// The one check of a database name and of a title, applied on every way into
// the engine: by the default operations (which get a folder and a name) and
// by the engine procedures themselves (which get a path, or a name on a
// server). A name becomes a file name in its folder or a server database's
// name, so it may not leave its folder or hide what it is.
#pragma once

#include <QString>

namespace DbNameCheck {
// Longest file name the folder takes (bytes), less the longest companion
// suffix ".qdb-journal", so every file of the database fits.
constexpr int MaxFileNameBytes = 255 - 12;
// Longest server database name (bytes); longer ones the server would cut.
constexpr int MaxServerNameBytes = 63;

// True when strName may name a database: not blank, no "/" or "\", no "..",
// no control or bidirectional-override characters, within the backend's
// length (UTF-8 bytes) for a file (bFile) or a server database. Otherwise
// false with a message fit to show the user in *pstrReason (when given).
bool IsValidName(const QString& strName, bool bFile, QString* pstrReason = nullptr);

// The same for the path of a database file: the name part (without folder
// and extension) must pass IsValidName, and no part of the path may be "..",
// so a name given with "../" cannot reach outside the caller's folder.
bool IsValidFilePath(const QString& strPath, QString* pstrReason = nullptr);

// A title as every procedure stores it: trimmed of blanks and line ends at
// both ends. False (with the reason) when it holds NUL, which a server cannot
// store and a file would keep only up to.
bool CleanTitle(const QString& strTitle, QString* pstrClean, QString* pstrReason = nullptr);
} // namespace DbNameCheck

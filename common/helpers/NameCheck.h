// Check of a name that becomes a path component or a registry key (profile
// names, serial profile names, database names): no "/", "\", "..", NUL or
// control characters, and not empty.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>

// True when strName may be used; otherwise false with a message fit to show
// the user in *pstrReason (when given).
QDHELPERS_EXPORT bool IsSafeName(const QString& strName, QString* pstrReason = nullptr);

// A folder path without its final "/" characters; the root "/" stays.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>

QDHELPERS_EXPORT QString StripFinalSlash(QString strPath);

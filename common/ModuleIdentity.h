// Who this copy of the common module belongs to. The common module is compiled
// into each deliverable (the program and the two libraries); each calls
// SetModuleIdentity once when it starts, before it writes to the debug log.
#pragma once

#include <QString>

// strFileName: the deliverable's file name without extension; names the debug
//   log file ("<strFileName>.yyyymmdd.log").
// strTitle: the title shown as caption of boxes and used as the prefix of
//   temporary file names.
// bHundredths: whether debug-log time stamps carry hundredths of a second
//   (the program: true; the audio engine: false).
void SetModuleIdentity(const QString& strFileName, const QString& strTitle, bool bHundredths = true);

// Until set: the running program's file name without extension, the
// application name (else that file name) as title, and hundredths on.
QString ModuleFileName();
QString ModuleTitle();
bool ModuleHundredths();

// The library's own identity towards the common module (debug-log file name
// "QDFluvane3.yyyymmdd.log", time stamps without hundredths, box title) and
// its debug-log writer. Every path into the library that may log goes through
// EnsureFluvaneIdentity first, so the identity is settled whether the code
// runs inside the shared library or is linked statically into a test.
#pragma once

#include <QString>
#include <cstdint>

// Sets the module identity once per process (later calls do nothing).
void EnsureFluvaneIdentity();

// The title of boxes shown by the library and the prefix of its temporary files.
QString FluvaneAppTitle();

// The library's debug-log writer: the common writer under the library's identity.
void FluvaneWriteDebug(const QString& strMessage, int32_t lLevel, int32_t lIndent);

// The full path of the file this code was loaded from (the shared library, or
// the program it was linked into), symbolic links resolved.
QString FluvaneLibraryPath();

// Unique temporary files.
#pragma once

#include <QString>

// Creates a new empty file (mode 0600, created exclusively, so nobody else can
// hold the name) in strFolder (the user's temporary folder when empty) named
// from the first three letters/digits of the module title in capitals, four
// hexadecimal digits and "." & the extension ("TMP" when empty; any other is
// kept as given). Returns its full path, or an empty text on failure.
QString GetTempFile(const QString& strFolder = QString(), const QString& strExtension = QString());

// INI files with the semantics of the classic profile-file functions:
// section and key names are compared without regard to case; a value is the
// raw text after the first "=", with blanks trimmed at both ends; a missing
// file, section or key gives the default; lines starting with ";" or "#" are
// comments. A write keeps every other line and comment, and replaces the file
// atomically (temporary file, then rename). Files are read as UTF-8 when valid,
// else Windows-1252, and written as UTF-8, keeping the file's line ends.
// A section, key or value holding CR or LF, a key holding "=" or starting with
// "[", ";" or "#", and a section holding "]" are refused (the write fails),
// since they would change the structure of the file.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QDHELPERS_EXPORT IniFile
{
public:
    static QString ReadString(const QString& strFile, const QString& strSection, const QString& strKey,
                              const QString& strDefault);
    // Writes key=value, creating the file and the section when missing.
    static bool WriteString(const QString& strFile, const QString& strSection, const QString& strKey,
                            const QString& strValue);
    // Removes the key; true also when it was not there (nothing is created).
    static bool DeleteKey(const QString& strFile, const QString& strSection, const QString& strKey);
    // Removes the section with all its lines; true also when it was not there.
    static bool DeleteSection(const QString& strFile, const QString& strSection);
    // The entries of the section in file order (key as written, trimmed value);
    // empty when the file or section is missing.
    static QList<QPair<QString, QString>> ReadSection(const QString& strFile, const QString& strSection);
    static QStringList SectionNames(const QString& strFile);
};

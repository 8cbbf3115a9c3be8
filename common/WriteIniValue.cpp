/*
 * Writes an INI key, or deletes it when the value equals the default, so default values are never
 * stored; returns 1 on success, 0 on failure.
 */
#include "common/WriteIniValue.h"

#include "common/helpers/IniFile.h"

int32_t WriteIniValue(const QString& strSection, const QString& strKey, const QString& strValue,
                      const QString& strIniFile, const QString& strDefault)
{
    const bool ok = strValue == strDefault ? IniFile::DeleteKey(strIniFile, strSection, strKey)
                                           : IniFile::WriteString(strIniFile, strSection, strKey, strValue);
    return ok ? 1 : 0;
}

// INI writes that drop default values.
#pragma once

#include <QString>
#include <cstdint>

// When strValue equals strDefault (exactly, case counts) the key is removed,
// otherwise written. Non-zero when the write or removal succeeded.
int32_t WriteIniValue(const QString& strSection, const QString& strKey, const QString& strValue,
                      const QString& strIniFile, const QString& strDefault);

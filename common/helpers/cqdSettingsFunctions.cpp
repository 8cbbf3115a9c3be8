/*
 * Passes INI reads and writes straight to IniFile, and registry reads and writes to the member
 * RegistryStore, after turning a classic hive number into a RegistryHive through HiveOf. Registry
 * reads fall back to the caller's default when the store returns no value. Writes and deletes hand
 * the store's success flag straight back. The only state is the store itself.
 */
#include "common/helpers/cqdSettingsFunctions.h"

#include "common/helpers/IniFile.h"

cqdSettingsFunctions qdSettingsFunctions;

RegistryHive cqdSettingsFunctions::HiveOf(uint32_t lHive)
{
    // Only hkCurrentUser maps to the user hive; hkLocalMachine and every other number, 0 included,
    // map to the machine hive.
    return lHive == hkCurrentUser ? RegistryHive::User : RegistryHive::Machine;
}

QString cqdSettingsFunctions::ReadIniString(const QString& strSection, const QString& strKey, const QString& strDefault,
                                            const QString& strFile) const
{
    return IniFile::ReadString(strFile, strSection, strKey, strDefault);
}

bool cqdSettingsFunctions::WriteIniString(const QString& strSection, const QString& strKey, const QString& strValue,
                                          const QString& strFile) const
{
    return IniFile::WriteString(strFile, strSection, strKey, strValue);
}

bool cqdSettingsFunctions::DeleteIniKey(const QString& strSection, const QString& strKey, const QString& strFile) const
{
    return IniFile::DeleteKey(strFile, strSection, strKey);
}

QString cqdSettingsFunctions::ReadIniSection(const QString& strSection, const QString& strFile) const
{
    QString str;
    // Each entry becomes key=value closed by a NUL, so entries a=1 and b=2 yield "a=1\0b=2\0"; no
    // entries give an empty text.
    for (const auto& entry : IniFile::ReadSection(strFile, strSection))
        str += entry.first + QLatin1Char('=') + entry.second + QChar(u'\0');
    return str;
}

int32_t cqdSettingsFunctions::ReadRegistryLong(uint32_t lHive, const QString& strKey, const QString& strName,
                                               int32_t lDefault) const
{
    // value_or returns lDefault whenever ReadLong gives an empty optional, so a missing value and
    // a missing key look the same to the caller.
    return m_store.ReadLong(HiveOf(lHive), strKey, strName).value_or(lDefault);
}

QString cqdSettingsFunctions::ReadRegistryString(uint32_t lHive, const QString& strKey, const QString& strName,
                                                 const QString& strDefault) const
{
    return m_store.ReadString(HiveOf(lHive), strKey, strName).value_or(strDefault);
}

// The trailing default parameter is unnamed and never used; only lValue reaches the store.
bool cqdSettingsFunctions::WriteRegistryLong(uint32_t lHive, const QString& strKey, const QString& strName,
                                             int32_t lValue, int32_t)
{
    return m_store.WriteLong(HiveOf(lHive), strKey, strName, lValue);
}

// As with the long value, the trailing default text is ignored and only strValue is written.
bool cqdSettingsFunctions::WriteRegistryString(uint32_t lHive, const QString& strKey, const QString& strName,
                                               const QString& strValue, const QString&)
{
    return m_store.WriteString(HiveOf(lHive), strKey, strName, strValue);
}

bool cqdSettingsFunctions::DeleteRegistryValue(uint32_t lHive, const QString& strKey, const QString& strName)
{
    return m_store.DeleteValue(HiveOf(lHive), strKey, strName);
}

bool cqdSettingsFunctions::DeleteRegistryKey(uint32_t lHive, const QString& strKey)
{
    return m_store.DeleteKey(HiveOf(lHive), strKey);
}

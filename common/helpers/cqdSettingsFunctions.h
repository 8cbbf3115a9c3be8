// INI files and the registry store, reached through the global object
// qdSettingsFunctions. Hives are named by their classic numbers; any other
// hive number is taken as the machine hive.
#pragma once

#include "common/helpers/RegistryStore.h"
#include "common/helpers/qdHelpersExport.h"
#include <QString>
#include <cstdint>

enum enRegistryHive : uint32_t
{
    hkCurrentUser = 0x80000001u,
    hkLocalMachine = 0x80000002u,
};

class QDHELPERS_EXPORT cqdSettingsFunctions
{
public:
    QString ReadIniString(const QString& strSection, const QString& strKey, const QString& strDefault,
                          const QString& strFile) const;
    bool WriteIniString(const QString& strSection, const QString& strKey, const QString& strValue,
                        const QString& strFile) const;
    bool DeleteIniKey(const QString& strSection, const QString& strKey, const QString& strFile) const;
    // The section's entries as "key=value" texts, each followed by a NUL
    // character; empty when the section or file is missing.
    QString ReadIniSection(const QString& strSection, const QString& strFile) const;

    // The stored value, or the default when the key or value is missing.
    int32_t ReadRegistryLong(uint32_t lHive, const QString& strKey, const QString& strName, int32_t lDefault) const;
    QString ReadRegistryString(uint32_t lHive, const QString& strKey, const QString& strName,
                               const QString& strDefault) const;
    // Store the value (creating the key); the default is not used. True on success.
    bool WriteRegistryLong(uint32_t lHive, const QString& strKey, const QString& strName, int32_t lValue,
                           int32_t lDefault = 0);
    bool WriteRegistryString(uint32_t lHive, const QString& strKey, const QString& strName, const QString& strValue,
                             const QString& strDefault = QString());
    bool DeleteRegistryValue(uint32_t lHive, const QString& strKey, const QString& strName);
    // Removes the key with every key below it.
    bool DeleteRegistryKey(uint32_t lHive, const QString& strKey);

    static RegistryHive HiveOf(uint32_t lHive);

private:
    RegistryStore m_store;
};

extern QDHELPERS_EXPORT cqdSettingsFunctions qdSettingsFunctions;

// The registry stand-in: two hives below QuendraPaths::RegistryFolder(),
// "machine" (machine-wide) and "user" (per user). A key is a path of names
// separated by "\" (empty names are skipped), compared without regard to case,
// stored as a folder path; the values of a key live in the file ".values" of
// its folder, one value a line, rewritten atomically on every change.
// A key name holding "/", NUL or a control character, or equal to "." or
// "..", is refused: reads give nothing and writes fail.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class RegistryHive
{
    Machine,
    User,
};

class QDHELPERS_EXPORT RegistryStore
{
public:
    // strRoot: the folder holding the hives; empty = QuendraPaths::RegistryFolder()
    // looked up at each call (so a changed QUENDRA_HOME is honoured).
    explicit RegistryStore(const QString& strRoot = QString());

    std::optional<QString> ReadString(RegistryHive hive, const QString& strKey, const QString& strName) const;
    // A number stored as text is read by its leading digits; a value that is
    // missing or has no number gives nothing.
    std::optional<int32_t> ReadLong(RegistryHive hive, const QString& strKey, const QString& strName) const;
    bool WriteString(RegistryHive hive, const QString& strKey, const QString& strName, const QString& strValue);
    bool WriteLong(RegistryHive hive, const QString& strKey, const QString& strName, int32_t lValue);
    bool DeleteValue(RegistryHive hive, const QString& strKey, const QString& strName);
    // Removes the key with every key below it; true also when it was missing.
    bool DeleteKey(RegistryHive hive, const QString& strKey);
    bool KeyExists(RegistryHive hive, const QString& strKey) const;
    QStringList SubKeys(RegistryHive hive, const QString& strKey) const;
    QStringList ValueNames(RegistryHive hive, const QString& strKey) const;

private:
    QString m_strRoot;
};

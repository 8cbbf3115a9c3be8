/*
 * Maps registry calls onto folders: a hive folder, one subfolder per key name, and a values file
 * of tab-separated name, type and escaped data lines. Every call resolves the key through
 * KeyFolder, which matches folder names without regard to case; writes also create missing
 * folders. Writes lock the key folder, load all values, change one and rewrite the whole file
 * through QSaveFile. Value names are matched without regard to case too.
 */
#include "common/helpers/RegistryStore.h"

#include "common/helpers/QuendraPaths.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Since ValidKeyName refuses this name in any case, a key folder can never clash with the values
// file.
const QString kValuesFile = QStringLiteral(".values");

struct StoredValue
{
    QString name;
    QChar type; // 's' text, 'n' number
    QString data;
};

// A backslash never reaches this check, because SplitKey has already split on it.
bool ValidKeyName(const QString& strName)
{
    if (strName == QLatin1String(".") || strName == QLatin1String("..") || strName.contains(QLatin1Char('/')) ||
        strName.compare(kValuesFile, Qt::CaseInsensitive) == 0)
        return false;
    for (QChar ch : strName)
        if (ch.unicode() < 32 || ch.unicode() == 127)
            return false;
    return true;
}

// The key's names, or false when one is refused.
bool SplitKey(const QString& strKey, QStringList* plst)
{
    plst->clear();
    // Runs of backslashes and leading or trailing ones add no level. A key of only backslashes
    // gives no names, which means the hive folder itself.
    for (const QString& part : strKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (!ValidKeyName(part))
            return false;
        plst->append(part);
    }
    return true;
}

// The existing entry of strFolder named strName without regard to case.
QString FindEntry(const QString& strFolder, const QString& strName)
{
    // Tries the exact spelling first. Otherwise it scans the subfolders, hidden ones included, and
    // returns the first whose name matches ignoring case, in the order entryList gives.
    const QDir dir(strFolder);
    if (QFileInfo(dir.filePath(strName)).isDir())
        return strName;
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(strName, Qt::CaseInsensitive) == 0)
            return e;
    return QString();
}

// The folder of a key; with bCreate the missing folders are made. Empty when
// the key is refused or (without bCreate) missing.
QString KeyFolder(const QString& strHiveFolder, const QString& strKey, bool bCreate)
{
    QStringList parts;
    if (!SplitKey(strKey, &parts))
        return QString();
    QString folder = strHiveFolder;
    if (bCreate && !QDir().mkpath(folder))
        return QString();
    if (!QFileInfo(folder).isDir())
        return QString();
    // Appends the spelling found on disk, so writing key "Foo" when folder "FOO" exists reuses FOO
    // instead of making a second folder.
    for (const QString& part : parts) {
        QString found = FindEntry(folder, part);
        if (found.isEmpty()) {
            if (!bCreate)
                return QString();
            if (QDir(folder).mkdir(part))
                found = part;
            else
                found = FindEntry(folder, part); // another writer may have made it meanwhile
            if (found.isEmpty())
                return QString();
        }
        folder += QLatin1Char('/') + found;
    }
    return folder;
}

QList<StoredValue> LoadValues(const QString& strFolder)
{
    QList<StoredValue> values;
    QFile f(strFolder + QLatin1Char('/') + kValuesFile);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    // Splits on newlines only. A missing file reads as no values, and any line without exactly
    // three tab-separated fields and a one-byte type is skipped, such as the empty text after the
    // last newline.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3 || fields[1].size() != 1)
            continue;
        values.append({qdGeneralFunctions.UnescapeText(QString::fromUtf8(fields[0])), QChar(fields[1][0]),
                       qdGeneralFunctions.UnescapeText(QString::fromUtf8(fields[2]))});
    }
    return values;
}

bool SaveValues(const QString& strFolder, const QList<StoredValue>& values)
{
    // QSaveFile replaces the values file only on commit, so a failed or short write leaves the old
    // values in place.
    QSaveFile f(strFolder + QLatin1Char('/') + kValuesFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray ba;
    for (const StoredValue& v : values) {
        // EscapeText turns tabs and line ends into {09}, {0A} and {0D}.
        ba += qdGeneralFunctions.EscapeText(v.name).toUtf8() + '\t' + QByteArray(1, char(v.type.unicode())) + '\t' +
            qdGeneralFunctions.EscapeText(v.data).toUtf8() + '\n';
    }
    if (f.write(ba) != ba.size())
        return false;
    return f.commit();
}

// Holds an exclusive lock on a key's folder while its values are read,
// changed and replaced, so writers on other threads or in other processes
// take turns instead of losing each other's changes.
class KeyLock
{
public:
    // Opens the folder itself to get a descriptor for flock. When the open fails, m_fd stays
    // negative and Held is false, and writers then return false instead of writing.
    explicit KeyLock(const QString& strFolder)
        : m_fd(::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
        }
    }
    ~KeyLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Linear search, ignoring case. With duplicate names, the first one wins for reads, writes and
// deletes.
int IndexOf(const QList<StoredValue>& values, const QString& strName)
{
    for (int i = 0; i < values.size(); ++i)
        if (values[i].name.compare(strName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

RegistryStore::RegistryStore(const QString& strRoot) : m_strRoot(strRoot) { }

// Evaluated on every call, so an empty root follows QUENDRA_HOME as it is at that moment.
static QString HiveFolder(const QString& strRoot, RegistryHive hive)
{
    const QString root = strRoot.isEmpty() ? QuendraPaths::RegistryFolder() : strRoot;
    return root + (hive == RegistryHive::Machine ? QStringLiteral("/machine") : QStringLiteral("/user"));
}

std::optional<QString> RegistryStore::ReadString(RegistryHive hive, const QString& strKey, const QString& strName) const
{
    const QString folder = KeyFolder(HiveFolder(m_strRoot, hive), strKey, false);
    if (folder.isEmpty())
        return std::nullopt;
    const QList<StoredValue> values = LoadValues(folder);
    const int i = IndexOf(values, strName);
    if (i < 0)
        return std::nullopt;
    return values[i].data;
}

std::optional<int32_t> RegistryStore::ReadLong(RegistryHive hive, const QString& strKey, const QString& strName) const
{
    const std::optional<QString> str = ReadString(hive, strKey, strName);
    if (!str)
        return std::nullopt;
    // Only a leading sign and ASCII digits are kept. Example: " -42abc" keeps "-42" and gives -42.
    // "abc" keeps nothing and gives nothing, and "5000000000" parses but lies outside 32 bits, so
    // it also gives nothing.
    const QString t = str->trimmed();
    int n = 0;
    if (n < t.size() && (t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+')))
        ++n;
    while (n < t.size() && t[n].isDigit() && t[n].unicode() < 128)
        ++n;
    bool ok = false;
    const qlonglong v = t.left(n).toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

static bool WriteValue(const QString& strRoot, RegistryHive hive, const QString& strKey, const QString& strName,
                       QChar type, const QString& strData)
{
    const QString folder = KeyFolder(HiveFolder(strRoot, hive), strKey, true);
    if (folder.isEmpty())
        return false;
    // The lock is taken after the folder exists and before the load, so one writer's
    // load-change-save cannot interleave with another's.
    const KeyLock lock(folder);
    if (!lock.Held())
        return false;
    QList<StoredValue> values = LoadValues(folder);
    const int i = IndexOf(values, strName);
    // An existing value keeps its place and first spelling; only type and data change, so a number
    // can become text.
    if (i >= 0) {
        values[i].type = type;
        values[i].data = strData;
    } else {
        values.append({strName, type, strData});
    }
    return SaveValues(folder, values);
}

bool RegistryStore::WriteString(RegistryHive hive, const QString& strKey, const QString& strName,
                                const QString& strValue)
{
    return WriteValue(m_strRoot, hive, strKey, strName, QLatin1Char('s'), strValue);
}

bool RegistryStore::WriteLong(RegistryHive hive, const QString& strKey, const QString& strName, int32_t lValue)
{
    return WriteValue(m_strRoot, hive, strKey, strName, QLatin1Char('n'), QString::number(lValue));
}

bool RegistryStore::DeleteValue(RegistryHive hive, const QString& strKey, const QString& strName)
{
    // A missing key has nothing to delete, so this is success, and no folders are created.
    const QString folder = KeyFolder(HiveFolder(m_strRoot, hive), strKey, false);
    if (folder.isEmpty())
        return true;
    const KeyLock lock(folder);
    if (!lock.Held())
        return false;
    QList<StoredValue> values = LoadValues(folder);
    const int i = IndexOf(values, strName);
    if (i < 0)
        return true;
    values.removeAt(i);
    return SaveValues(folder, values);
}

bool RegistryStore::DeleteKey(RegistryHive hive, const QString& strKey)
{
    QStringList parts;
    if (!SplitKey(strKey, &parts) || parts.isEmpty())
        return false; // never the whole hive
    const QString folder = KeyFolder(HiveFolder(m_strRoot, hive), strKey, false);
    if (folder.isEmpty())
        return true;
    // Removes the folder with every sub-key and values file; returns false when any entry could
    // not be removed.
    return QDir(folder).removeRecursively();
}

bool RegistryStore::KeyExists(RegistryHive hive, const QString& strKey) const
{
    return !KeyFolder(HiveFolder(m_strRoot, hive), strKey, false).isEmpty();
}

QStringList RegistryStore::SubKeys(RegistryHive hive, const QString& strKey) const
{
    const QString folder = KeyFolder(HiveFolder(m_strRoot, hive), strKey, false);
    if (folder.isEmpty())
        return {};
    // Names come as spelled on disk, sorted ignoring case. The values file is not a folder, so it
    // never appears here.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

QStringList RegistryStore::ValueNames(RegistryHive hive, const QString& strKey) const
{
    QStringList lst;
    const QString folder = KeyFolder(HiveFolder(m_strRoot, hive), strKey, false);
    if (folder.isEmpty())
        return lst;
    for (const StoredValue& v : LoadValues(folder))
        lst.append(v.name);
    return lst;
}

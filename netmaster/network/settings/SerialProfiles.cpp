/*
 * Finds the folders the shipped serial profiles come from, copies newer ones into a profile
 * folder, lists a folder's profiles with their display names, and reads INI integers. The source
 * list is a function-local static override when one is set. Otherwise it is built on each call
 * from the program folder and the shared data folder.
 */
#include "netmaster/network/settings/SerialProfiles.h"

#include "common/DebugLog.h"
#include "common/helpers/IniFile.h"
#include "common/helpers/QuendraPaths.h"
#include "common/helpers/cqdFileFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {
QStringList& SourceFolderOverride()
{
    static QStringList folders;
    return folders;
}
} // namespace

QStringList SerialProfileSourceFolders()
{
    // A non-empty override wins outright. The shared folder is appended only when its cleaned path
    // differs from the program folder, so one folder is not scanned twice.
    if (!SourceFolderOverride().isEmpty())
        return SourceFolderOverride();
    QStringList folders{QuendraPaths::ProgramFolder()};
    const QString shared = QuendraPaths::SharedDataFolder();
    if (QDir::cleanPath(shared) != QDir::cleanPath(folders.front()))
        folders << shared;
    return folders;
}

void SetSerialProfileSourceFolders(const QStringList& folders)
{
    SourceFolderOverride() = folders;
}

void CopyShippedSerialProfiles(const QString& Folder)
{
    if (Folder.isEmpty())
        return;
    // Holds lower-cased file names, so a name already seen in an earlier source folder is skipped
    // even when its letter case differs; this gives the first folder precedence.
    QSet<QString> taken;
    for (const QString& source : SerialProfileSourceFolders()) {
        const QFileInfoList files = QDir(source).entryInfoList({QStringLiteral("*.ns3")}, QDir::Files, QDir::Name);
        for (const QFileInfo& shipped : files) {
            const QString key = shipped.fileName().toLower();
            if (taken.contains(key))
                continue;
            taken.insert(key);
            const QFileInfo copy(Folder + QLatin1Char('/') + shipped.fileName());
            // Equal modification times also skip the copy; only a shipped file strictly newer than
            // an existing copy replaces it.
            if (copy.exists() && shipped.lastModified() <= copy.lastModified())
                continue;
            if (!qdFileFunctions.CopyFileToFolder(shipped.absoluteFilePath(), Folder,
                                                  QStringLiteral("Copying Serial Profiles"), 256))
                WriteDebug(QStringLiteral("Copying Serial Profiles: could not copy ") + shipped.absoluteFilePath() +
                           QStringLiteral(" to ") + Folder);
        }
    }
}

std::vector<SerialProfileEntry> ListSerialProfiles(const QString& Folder)
{
    std::vector<SerialProfileEntry> list;
    if (Folder.isEmpty())
        return list;
    const QFileInfoList files = QDir(Folder).entryInfoList({QStringLiteral("*.ns3")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        list.push_back({file.fileName(),
                        IniFile::ReadString(file.absoluteFilePath(), QStringLiteral("General"),
                                            QStringLiteral("ProfileName"), QStringLiteral("No Name Found"))});
    return list;
}

int32_t ReadIniInteger(const QString& File, const QString& Section, const QString& Key, int32_t Default)
{
    // A value that cannot be missing by accident: NUL never occurs in a file value.
    const QString missing(QChar(0));
    // ReadString returns the marker only when the key is absent. This tells a missing key apart
    // from an empty value, which parses to 0.
    const QString text = IniFile::ReadString(File, Section, Key, missing);
    if (text == missing)
        return Default;
    int pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+')))
        negative = text[pos++] == QLatin1Char('-');
    int64_t value = 0;
    for (; pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128; ++pos) {
        value = value * 10 + (text[pos].unicode() - '0');
        // Checked after each digit, so a long digit string stops as soon as it passes INT32_MAX +
        // 1, well inside int64_t. That bound still lets "-2147483648" through.
        if (value > int64_t(INT32_MAX) + 1) {
            WriteDebug(QStringLiteral("%1 [%2] %3: \"%4\" is out of range, using %5")
                           .arg(File, Section, Key, text)
                           .arg(Default));
            return Default;
        }
    }
    if (negative)
        value = -value;
    // Only positive overflow remains here: "2147483648" without a minus sign gives the default.
    if (value > INT32_MAX) {
        WriteDebug(
            QStringLiteral("%1 [%2] %3: \"%4\" is out of range, using %5").arg(File, Section, Key, text).arg(Default));
        return Default;
    }
    return static_cast<int32_t>(value);
}

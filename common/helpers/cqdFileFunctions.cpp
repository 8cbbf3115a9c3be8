/*
 * Wraps file-system queries, path splitting, file copying, text reading and version lookup for
 * '/'-separated paths. The path helpers work only on the text: GetFileName takes what follows the
 * last '/', and GetExtension, GetFileTitle and RemoveExtension look for the last '.' inside that
 * name, so dots in folder names are ignored. Queries give -1, false or an empty text for an empty
 * or missing path. Copies go through QSaveFile, so the destination is replaced only when the whole
 * copy succeeds.
 */
#include "common/helpers/cqdFileFunctions.h"

#include "common/helpers/FreeSpaceProbe.h"
#include "common/helpers/QuendraPaths.h"
#include "common/helpers/StripFinalSlash.h"
#include "common/helpers/TextCodec.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <sys/stat.h>

#ifndef QUENDRA_VERSION_MAJOR
// Fallbacks when the build defines no version, making GetFileVersion report 0.0.0 for existing
// files without a versioned name.
#define QUENDRA_VERSION_MAJOR 0
#define QUENDRA_VERSION_MINOR 0
#define QUENDRA_VERSION_PATCH 0
#endif

cqdFileFunctions qdFileFunctions;

namespace {
constexpr int64_t kUnixEpochFileTime = 116444736000000000LL;

int64_t FileTimeOf(const struct timespec& ts)
{
    // Seconds scale by 10^7 ticks and nanoseconds divide by 100; adding the 1970 offset turns a
    // Unix time into a file time.
    return static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 + kUnixEpochFileTime;
}
} // namespace

bool cqdFileFunctions::FileExists(const QString& strPath) const
{
    return !strPath.isEmpty() && QFileInfo(strPath).isFile();
}

bool cqdFileFunctions::FolderExists(const QString& strPath) const
{
    return !strPath.isEmpty() && QFileInfo(strPath).isDir();
}

bool cqdFileFunctions::CreateFolder(const QString& strPath, int32_t) const
{
    if (strPath.isEmpty())
        return false;
    // The isDir test makes the result true only when a folder stands at the path afterwards.
    return QDir().mkpath(strPath) && QFileInfo(strPath).isDir();
}

double cqdFileFunctions::FileLength(const QString& strPath) const
{
    const QFileInfo fi(strPath);
    if (strPath.isEmpty() || !fi.isFile())
        return -1.0;
    return static_cast<double>(fi.size());
}

int64_t cqdFileFunctions::FreeSpace(const QString& strFolder, int32_t) const
{
    // The option argument is ignored.
    return FreeSpaceOf(strFolder, SystemFreeSpaceProbe());
}

QString cqdFileFunctions::GetExtension(const QString& strPath) const
{
    const QString name = GetFileName(strPath);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString cqdFileFunctions::GetFileName(const QString& strPath) const
{
    const int slash = strPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? strPath : strPath.mid(slash + 1);
}

QString cqdFileFunctions::GetFolder(const QString& strPath, int32_t) const
{
    const int slash = strPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // When the only '/' is the first character the folder is the root: /x gives /, while a name
    // without '/' gives an empty text.
    if (slash == 0)
        return QStringLiteral("/");
    return strPath.left(slash);
}

QString cqdFileFunctions::GetFileTitle(const QString& strPath) const
{
    const QString name = GetFileName(strPath);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString cqdFileFunctions::RemoveExtension(const QString& strPath) const
{
    const QString ext = GetExtension(strPath);
    // A null extension means the name has no dot; a name ending in a dot still loses that dot:
    // a/b.txt gives a/b, and a/b. gives a/b.
    if (ext.isNull() && !GetFileName(strPath).endsWith(QLatin1Char('.')))
        return strPath;
    return strPath.left(strPath.size() - ext.size() - 1);
}

QString cqdFileFunctions::GetParentFolder(const QString& strFolder) const
{
    return GetFolder(StripFinalSlash(strFolder));
}

QString cqdFileFunctions::GetSpecialFolder(int32_t lIdentifier) const
{
    switch (lIdentifier) {
    case sfDocuments: return QuendraPaths::DocumentsFolder();
    case sfCommonAppData: return QuendraPaths::CommonAppData();
    case sfWindows: return QuendraPaths::Root();
    case sfProgramFiles: return QuendraPaths::ProgramFilesFolder();
    default: return QString();
    }
}

bool cqdFileFunctions::GetFileTimes(const QString& strPath, FileTimes& ftTimes) const
{
    struct stat st;
    if (strPath.isEmpty() || ::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return false;
    ftTimes.Created = FileTimeOf(st.st_ctim);
    ftTimes.Modified = FileTimeOf(st.st_mtim);
    ftTimes.Accessed = FileTimeOf(st.st_atim);
    return true;
}

bool cqdFileFunctions::CopyFileToFolder(const QString& strFile, const QString& strFolder, const QString&, int32_t) const
{
    return CopyFileWithProgress(strFile, strFolder + QLatin1Char('/') + GetFileName(strFile)) == 0;
}

int32_t cqdFileFunctions::CopyFileWithProgress(const QString& strSource, const QString& strDestination, const QString&,
                                               int32_t, int32_t, int32_t) const
{
    QFile in(strSource);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    // Checked after the source opens, so its canonical path is non-empty; a missing destination
    // has an empty canonical path and never matches. This refuses copying a file onto itself.
    if (QFileInfo(strSource).canonicalFilePath() == QFileInfo(strDestination).canonicalFilePath())
        return -1;
    QSaveFile out(strDestination);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return -1;
    }
    // Returning before commit discards QSaveFile's temporary file, so a failed copy leaves any
    // existing destination untouched.
    return out.commit() ? 0 : -1;
}

QString cqdFileFunctions::ReadFileText(const QString& strPath) const
{
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return TextCodec::DecodeFileText(f.readAll());
}

FileVersion cqdFileFunctions::GetFileVersion(const QString& strPath) const
{
    FileVersion v;
    if (!QFileInfo(strPath).exists())
        return v;
    static const QRegularExpression re(QStringLiteral("\\.so\\.(\\d+)\\.(\\d+)\\.(\\d+)$"));
    const QRegularExpressionMatch m = re.match(GetFileName(strPath));
    if (m.hasMatch()) {
        // Each number is cut to 16 bits; Build stays 0.
        v.Major = static_cast<uint16_t>(m.captured(1).toUInt());
        v.Minor = static_cast<uint16_t>(m.captured(2).toUInt());
        v.Revision = static_cast<uint16_t>(m.captured(3).toUInt());
        return v;
    }
    v.Major = QUENDRA_VERSION_MAJOR;
    v.Minor = QUENDRA_VERSION_MINOR;
    v.Revision = QUENDRA_VERSION_PATCH;
    return v;
}

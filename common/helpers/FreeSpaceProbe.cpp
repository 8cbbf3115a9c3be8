/*
 * Answers the two free-space questions from the running system and combines them. FreeSpaceOf
 * takes the mount table's figure and calls statvfs only when that figure is missing or unusable.
 */
#include "common/helpers/FreeSpaceProbe.h"

#include <QFile>
#include <QStorageInfo>
#include <limits>
#include <sys/statvfs.h>

MountSpace SystemFreeSpaceProbe::AskMountTable(const QString& strFolder) const
{
    const QStorageInfo si(strFolder);
    MountSpace space;
    space.Valid = si.isValid();
    space.Ready = si.isReady();
    space.BytesAvailable = si.bytesAvailable();
    return space;
}

FileSystemSpace SystemFreeSpaceProbe::AskFileSystem(const QString& strFolder) const
{
    FileSystemSpace space;
    struct statvfs fs;
    if (strFolder.isEmpty() || ::statvfs(QFile::encodeName(strFolder).constData(), &fs) != 0)
        return space;
    space.Answered = true;
    space.BlocksAvailable = fs.f_bavail;
    space.FragmentSize = fs.f_frsize;
    return space;
}

int64_t FreeSpaceOf(const QString& strFolder, const IFreeSpaceProbe& probe)
{
    const MountSpace mount = probe.AskMountTable(strFolder);
    // A non-negative figure from a valid, ready mount is returned without asking the file system.
    if (mount.Valid && mount.Ready && mount.BytesAvailable >= 0)
        return mount.BytesAvailable;
    const FileSystemSpace fs = probe.AskFileSystem(strFolder);
    if (!fs.Answered)
        return -1;
    constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // Caps the product at the largest int64_t instead of letting it overflow; for example, 2^62
    // blocks of 4 bytes would exceed it. A fragment size of 0 gives 0 bytes.
    if (fs.FragmentSize != 0 && fs.BlocksAvailable > kLargest / fs.FragmentSize)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(fs.BlocksAvailable * fs.FragmentSize);
}

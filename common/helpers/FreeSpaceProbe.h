// The free bytes of a folder's file system, asked two ways: the mount table
// first (QStorageInfo), then, when it knows no ready mount for the path (a
// chroot or a container), the file system itself (statvfs).
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>
#include <cstdint>

// What the mount table says of the mount that holds the path.
struct MountSpace
{
    bool Valid = false;          // a mount holds the path
    bool Ready = false;          // it is mounted and answers
    int64_t BytesAvailable = -1; // bytes an unprivileged writer may use; -1 when it cannot tell
};

// What the file system says of itself.
struct FileSystemSpace
{
    bool Answered = false;        // the call succeeded
    uint64_t BlocksAvailable = 0; // blocks an unprivileged writer may use
    uint64_t FragmentSize = 0;    // bytes per block
};

// The two questions, replaceable so the choice between them can be driven
// without a mount namespace.
class IFreeSpaceProbe
{
public:
    virtual ~IFreeSpaceProbe() = default;
    virtual MountSpace AskMountTable(const QString& strFolder) const = 0;
    virtual FileSystemSpace AskFileSystem(const QString& strFolder) const = 0;
};

// The running system's answers: QStorageInfo and statvfs.
class QDHELPERS_EXPORT SystemFreeSpaceProbe : public IFreeSpaceProbe
{
public:
    MountSpace AskMountTable(const QString& strFolder) const override;
    FileSystemSpace AskFileSystem(const QString& strFolder) const override;
};

// The mount's figure when the mount table knows a ready mount with a figure;
// otherwise the file system's blocks times block size (at most the largest
// int64_t); -1 when neither answers. The file system is asked only when the
// mount table gives no figure.
QDHELPERS_EXPORT int64_t FreeSpaceOf(const QString& strFolder, const IFreeSpaceProbe& probe);

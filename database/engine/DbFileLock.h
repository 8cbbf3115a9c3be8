// The advisory lock by which programs using a managed database file say so.
// A program that works with a database holds a shared lock for as long as it
// has the file open; compacting, renaming and deleting take the exclusive lock
// and are refused while anyone else holds either kind. The lock is flock(2) on
// the database file itself (independent of the engine's own byte-range locks),
// so it needs no extra file and goes with the file's inode: after the file at
// the path was replaced, a new holder locks the new file.
#pragma once

#include "database/engine/qdDb1Export.h"

#include <QString>

class QDDB1_EXPORT DbFileLock
{
public:
    enum class Mode
    {
        Shared,
        Exclusive
    };

    DbFileLock() = default;
    ~DbFileLock();
    DbFileLock(DbFileLock&& other) noexcept;
    DbFileLock& operator=(DbFileLock&& other) noexcept;
    DbFileLock(const DbFileLock&) = delete;
    DbFileLock& operator=(const DbFileLock&) = delete;

    // Locks the file at strPath, waiting up to lWaitMs milliseconds (0: one
    // try) while another holder is in the way. False when the file is missing
    // or unreadable, or the lock stayed taken; *pbBusy (when given) then tells
    // whether another holder was the reason. Any lock held before is released.
    bool Acquire(const QString& strPath, Mode mode, int lWaitMs = 0, bool* pbBusy = nullptr);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

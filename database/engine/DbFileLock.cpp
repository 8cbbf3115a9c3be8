#include "database/engine/DbFileLock.h"

#include "database/engine/DbOpenFiles.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

DbFileLock::~DbFileLock()
{
    Release();
}

DbFileLock::DbFileLock(DbFileLock&& other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

DbFileLock& DbFileLock::operator=(DbFileLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void DbFileLock::Release()
{
    if (m_fd >= 0) {
        DbOpenFiles::EndUse(m_fd); // the flock goes; the descriptor closes once no other use needs it open
        m_fd = -1;
    }
}

bool DbFileLock::Acquire(const QString& strPath, Mode mode, int lWaitMs, bool* pbBusy)
{
    Release();
    if (pbBusy)
        *pbBusy = false;
    const QByteArray baPath = QFile::encodeName(strPath);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lWaitMs > 0 ? lWaitMs : 0);
    const int lOperation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;

    for (;;) {
        int fd = DbOpenFiles::Open(baPath.constData());
        if (fd < 0)
            return false;
        bool bBusy = false;
        if (::flock(fd, lOperation) == 0) {
            // The file may have been replaced between open and flock (a
            // compaction swaps a new file in): the lock counts only when the
            // path still names the locked file.
            struct stat stPath
            {
            }, stFd{};
            if (::stat(baPath.constData(), &stPath) == 0 && ::fstat(fd, &stFd) == 0 && stPath.st_ino == stFd.st_ino &&
                stPath.st_dev == stFd.st_dev) {
                DbOpenFiles::BeginUse(fd);
                m_fd = fd;
                return true;
            }
        } else if (errno == EWOULDBLOCK) {
            bBusy = true;
        } else {
            DbOpenFiles::Close(fd);
            return false;
        }
        DbOpenFiles::Close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            if (pbBusy)
                *pbBusy = bBusy;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

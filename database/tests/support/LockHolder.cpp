/*
 * Spawns flock(1) to hold a shared lock on the file while it sleeps, then polls with DbFileLock
 * until an exclusive try is refused as busy. The destructor kills the child's process group and
 * reaps it.
 */
#include "database/tests/support/LockHolder.h"

#include "database/engine/DbFileLock.h"

#include <QFile>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

LockHolder::LockHolder(const QString& strPath)
{
    const QByteArray baPath = QFile::encodeName(strPath);
    char szFlock[] = "flock", szShared[] = "-s", szSleep[] = "sleep", szSeconds[] = "60";
    char* argv[] = {szFlock, szShared, const_cast<char*>(baPath.constData()), szSleep, szSeconds, nullptr};
    // In a process group of its own, so flock and its sleep end together.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    // On a failed spawn m_pid is -1, so the destructor kills nothing and Holding stays false.
    const int rc = posix_spawnp(&m_pid, "flock", nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        m_pid = -1;
        return;
    }
    // Held once an exclusive try of our own is refused as busy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        DbFileLock probe;
        bool bBusy = false;
        // A successful probe means the child has not locked yet, so the probe releases at once to
        // let it. After 10 s without busy, Holding stays false.
        if (!probe.Acquire(strPath, DbFileLock::Mode::Exclusive, 0, &bBusy) && bBusy) {
            m_bHolding = true;
            return;
        }
        probe.Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

LockHolder::~LockHolder()
{
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

// Another program holding a database's use lock: a child process (flock(1))
// holding a shared flock on the file until the holder is destroyed.
#pragma once

#include <QString>
#include <sys/types.h>

class LockHolder
{
public:
    // Starts the holder and waits (at most a few seconds) until it holds the lock.
    explicit LockHolder(const QString& strPath);
    ~LockHolder();
    bool Holding() const { return m_bHolding; }

private:
    pid_t m_pid = -1;
    bool m_bHolding = false;
};

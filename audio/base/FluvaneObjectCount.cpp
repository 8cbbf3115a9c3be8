/*
 * Counts, in process-wide atomics, the library objects alive and the locks hosts hold; tokens
 * change the object count, and hosts change the lock count themselves.
 */
#include "audio/base/FluvaneObjectCount.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_objects{0};
std::atomic<int32_t> g_locks{0};
} // namespace

int32_t FluvaneObjectCount::Objects()
{
    return g_objects.load();
}
int32_t FluvaneObjectCount::Locks()
{
    return g_locks.load();
}
void FluvaneObjectCount::AddLock()
{
    ++g_locks;
}
void FluvaneObjectCount::ReleaseLock()
{
    int32_t n = g_locks.load();
    // The count never drops below 0; the compare-exchange retries when another thread changed it
    // meanwhile.
    while (n > 0 && !g_locks.compare_exchange_weak(n, n - 1)) { }
}

FluvaneObjectToken::FluvaneObjectToken()
{
    ++g_objects;
}
// A copy is one more object; assignment leaves the count alone.
FluvaneObjectToken::FluvaneObjectToken(const FluvaneObjectToken&)
{
    ++g_objects;
}
FluvaneObjectToken::~FluvaneObjectToken()
{
    --g_objects;
}

#include "audio/digigram/DigigramWindows.h"

#include "audio/engines/cFluvMailbox.h"

#include <map>
#include <mutex>

namespace {
// A backend may post from a thread of its own, so the table is locked.
std::mutex g_mutex;
std::map<uintptr_t, cFluvMailbox*> g_windows;
uintptr_t g_uNext = 0;
} // namespace

uintptr_t RegisterDigigramWindow(cFluvMailbox* pMailbox)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    const uintptr_t handle = ++g_uNext;
    g_windows[handle] = pMailbox;
    return handle;
}

void UnregisterDigigramWindow(uintptr_t uWindow)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_windows.erase(uWindow);
}

void PostDigigramNotice(uintptr_t uWindow, int32_t lMessage)
{
    // Posted while the lock is held, so the mailbox cannot be withdrawn and
    // deleted in between; posting only queues an event.
    const std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_windows.find(uWindow);
    if (it != g_windows.end())
        it->second->Post(lMessage, 0, 0);
}

#include "netmaster/contracts/EventBatch.h"

#include <utility>

namespace {

int g_Depth = 0;
uint64_t g_Serial = 0;

} // namespace

// Held in a function so the list exists before any scope opens.
static std::vector<std::pair<const void*, std::function<void()>>>& PendingList()
{
    static std::vector<std::pair<const void*, std::function<void()>>> list;
    return list;
}

EventBatch::Scope::Scope()
{
    if (g_Depth++ == 0)
        ++g_Serial;
}

EventBatch::Scope::~Scope()
{
    if (g_Depth == 1)
        RunPending();
    --g_Depth;
}

bool EventBatch::Active()
{
    return g_Depth > 0;
}

uint64_t EventBatch::Serial()
{
    return g_Serial;
}

void EventBatch::Defer(const void* key, std::function<void()> fnFlush)
{
    if (g_Depth == 0) {
        fnFlush();
        return;
    }
    for (const auto& entry : PendingList())
        if (entry.first == key)
            return;
    PendingList().emplace_back(key, std::move(fnFlush));
}

void EventBatch::Cancel(const void* key)
{
    for (auto& entry : PendingList())
        if (entry.first == key)
            entry.second = [] {};
}

void EventBatch::RunPending()
{
    // A flush may defer again (it writes through code that batches); those
    // run in the same pass.
    auto& list = PendingList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto fn = std::move(list[i].second);
        // Done: the key may be deferred again (as a new entry) from here on.
        list[i].first = nullptr;
        fn();
    }
    list.clear();
}

#include "netmaster/contracts/EventBatch.h"

#include <utility>

namespace {

int g_Depth = 0;
uint64_t g_Serial = 0;

} // namespace

using PendingEntries = std::vector<std::pair<const void*, std::function<void()>>>;

// Held in functions so the lists exist before any scope opens.
static PendingEntries& PendingList()
{
    static PendingEntries list;
    return list;
}

static PendingEntries& AheadList()
{
    static PendingEntries list;
    return list;
}

// Adds the callback unless its key waits already (one that has run may wait
// again: what it flushed may have brought more).
static void AddPending(PendingEntries& list, const void* key, std::function<void()> fnFlush)
{
    for (const auto& entry : list)
        if (entry.first == key)
            return;
    list.emplace_back(key, std::move(fnFlush));
}

// Takes the callback of entry index out to run; its key may wait again.
static std::function<void()> TakePending(PendingEntries& list, std::size_t index)
{
    list[index].first = nullptr;
    return std::move(list[index].second);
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
    AddPending(PendingList(), key, std::move(fnFlush));
}

void EventBatch::DeferAhead(const void* key, std::function<void()> fnFlush)
{
    if (g_Depth == 0) {
        fnFlush();
        return;
    }
    AddPending(AheadList(), key, std::move(fnFlush));
}

void EventBatch::RunAhead()
{
    if (g_Depth == 0)
        return;
    // The entries stay (emptied) until the pass at the end of the event, which
    // may be running already.
    PendingEntries& ahead = AheadList();
    for (std::size_t i = 0; i < ahead.size(); ++i) {
        if (ahead[i].first == nullptr)
            continue;
        if (auto fn = TakePending(ahead, i))
            fn();
    }
}

void EventBatch::Cancel(const void* key)
{
    for (PendingEntries* list : {&PendingList(), &AheadList()})
        for (auto& entry : *list)
            if (entry.first == key)
                entry.second = [] {};
}

void EventBatch::RunPending()
{
    // A flush may defer again (it writes through code that batches); those
    // run in the same pass. Those deferred ahead run before any other that
    // waits, also when one of the others defers them.
    PendingEntries& list = PendingList();
    PendingEntries& ahead = AheadList();
    std::size_t next = 0;
    std::size_t nextAhead = 0;
    for (;;) {
        if (nextAhead < ahead.size()) {
            if (auto fn = TakePending(ahead, nextAhead++))
                fn();
        } else if (next < list.size()) {
            if (auto fn = TakePending(list, next++))
                fn();
        } else {
            break;
        }
    }
    list.clear();
    ahead.clear();
}

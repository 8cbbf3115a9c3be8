#pragma once
// Groups the work of one event (one read from a peer, one timer tick) so that
// what it writes to files can leave in one system call when the event ends,
// before control returns to the event loop. A crash then loses at most the
// lines of the event being handled.
//
// Single thread (the user-interface thread). Scopes nest; the callbacks run
// when the outermost scope closes, in the order they were first deferred.
// Outside any scope Defer runs its callback at once.

#include <cstdint>
#include <functional>
#include <vector>

class EventBatch
{
public:
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // True inside a scope.
    static bool Active();
    // Runs fnFlush when the outermost scope closes (at once outside a scope).
    // A key whose callback is still waiting is not deferred twice; once its
    // callback has run, a later callback of the same pass may defer it again
    // and it runs again in that pass (its writes are never left waiting for
    // the next event).
    static void Defer(const void* key, std::function<void()> fnFlush);
    // As Defer, but runs before every callback deferred with Defer (sends go
    // out before the event's logging is put together).
    static void DeferAhead(const void* key, std::function<void()> fnFlush);
    // Runs now what was deferred ahead so far in this event (the sends made
    // so far leave before the work that follows them).
    static void RunAhead();
    // Drops what key deferred (its owner is going away and flushed itself).
    static void Cancel(const void* key);
    // Counts events: changes each time an outermost scope opens. Work that
    // should be done once per event (such as reading the clock) keys on it.
    static uint64_t Serial();

private:
    static void RunPending();
};

// The work of one event: what its handlers defer runs once, in order, when
// the outermost scope closes, and a writer deferred again by a later callback
// of the same pass is not left waiting for the next event.
#include "netmaster/contracts/EventBatch.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(EventBatch, DeferredWorkRunsOnceInOrderWhenTheOutermostScopeCloses)
{
    QStringList ran;
    // Only the addresses of these constants matter: each address is a separate key for deferred
    // work.
    const int first = 0;
    const int second = 0;
    // With no scope open, Defer runs the callback at once instead of queueing it.
    EventBatch::Defer(&first, [&] { ran << QStringLiteral("outside"); });
    EXPECT_EQ(ran, QStringList{QStringLiteral("outside")}) << "outside a scope at once";
    ran.clear();
    {
        EventBatch::Scope event;
        EventBatch::Defer(&first, [&] { ran << QStringLiteral("first"); });
        {
            // A nested scope only adds to the outer event's queue; closing it runs nothing.
            EventBatch::Scope inner;
            EventBatch::Defer(&second, [&] { ran << QStringLiteral("second"); });
            // The key is still waiting from the outer scope, so this second callback is dropped
            // and the first keeps its place, as the final expectation shows.
            EventBatch::Defer(&first, [&] { ran << QStringLiteral("first again"); });
        }
        EXPECT_TRUE(ran.isEmpty()) << "an inner scope runs nothing";
    }
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST(EventBatch, AKeyDeferredAgainAfterItRanRunsAgainInTheSamePass)
{
    // A log writer flushed first; a later flush writes to it again.
    QStringList ran;
    const int file = 0;
    const int messenger = 0;
    const int cancelled = 0;
    {
        EventBatch::Scope event;
        EventBatch::Defer(&file, [&] { ran << QStringLiteral("file"); });
        EventBatch::Defer(&messenger, [&] {
            ran << QStringLiteral("messenger");
            // By now "file" has already run, so this deferral is accepted and runs later in the
            // same pass, after "messenger".
            EventBatch::Defer(&file, [&] { ran << QStringLiteral("file again"); });
        });
        EventBatch::Defer(&cancelled, [&] { ran << QStringLiteral("cancelled"); });
        // Cancel removes the waiting work for this key, so "cancelled" never appears.
        EventBatch::Cancel(&cancelled);
    }
    EXPECT_EQ(ran, (QStringList{QStringLiteral("file"), QStringLiteral("messenger"), QStringLiteral("file again")}));

    ran.clear();
    {
        // An empty scope that closes with nothing run shows that no work was carried over from the
        // previous pass.
        EventBatch::Scope next;
    }
    EXPECT_TRUE(ran.isEmpty()) << "nothing left over for the next event";
}

TEST(EventBatch, SendsDeferredAheadRunBeforeTheLoggingWhenEverTheyWereDeferred)
{
    QStringList ran;
    const int log = 0;
    const int sends = 0;
    const int file = 0;
    {
        EventBatch::Scope event;
        EventBatch::Defer(&log, [&] {
            ran << QStringLiteral("log");
            // A flush that sends again: those sends go before what still waits.
            EventBatch::DeferAhead(&sends, [&] { ran << QStringLiteral("late sends"); });
        });
        // Though deferred after "log", ahead work runs first when the scope closes.
        EventBatch::DeferAhead(&sends, [&] { ran << QStringLiteral("sends"); });
        EventBatch::Defer(&file, [&] { ran << QStringLiteral("file"); });
    }
    EXPECT_EQ(ran,
              (QStringList{QStringLiteral("sends"), QStringLiteral("log"), QStringLiteral("late sends"),
                           QStringLiteral("file")}));
    ran.clear();
    EventBatch::DeferAhead(&sends, [&] { ran << QStringLiteral("outside"); });
    EXPECT_EQ(ran, QStringList{QStringLiteral("outside")}) << "outside a scope at once";
}

TEST(EventBatch, RunAheadSendsNowAndTheSameKeyMayDeferAgainLaterInTheEvent)
{
    QStringList ran;
    const int sends = 0;
    const int log = 0;
    {
        EventBatch::Scope event;
        EventBatch::Defer(&log, [&] { ran << QStringLiteral("log"); });
        EventBatch::DeferAhead(&sends, [&] { ran << QStringLiteral("first sends"); });
        // RunAhead runs only the ahead work, and does it now inside the scope; "log" stays queued.
        EventBatch::RunAhead();
        EXPECT_EQ(ran, QStringList{QStringLiteral("first sends")});
        // The sends key has already run, so it may be deferred again, and it still goes ahead of
        // "log".
        EventBatch::DeferAhead(&sends, [&] { ran << QStringLiteral("later sends"); });
    }
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first sends"), QStringLiteral("later sends"), QStringLiteral("log")}));
    ran.clear();
    // Outside a scope nothing can be waiting, because Defer and DeferAhead ran their callbacks
    // immediately.
    EventBatch::RunAhead();
    EXPECT_TRUE(ran.isEmpty()) << "outside a scope nothing waits";
}

} // namespace

/*
 * Retries one outgoing link after failures, using a single-shot timer and backoff pauses. Start
 * arms it, and Failed schedules an Attempt unless the link is no longer wanted, is already active,
 * or a retry is already pending. Attempt calls the Connect hook and sends a start that fails at
 * once back into Failed. Connected resets the backoff. Each hook is optional: without StillWanted
 * the link stays wanted, and without Connect every attempt counts as a failed start.
 */
#include "LinkRetry.h"

#include "DebugLog.h"

LinkRetry::LinkRetry(QString linkName, Hooks hooks, QObject *parent)
    : QObject(parent)
    , mLinkName(std::move(linkName))
    , mHooks(std::move(hooks))
{
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &LinkRetry::Attempt);
}

void LinkRetry::Start()
{
    mTimer.stop();
    mBackoff.Reset();
    mWanted = true;
}

void LinkRetry::Stop()
{
    mTimer.stop();
    mBackoff.Reset();
    mWanted = false;
}

void LinkRetry::Failed(const QString &reason)
{
    // A pending timer means a retry is already planned. An error followed by a close therefore
    // schedules one attempt and moves the backoff on once.
    if (!mWanted || mTimer.isActive())
        return;
    // A close that arrives after a new opening started needs no retry.
    if (mHooks.Active && mHooks.Active())
        return;
    if (StopWhenNoLongerWanted())
        return;
    const int32_t pause = mBackoff.NextPauseMs();
    WriteDebug(mLinkName + QStringLiteral(": ") + reason
               + QStringLiteral("; attempt %1 in %2 s").arg(mBackoff.Attempts()).arg(pause / 1000.0));
    mTimer.start(pause);
}

bool LinkRetry::StopWhenNoLongerWanted()
{
    if (!mHooks.StillWanted || mHooks.StillWanted())
        return false;
    WriteDebug(mLinkName + QStringLiteral(": not wanted any more, no further attempt"));
    Stop();
    return true;
}

void LinkRetry::Connected()
{
    if (mBackoff.Attempts() > 0)
        WriteDebug(mLinkName + QStringLiteral(": connected again"));
    mBackoff.Reset();
    mTimer.stop();
}

void LinkRetry::Attempt()
{
    if (!mWanted)
        return;
    if (StopWhenNoLongerWanted())
        return;
    // An attempt is skipped when the link is already active.
    if (mHooks.Active && mHooks.Active())
        return;
    WriteDebug(mLinkName + QStringLiteral(": attempt %1").arg(mBackoff.Attempts()));
    if (!mHooks.Connect || !mHooks.Connect())
        Failed(QStringLiteral("the attempt could not start"));
}

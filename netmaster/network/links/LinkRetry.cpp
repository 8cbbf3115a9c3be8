/*
 * Drives one single-shot timer that schedules reconnect attempts for one link. Failed arms the
 * timer with the backoff's next pause. When the timer fires, Attempt calls the Connect hook, and a
 * Connect that cannot start feeds back into Failed. Start, Stop and Connected all stop the timer
 * and reset the backoff, so the next series begins at the first pause.
 */
#include "netmaster/network/links/LinkRetry.h"

#include "common/DebugLog.h"

LinkRetry::LinkRetry(QString linkName, Hooks hooks, QObject* parent)
    : QObject(parent), m_LinkName(std::move(linkName)), m_Hooks(std::move(hooks))
{
    // Single-shot, so each Failed arms exactly one attempt; while the timer runs, a further Failed
    // returns early.
    m_Timer.setSingleShot(true);
    connect(&m_Timer, &QTimer::timeout, this, &LinkRetry::Attempt);
}

void LinkRetry::Start()
{
    m_Timer.stop();
    m_Backoff.Reset();
    m_Wanted = true;
}

void LinkRetry::Stop()
{
    m_Timer.stop();
    m_Backoff.Reset();
    m_Wanted = false;
}

void LinkRetry::Failed(const QString& reason)
{
    if (!m_Wanted || m_Timer.isActive())
        return;
    // A close that arrives after a new opening started needs no retry.
    if (m_Hooks.Active && m_Hooks.Active())
        return;
    if (StopWhenNoLongerWanted())
        return;
    // Example: the first failure gives 1000 ms with Attempts 1, logged as "attempt 1 in 1 s"; the
    // third gives 4000 ms.
    const int32_t pause = m_Backoff.NextPauseMs();
    WriteDebug(m_LinkName + QStringLiteral(": ") + reason +
               QStringLiteral("; attempt %1 in %2 s").arg(m_Backoff.Attempts()).arg(pause / 1000.0));
    m_Timer.start(pause);
}

bool LinkRetry::StopWhenNoLongerWanted()
{
    if (!m_Hooks.StillWanted || m_Hooks.StillWanted())
        return false;
    WriteDebug(m_LinkName + QStringLiteral(": not wanted any more, no further attempt"));
    Stop();
    return true;
}

void LinkRetry::Connected()
{
    if (m_Backoff.Attempts() > 0)
        WriteDebug(m_LinkName + QStringLiteral(": connected again"));
    m_Backoff.Reset();
    m_Timer.stop();
}

void LinkRetry::Attempt()
{
    if (!m_Wanted)
        return;
    if (StopWhenNoLongerWanted())
        return;
    if (m_Hooks.Active && m_Hooks.Active())
        return;
    WriteDebug(m_LinkName + QStringLiteral(": attempt %1").arg(m_Backoff.Attempts()));
    if (!m_Hooks.Connect || !m_Hooks.Connect())
        Failed(QStringLiteral("the attempt could not start"));
}

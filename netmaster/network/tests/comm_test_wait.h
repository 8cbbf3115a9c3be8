#pragma once
// Waiting for socket events in the tests of the comm control and the control
// server: runs the event loop until a condition holds or a bounded time passes.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

// Runs the event loop until done() is true or timeoutMs passed; returns done().
template <typename Condition> bool WaitFor(Condition done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for ms milliseconds (to show that something does NOT
// happen within that time).
inline void Settle(int ms = 200)
{
    WaitFor([] { return false; }, ms);
}

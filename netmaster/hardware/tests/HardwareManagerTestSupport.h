#pragma once
// Shared pieces of the hardware manager tests: a recording callback, waiting
// on the event loop, a hand-driven clock and a pseudo-terminal that stands in
// for the RS232 line controller.

#include "netmaster/hardware/HardwareManager.h"
#include "netmaster/hardware/tests/HardwareTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// Records ProcessHardware calls as "card-line".
class ProcessRecorder : public IHardware3Callback
{
public:
    void ProcessHardware(int16_t card, int16_t line) override { Calls << QStringLiteral("%1-%2").arg(card).arg(line); }
    QStringList Calls;
};

template <typename Condition> bool WaitFor(Condition done, int timeoutMs = 3000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

inline void Settle(int ms = 150)
{
    WaitFor([] { return false; }, ms);
}

// A clock the test moves by hand (pulse ends, serial reopening).
struct ManualClock
{
    int64_t Now = 1000000;
    void Install()
    {
        SetHardwareClock([this] { return Now; });
    }
};

// The controller's side of a pseudo-terminal; the program opens its slave.
struct PseudoTerminal
{
    int Master = -1;
    QString SlavePath;

    PseudoTerminal()
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (Master >= 0 && grantpt(Master) == 0 && unlockpt(Master) == 0)
            SlavePath = QString::fromLocal8Bit(ptsname(Master));
    }
    ~PseudoTerminal()
    {
        if (Master >= 0)
            ::close(Master);
    }
    QByteArray Read()
    {
        QByteArray data;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(Master, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<qsizetype>(n));
        return data;
    }
    // Everything the program sent until it has been quiet for a moment.
    QByteArray ReadSettled()
    {
        QByteArray all;
        WaitFor(
            [&] {
                const QByteArray more = Read();
                all += more;
                return !all.isEmpty() && more.isEmpty();
            },
            1000);
        Settle(50);
        return all + Read();
    }
    void Write(const QByteArray& data) const
    {
        (void)!::write(Master, data.constData(), static_cast<size_t>(data.size()));
    }
};

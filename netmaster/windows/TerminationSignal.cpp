/*
 * Installs SIGTERM and SIGINT handlers that only write a byte to a non-blocking pipe. A
 * QSocketNotifier on the read end calls OnReadable in the event loop, which drains the pipe and
 * emits Terminate once per wake-up.
 */
#include "netmaster/windows/TerminationSignal.h"

#include "common/DebugLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_aPipe[2] = {-1, -1};

void OnSignal(int)
{
    // write can change errno; restoring it leaves the interrupted code's errno as it was.
    const int savedErrno = errno;
    const char ch = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_aPipe[1], &ch, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignal::TerminationSignal(QObject* pParent) : QObject(pParent)
{
    // Non-blocking, so a full pipe makes the handler's write fail instead of hanging.
    if (::pipe2(g_aPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        WriteDebug(QStringLiteral("Termination signals: no pipe; SIGTERM ends the program without its shut-down"));
        return;
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0) {
        WriteDebug(QStringLiteral("Termination signals: handlers not installed"));
        return;
    }
    m_pNotifier = new QSocketNotifier(g_aPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &TerminationSignal::OnReadable);
}

TerminationSignal::~TerminationSignal()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

void TerminationSignal::OnReadable()
{
    char buffer[16];
    // Several signals that arrive before the loop runs are drained together into one Terminate.
    while (::read(g_aPipe[0], buffer, sizeof buffer) > 0) { }
    WriteDebug(QStringLiteral("Termination signal received: shutting down"));
    emit Terminate();
}

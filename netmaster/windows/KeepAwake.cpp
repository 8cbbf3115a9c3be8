/*
 * Takes the D-Bus inhibit locks for KeepAwake and runs the caller's inhibitors in list order on
 * the first Acquire. Each inhibitor returns a Taken: either success with a releaser that captures
 * what it needs to let the lock go, or failure with a reason that Acquire writes to the debug log.
 * Releasers are stored in the order taken, and the destructor calls them in reverse.
 */
#include "netmaster/windows/KeepAwake.h"

#include "common/DebugLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

namespace {
const QString AppName = QStringLiteral("Velmar Network Master");
const QString Why = QStringLiteral("Velmar Network Master is running the split network");
// Each D-Bus call waits at most 3000 ms, so a stalled service holds the user-interface thread no
// longer than that per call.
constexpr int CallTimeoutMs = 3000;

KeepAwake::Taken ScreenSaverInhibit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {false, {}, QStringLiteral("no session bus")};
    QDBusInterface screenSaver(QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("/org/freedesktop/ScreenSaver"),
                               QStringLiteral("org.freedesktop.ScreenSaver"), bus);
    if (!screenSaver.isValid())
        return {false, {}, QStringLiteral("no screen saver service")};
    screenSaver.setTimeout(CallTimeoutMs);
    // Inhibit answers with a cookie number; the releaser captures it by value because UnInhibit
    // must be given the same cookie.
    QDBusReply<uint> reply = screenSaver.call(QStringLiteral("Inhibit"), AppName, Why);
    if (!reply.isValid())
        return {false, {}, reply.error().message()};
    const uint cookie = reply.value();
    return {true,
            [cookie]() {
                // The releaser opens a fresh interface on the session bus when it runs, since the
                // one above ends with this function; if the service is gone by then, nothing is
                // released and nothing is logged.
                QDBusInterface release(QStringLiteral("org.freedesktop.ScreenSaver"),
                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus());
                if (release.isValid()) {
                    release.setTimeout(CallTimeoutMs);
                    release.call(QStringLiteral("UnInhibit"), cookie);
                }
            },
            QString()};
}

KeepAwake::Taken Login1Inhibit()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {false, {}, QStringLiteral("no system bus")};
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!manager.isValid())
        return {false, {}, QStringLiteral("no login manager service")};
    manager.setTimeout(CallTimeoutMs);
    QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), AppName, Why, QStringLiteral("block"));
    if (!reply.isValid())
        return {false, {}, reply.error().message()};
    // The lock holds while a copy of the descriptor is open.
    const int fd = ::dup(reply.value().fileDescriptor());
    // The reply's descriptor object closes its own copy when it goes, so the lock needs this
    // duplicate; a negative result means there is no copy, and the lock is reported as not taken.
    if (fd < 0)
        return {false, {}, QStringLiteral("the lock's descriptor could not be kept")};
    return {true, [fd]() { ::close(fd); }, QString()};
}
} // namespace

KeepAwake::KeepAwake() : KeepAwake(DBusInhibitors()) { }

KeepAwake::KeepAwake(std::vector<Inhibitor> Inhibitors) : m_Inhibitors(std::move(Inhibitors)) { }

KeepAwake::~KeepAwake()
{
    // Releases in the reverse of the order taken, and skips empty releasers, which a Taken may
    // carry.
    for (auto it = m_Releasers.rbegin(); it != m_Releasers.rend(); ++it) {
        if (*it)
            (*it)();
    }
}

std::vector<KeepAwake::Inhibitor> KeepAwake::DBusInhibitors()
{
    return {{QStringLiteral("screen saver"), ScreenSaverInhibit}, {QStringLiteral("sleep and idle"), Login1Inhibit}};
}

int KeepAwake::Acquire()
{
    // Later calls only report the count: an inhibitor that failed the first time is never tried
    // again, however often settings are applied.
    if (m_bTried)
        return HeldCount();
    m_bTried = true;
    for (const Inhibitor& inhibitor : m_Inhibitors) {
        // An inhibitor without a Take function counts as a failure with its own reason, so it is
        // logged like the others.
        Taken taken = inhibitor.Take ? inhibitor.Take() : Taken{false, {}, QStringLiteral("no way to take it")};
        if (taken.Ok) {
            m_Releasers.push_back(std::move(taken.Release));
            WriteDebug(QStringLiteral("Keep awake: ") + inhibitor.Name + QStringLiteral(" inhibitor taken"));
        } else {
            WriteDebug(QStringLiteral("Keep awake: ") + inhibitor.Name + QStringLiteral(" inhibitor not available (") +
                       taken.Reason + QStringLiteral("); going on without it"));
        }
    }
    // The count is the number of successes, for example 1 when the screen saver lock was taken but
    // there is no system bus.
    return HeldCount();
}

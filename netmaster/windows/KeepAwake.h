#pragma once
// Keeps the computer from sleeping and the display from blanking while the
// network master runs, through the desktop's inhibitors on D-Bus: the
// session's screen saver (org.freedesktop.ScreenSaver.Inhibit) and the
// login manager's sleep and idle lock (org.freedesktop.login1.Manager.Inhibit).
// The inhibitors are taken once, however often the settings are applied,
// and held until the object goes. Without a bus or a service, one log line
// says so and the program goes on. User-interface thread only.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class KeepAwake
{
public:
    // One inhibitor: takes it and returns a releaser (called when the object
    // goes; may be empty), or nothing with a reason for the log.
    using Releaser = std::function<void()>;
    struct Taken
    {
        bool Ok = false;
        Releaser Release;
        QString Reason;
    };
    struct Inhibitor
    {
        QString Name;
        std::function<Taken()> Take;
    };

    // The two D-Bus inhibitors.
    KeepAwake();
    // Inhibitors of the caller's choosing (tests).
    explicit KeepAwake(std::vector<Inhibitor> Inhibitors);
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    // Takes every inhibitor the first time; later calls do nothing. The
    // number of inhibitors held.
    int Acquire();
    int HeldCount() const { return int(m_Releasers.size()); }

    static std::vector<Inhibitor> DBusInhibitors();

private:
    std::vector<Inhibitor> m_Inhibitors;
    std::vector<Releaser> m_Releasers;
    bool m_bTried = false;
};

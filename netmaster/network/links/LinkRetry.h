#pragma once
// Brings a client link back after it dropped or an attempt failed: waits a
// growing pause (ReconnectBackoff: 1 s, 2 s, 4 s ... at most 30 s), then
// calls the owner's connect function again, and only that. Every attempt and
// every failure is written to the debug log; nothing is shown to the user.
//
// The owner says when the link is wanted (Start, after it opened the link)
// and when it no longer is (Stop: the links are reopened or the master mode
// changed); before each attempt it is asked again (StillWanted), so a retry
// never outlives the settings it was made for. A connection resets the pause.
//
// User-interface thread only.

#include "netmaster/network/links/ReconnectBackoff.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class LinkRetry : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Starts a new attempt; false when it could not even start.
        std::function<bool()> Connect;
        // The link is open or being opened (no attempt is needed).
        std::function<bool()> Active;
        // The settings still ask for this link.
        std::function<bool()> StillWanted;
    };

    LinkRetry(QString linkName, Hooks hooks, QObject* parent = nullptr);

    // The link is wanted from now on; the pause series starts again.
    void Start();
    // The link is no longer wanted: no attempt is made any more.
    void Stop();
    bool Wanted() const { return m_Wanted; }

    // The link dropped or an attempt failed: the next attempt is scheduled
    // (once; a pending one stays), unless the link is not wanted any more.
    void Failed(const QString& reason);
    // The link opened: the pause series starts again.
    void Connected();

    bool AttemptPending() const { return m_Timer.isActive(); }
    int32_t Attempts() const { return m_Backoff.Attempts(); }

private:
    void Attempt();
    // True, after stopping the retries, when the link is not wanted any more.
    bool StopWhenNoLongerWanted();

    QString m_LinkName;
    Hooks m_Hooks;
    ReconnectBackoff m_Backoff;
    QTimer m_Timer;
    bool m_Wanted = false;
};

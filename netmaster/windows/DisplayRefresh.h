#pragma once
// Brings what the windows show up to date at most once per interval (100 ms
// by default), all that changed in between at once, so that the network
// never waits for widgets to be laid out or painted between two reads.
//
// A client (a split row, the main window's labels) keeps its state at once
// when an event changes it and asks for a refresh; the refresh calls each
// client that asked since the last one, once however often it asked, and
// the client then sets its widgets from its state. The interval runs from
// the first request after a refresh, so two refreshes are at least one
// interval apart.
//
// User-interface thread only. A client that goes away while it waits is
// dropped from the queue by its own destructor.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

class DisplayRefresh;

class DisplayRefreshClient
{
public:
    // Sets the widgets from the client's state.
    virtual void RefreshDisplay() = 0;
    // True while a refresh has been asked for and has not yet run.
    bool RefreshPending() const { return m_pQueuedIn != nullptr; }

protected:
    DisplayRefreshClient() = default;
    ~DisplayRefreshClient();
    DisplayRefreshClient(const DisplayRefreshClient&) = delete;
    DisplayRefreshClient& operator=(const DisplayRefreshClient&) = delete;

private:
    friend class DisplayRefresh;
    DisplayRefresh* m_pQueuedIn = nullptr;
};

class DisplayRefresh : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 100;

    explicit DisplayRefresh(int lIntervalMs = DefaultIntervalMs, QObject* pParent = nullptr);
    ~DisplayRefresh() override;

    // The one the windows share (made on first use, owned by the application).
    static DisplayRefresh& Shared();

    // pClient is refreshed with the next refresh; asking again before it is
    // free.
    void Request(DisplayRefreshClient* pClient);
    // pClient no longer waits (it goes away).
    void Withdraw(DisplayRefreshClient* pClient);
    // Runs the refresh now for every client waiting (also run by the timer).
    void Flush();

    bool HasPending() const { return !m_Queue.empty(); }
    // Refreshes that ran with at least one client.
    int Refreshes() const { return m_lRefreshes; }

private:
    QTimer m_Timer;
    std::vector<DisplayRefreshClient*> m_Queue;
    std::vector<DisplayRefreshClient*> m_Running;
    int m_lRefreshes = 0;
};

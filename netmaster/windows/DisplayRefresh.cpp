#include "netmaster/windows/DisplayRefresh.h"

#include <QCoreApplication>

#include <algorithm>

DisplayRefreshClient::~DisplayRefreshClient()
{
    if (m_pQueuedIn)
        m_pQueuedIn->Withdraw(this);
}

DisplayRefresh::DisplayRefresh(int lIntervalMs, QObject* pParent) : QObject(pParent)
{
    m_Timer.setSingleShot(true);
    m_Timer.setInterval(lIntervalMs >= 0 ? lIntervalMs : DefaultIntervalMs);
    connect(&m_Timer, &QTimer::timeout, this, &DisplayRefresh::Flush);
}

DisplayRefresh::~DisplayRefresh()
{
    for (DisplayRefreshClient* pClient : m_Queue)
        pClient->m_pQueuedIn = nullptr;
}

DisplayRefresh& DisplayRefresh::Shared()
{
    // Owned by the application, so it goes with it (tests make more than one
    // application in a process).
    static QPointer<DisplayRefresh> s_pShared;
    if (!s_pShared)
        s_pShared = new DisplayRefresh(DefaultIntervalMs, QCoreApplication::instance());
    return *s_pShared;
}

void DisplayRefresh::Request(DisplayRefreshClient* pClient)
{
    if (!pClient || pClient->m_pQueuedIn == this)
        return;
    if (pClient->m_pQueuedIn)
        pClient->m_pQueuedIn->Withdraw(pClient);
    pClient->m_pQueuedIn = this;
    m_Queue.push_back(pClient);
    if (!m_Timer.isActive())
        m_Timer.start();
}

void DisplayRefresh::Withdraw(DisplayRefreshClient* pClient)
{
    if (!pClient || pClient->m_pQueuedIn != this)
        return;
    pClient->m_pQueuedIn = nullptr;
    m_Queue.erase(std::remove(m_Queue.begin(), m_Queue.end(), pClient), m_Queue.end());
    // A client leaving in the middle of a refresh is not called any more.
    std::replace(m_Running.begin(), m_Running.end(), pClient, static_cast<DisplayRefreshClient*>(nullptr));
}

void DisplayRefresh::Flush()
{
    m_Timer.stop();
    if (!m_Running.empty()) {
        // Asked from inside a refresh: the clients waiting now go with the next.
        if (!m_Queue.empty())
            m_Timer.start();
        return;
    }
    if (m_Queue.empty())
        return;
    ++m_lRefreshes;
    // Clients asking again while they refresh wait for the next refresh.
    m_Running.swap(m_Queue);
    for (size_t i = 0; i < m_Running.size(); ++i) {
        DisplayRefreshClient* pClient = m_Running[i];
        if (!pClient)
            continue;
        pClient->m_pQueuedIn = nullptr;
        m_Running[i] = nullptr;
        pClient->RefreshDisplay();
    }
    m_Running.clear();
}

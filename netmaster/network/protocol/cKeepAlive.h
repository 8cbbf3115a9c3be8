#pragma once
// The keep-alive of the network peers: every split's service and slave
// network master on an incoming connection (a slot with IsNetworkPeer) is
// asked "?" at the first tick at least QuestionIntervalSeconds after its
// previous question; before each question the split on that connection is
// graded from the questions still unanswered (GradeSplitHealth). The
// network director, the client link and a connection that has not shaken
// hands are never asked. The answer "*" is taken by the command interpreter.
//
// Plain logic with an injectable clock; the network master calls Tick from
// its 2-second timer. User-interface thread only.

#include "common/helpers/SerialDate.h"

#include <functional>

class cNetworkMessenger;
struct NetworkMasterState;

class cKeepAlive
{
public:
    static constexpr double QuestionIntervalSeconds = 5.0;

    cKeepAlive(NetworkMasterState& state, cNetworkMessenger& messenger);

    // Now as a SerialDate (tests step it by hand).
    void SetClock(std::function<SerialDate()> clock) { m_Clock = std::move(clock); }
    SerialDate Now() const { return m_Clock(); }

    // One tick: grades and asks every peer that is due.
    void Tick();

    // Seconds from one SerialDate to a later one.
    static double SecondsBetween(const SerialDate& from, const SerialDate& to);

private:
    NetworkMasterState& m_State;
    cNetworkMessenger& m_Messenger;
    std::function<SerialDate()> m_Clock;
};

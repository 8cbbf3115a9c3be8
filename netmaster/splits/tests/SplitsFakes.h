/*
 * Recorders stand in for every interface the split logic calls outside itself: the network sender,
 * the hardware, the view, the settings, a split's listener and a split's owner. Each one appends
 * what it is told to public fields that tests read and compare. The stream operators let gtest
 * print QStrings, sends and hardware calls in failure messages. Beyond recording, RecordingSender
 * fails sends to chosen connections, FixedSettings serves names and a priority address from its
 * fields, and RecordingOwner remembers the last break cued and the first-cue flag.
 */
#pragma once
// Recorders for everything the split logic reaches outside itself.

#include "netmaster/contracts/INetworkSender.h"
#include "netmaster/contracts/ISplitListener.h"
#include "netmaster/contracts/ISplitOwner.h"
#include "netmaster/contracts/ISplitsHardware.h"
#include "netmaster/contracts/ISplitsSettings.h"
#include "netmaster/contracts/ISplitsView.h"
#include "netmaster/splits/cSplit.h"
#include "common/helpers/cqdDateFunctions.h"

#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <set>
#include <vector>

// Lets gtest print a QString, in quotes so an empty one stays visible.
inline std::ostream& operator<<(std::ostream& os, const QString& str)
{
    return os << '"' << str.toStdString() << '"';
}

// Turns a Latin-1 date text into a SerialDate through the shared qdDateFunctions parser.
inline SerialDate Date(const char* pszText)
{
    return qdDateFunctions.TextToSerialDate(QString::fromLatin1(pszText));
}

// One message to a split (or to all: destination 0).
struct NetworkSend
{
    QString Message;
    int32_t Destination = 0;
    bool AddToLog = false;
    // All three fields must match, so a message sent with the wrong destination or log flag fails
    // the comparison.
    bool operator==(const NetworkSend& other) const
    {
        return Message == other.Message && Destination == other.Destination && AddToLog == other.AddToLog;
    }
};

inline std::ostream& operator<<(std::ostream& os, const NetworkSend& send)
{
    return os << "{" << send.Message << " to " << send.Destination << (send.AddToLog ? " logged}" : "}");
}

class RecordingSender : public INetworkSender
{
public:
    std::vector<NetworkSend> ToNetwork;
    QStringList ToMaster;
    // Connections on which a send fails.
    std::set<int32_t> FailingDestinations;

    // Every send is recorded, failing ones included. The return is false only for connections
    // listed in FailingDestinations.
    bool SendMessageToNetwork(const QString& strMessage, int32_t Destination, bool AddToLog) override
    {
        ToNetwork.push_back({strMessage, Destination, AddToLog});
        return FailingDestinations.count(Destination) == 0;
    }
    // Master messages always succeed and keep their order.
    bool SendMessageToMaster(const QString& strMessage) override
    {
        ToMaster << strMessage;
        return true;
    }

    // The messages each connection received, in order.
    std::map<int32_t, QStringList> ByDestination() const
    {
        // Groups the sends by connection in ascending reference order, keeping each connection's
        // own order. It drops the log flag and the order between connections; a send to all
        // appears under key 0.
        std::map<int32_t, QStringList> result;
        for (const NetworkSend& send : ToNetwork)
            result[send.Destination] << send.Message;
        return result;
    }
    // FailingDestinations is kept, so a failing connection stays failing across steps.
    void Clear()
    {
        ToNetwork.clear();
        ToMaster.clear();
    }
};

struct HardwareCall
{
    // The fields follow SetHardwareItem's argument order, so expected calls can be written as
    // brace lists.
    int32_t Action, NewValue, Data1, Data2, Data3, Data4;
    bool OutputsOnly;
    bool operator==(const HardwareCall& o) const
    {
        return Action == o.Action && NewValue == o.NewValue && Data1 == o.Data1 && Data2 == o.Data2 &&
            Data3 == o.Data3 && Data4 == o.Data4 && OutputsOnly == o.OutputsOnly;
    }
};

// Prints a call as SetHardwareItem's arguments in order; HardwareText falls back to this for calls
// it cannot name.
inline std::ostream& operator<<(std::ostream& os, const HardwareCall& c)
{
    return os << "SetHardwareItem(" << c.Action << "," << c.NewValue << "," << c.Data1 << "," << c.Data2 << ","
              << c.Data3 << "," << c.Data4 << "," << c.OutputsOnly << ")";
}

class RecordingHardware : public ISplitsHardware
{
public:
    std::vector<HardwareCall> Calls;
    void SetHardwareItem(int32_t Action, int32_t NewValue, int32_t ActionData1, int32_t ActionData2,
                         int32_t ActionData3, int32_t ActionData4, bool OutputsOnly) override
    {
        Calls.push_back({Action, NewValue, ActionData1, ActionData2, ActionData3, ActionData4, OutputsOnly});
    }
};

class RecordingView : public ISplitsView
{
public:
    // Counts the display refreshes requested, without looking at their content.
    int LogRangeUpdates = 0;
    int SplitUpdates = 0;
    void UpdateLogRangeDisplay() override { ++LogRangeUpdates; }
    void UpdateSplitDisplay() override { ++SplitUpdates; }
};

class FixedSettings : public ISplitsSettings
{
public:
    QString PriorityAddress;
    std::map<int16_t, QString> GroupNames;
    QString PrioritySplitIPAddress() const override { return PriorityAddress; }
    QString CartGroupName(int16_t GroupNo) const override
    {
        const auto it = GroupNames.find(GroupNo);
        // An unnamed group gives an empty QString.
        return it == GroupNames.end() ? QString() : it->second;
    }
    // Writes into GroupNames, so a test can read back names set by the code under test.
    void SetCartGroupName(int16_t GroupNo, const QString& strName) override { GroupNames[GroupNo] = strName; }
};

// The events of one split as texts: "Display", "Health 2", "Break 3",
// "Group 7", "Player 2 7 3" (player, group, status).
class RecordingListener : public ISplitListener
{
public:
    QStringList Events;
    void UpdateDisplay() override { Events << QStringLiteral("Display"); }
    void CartGroupUpdated(int16_t GroupNo) override { Events << QStringLiteral("Group %1").arg(GroupNo); }
    void CartGroupPlayStatusChange(int16_t Player, int16_t GroupNumber, enSplitPlayStatus NewStatus) override
    {
        Events << QStringLiteral("Player %1 %2 %3").arg(Player).arg(GroupNumber).arg(NewStatus);
    }
    // Only the cart-group player events, in order.
    QStringList PlayerEvents() const
    {
        // Filters by the "Player " prefix that CartGroupPlayStatusChange writes.
        QStringList result;
        for (const QString& strEvent : Events)
            if (strEvent.startsWith(QLatin1String("Player ")))
                result << strEvent;
        return result;
    }
    void BreakPlayStatusChange(enSplitPlayStatus NewStatus) override
    {
        Events << QStringLiteral("Break %1").arg(NewStatus);
    }
    void SplitHealthStatusUpdate(enSplitHealth NewStatus) override
    {
        Events << QStringLiteral("Health %1").arg(NewStatus);
    }
    // Only the break play statuses, in order.
    std::vector<int> BreakStatuses() const
    {
        std::vector<int> result;
        for (const QString& strEvent : Events)
            if (strEvent.startsWith(QLatin1String("Break ")))
                result.push_back(strEvent.mid(6).toInt());
        return result;
    }
};

// Stands in for the collection behind a lone split and records its reports
// as texts: "NearEnd 1 0.1", "Extro 1", "Completed 1", "BreaksRecieved 1",
// "CueSD <date> ref 7", "CGNearEnd 1 2 0.1 group 7" (split, player, seconds,
// the group the player held), "CGExtro 1 2 group 7", "CGCompleted 1 2 group 7",
// "Title 1 7 Jingles".
class RecordingOwner : public ISplitOwner
{
public:
    QStringList Calls;
    // Returned by GetCurrentBreakDate and overwritten by each BreakCueSD.
    SerialDate CurrentBreak;
    // Read by FirstBreakCuePending and changed by SetFirstBreakCuePending.
    bool FirstCuePending = true;

    void NotifyBreakNearEnd(int16_t SplitNumber, float SecondsRemaining) override
    {
        Calls << QStringLiteral("NearEnd %1 %2").arg(SplitNumber).arg(static_cast<double>(SecondsRemaining));
    }
    void NotifyBreakReachedExtro(int16_t SplitNumber) override { Calls << QStringLiteral("Extro %1").arg(SplitNumber); }
    void NotifyBreakAudioCompleted(int16_t SplitNumber) override
    {
        Calls << QStringLiteral("Completed %1").arg(SplitNumber);
    }
    void NotifyBreaksRecieved(int16_t SplitNumber) override
    {
        Calls << QStringLiteral("BreaksRecieved %1").arg(SplitNumber);
    }
    // The split whose player groups are written into the texts; may stay null.
    const cSplit* Split = nullptr;
    // Gives -1 when no split is attached, so the texts then end with group -1.
    int GroupIn(int16_t Player) const { return Split ? Split->CGActive(Player) : -1; }
    void NotifyCartGroupNearEnd(int16_t SplitNumber, int16_t Player, float SecondsRemaining) override
    {
        Calls << QStringLiteral("CGNearEnd %1 %2 %3 group %4")
                     .arg(SplitNumber)
                     .arg(Player)
                     .arg(static_cast<double>(SecondsRemaining))
                     .arg(GroupIn(Player));
    }
    void NotifyCartGroupReachedExtro(int16_t SplitNumber, int16_t Player) override
    {
        Calls << QStringLiteral("CGExtro %1 %2 group %3").arg(SplitNumber).arg(Player).arg(GroupIn(Player));
    }
    void NotifyCartGroupAudioCompleted(int16_t SplitNumber, int16_t Player) override
    {
        Calls << QStringLiteral("CGCompleted %1 %2 group %3").arg(SplitNumber).arg(Player).arg(GroupIn(Player));
    }
    void CartGroupTitleReported(int16_t SplitNumber, int16_t GroupNo, const QString& GroupTitle) override
    {
        Calls << QStringLiteral("Title %1 %2 %3").arg(SplitNumber).arg(GroupNo).arg(GroupTitle);
    }
    SerialDate GetCurrentBreakDate() const override { return CurrentBreak; }
    // Records the cued date, formatted by FormatSerialDate, together with the reference, and
    // ignores the flags. It takes the date as the current break and always accepts.
    bool BreakCueSD(SerialDate sdBreak, bool, bool, bool, bool, int32_t CommReference, bool) override
    {
        Calls << QStringLiteral("CueSD %1 ref %2").arg(qdDateFunctions.FormatSerialDate(sdBreak, 2)).arg(CommReference);
        CurrentBreak = sdBreak;
        return true;
    }
    bool FirstBreakCuePending() const override { return FirstCuePending; }
    void SetFirstBreakCuePending(bool bNewValue) override { FirstCuePending = bNewValue; }
};

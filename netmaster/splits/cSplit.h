#pragma once
// The network master's image of one connected split: its identity and health,
// the breaks it reported, the break it is cued to, its log status and the
// flags of the present break play; its 400 cart-group records, 20 range
// titles and two cart-group players. Commands from the collection update the
// image and, when asked to, are sent to the split on its own connection;
// reports from the split update the image and go on to the collection.
//
// Runs on the user-interface thread only. Listener calls are synchronous.

#include "netmaster/contracts/ISplitListener.h"
#include "netmaster/splits/PlayFlag.h"
#include "common/helpers/SerialDate.h"
#include "netmaster/contracts/SplitTypes.h"
#include "netmaster/splits/cCartGroupSplit.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class INetworkSender;
class ISplitOwner;

class cSplit
{
public:
    // The longest break list taken from a split; break numbers are 16-bit.
    static constexpr int MaxBreaks = 32767;

    // pOwner receives the split's reports and gives the network's current
    // break; pSender carries the split's commands. Either may be null (tests),
    // which makes reports go nowhere and sends fail. Both must outlive the split.
    cSplit(ISplitOwner* pOwner, INetworkSender* pSender);
    cSplit(const cSplit&) = delete;
    cSplit& operator=(const cSplit&) = delete;

    // Listeners are not owned; remove one before it goes away.
    void AddListener(ISplitListener* pListener);
    void RemoveListener(ISplitListener* pListener);

    // Connection reference of the split (3 and above); 0 once its connection
    // is gone, after which nothing is sent to it.
    int32_t CommReference = 0;
    // enSplitHealth; written through SetHealthStatus.
    int32_t Status = shBad;
    // True from RequestBreaksRange until the break list arrives.
    bool BreaksRequested = false;
    // Flags of the present break play, kept by the collection: the split holds
    // the network's current break and plays it, and the stages it reached.
    HoldFlag CorrectBreak = false;
    StageFlag NearEnd = false;
    StageFlag ReachedExtro = false;
    StageFlag AudioCompleted = false;

    // Identity. Each setter raises UpdateDisplay.
    QString SplitName() const { return m_strSplitName; }
    void SetSplitName(const QString& strNewvalue);
    QString SplitAddress() const { return m_strSplitAddress; }
    void SetSplitAddress(const QString& strNewvalue);
    // Moves whenever any split's address is set, so that what was worked out
    // from the addresses (the priority split) is worked out again.
    static uint64_t AddressStamp();
    // Splits behind this one (a slave network master reports them).
    int16_t NumberSplits() const { return m_iNumberSplits; }
    void SetNumberSplits(int16_t iNewValue);
    // Position in the collection, 1 to its NumberSplits; set by the collection.
    int16_t SplitNumber() const { return m_iSplitNumber; }
    void SetSplitNumber(int16_t iNewValue);

    // Stores the health (enSplitHealth) and raises SplitHealthStatusUpdate.
    void SetHealthStatus(int32_t NewStatus);

    int16_t NumberBreaks() const { return static_cast<int16_t>(m_Breaks.size()); }
    enLogStatus LogStatus() const { return m_LogStatus; }

    // Sends to this split's connection; False when it has none (CommReference 0)
    // or the send failed.
    bool SendMessageToNetwork(const QString& strMessage, bool AddToLog);

    // Reports from the split; the lists are the message's items, item 0 being
    // the report's keyword.
    // "SET LOG STATUS": items 1 to 5 are status, current break, near-end,
    // extro and completed flags. True when applied.
    bool SetLogStatus(const QStringList& aryParms);
    // "SET LOG BLSR": items from 1 are "date|shortest|longest[|priority]".
    // False only for an empty item list.
    bool SetBreaksRange(const QStringList& aryBreaks);
    void NotifyBreakNearEnd(SerialDate sdBreak, float SecondsRemaining);
    void NotifyBreakReachedExtro(SerialDate sdBreak);
    void NotifyBreakPlayCompleted(SerialDate sdBreak);
    void NotifyBreakPlayFailed(SerialDate sdBreak);
    void NotifyBreakCueFailed(SerialDate sdBreak);

    // Break commands. NotifyNetwork: send the command to the split; without
    // it only the image changes.
    // Asks the split for its breaks from sdStart to sdEnd; the send's result.
    bool RequestBreaksRange(SerialDate sdStart, SerialDate sdEnd);
    // False when the split has no breaks, already plays, or "LOG GO" could not
    // be sent (the log status is then what it was before).
    bool BreakPlay(bool bUpdateDisplay, bool NotifyNetwork);
    // BreakPlay in two steps, so a play fanned out to every split leaves for
    // all of them before any is shown playing: StartBreakPlay does all but
    // telling the listeners, which AnnounceBreakPlay does after it succeeded.
    bool StartBreakPlay(bool NotifyNetwork);
    void AnnounceBreakPlay();
    void BreakReCueCurrent(bool NotifyNetwork);
    void BreakLoadCurrent();
    void BreakDump(bool NotifyNetwork);
    void BreakCuePrevious(bool NotifyNetwork);
    // Makes a break the split's current break: with NotifyNetwork the break
    // at or after sdBreakDate in the split's list (exactly it with ExactTime;
    // a date outside the list is taken as it is), which is sent "LOG CUE";
    // without it sdBreakDate unchanged. True when the split was cued.
    bool BreakCueSD(SerialDate sdBreakDate, bool ExactTime, bool ForceSet, bool bUpdateDisplay, bool NotifyNetwork);

    // Break lookups; break numbers run from 1 to NumberBreaks.
    // A record of zeros (lengths 0) outside the list.
    BreakInfo GetBreakInfo(int16_t iBreak) const;
    // Seconds since midnight of that break; 0 outside the list.
    float GetBreakTime(int16_t index) const;
    // The break dated today at exactly BreakTime seconds; 0 when none.
    int16_t GetBreakIndexByTime(float BreakTime) const;
    // The first break at or after sdBreakDate (which then becomes its date); 0 when none.
    int16_t GetFirstBreakIndexByTime(SerialDate& sdBreakDate) const;
    // The last break at or before sdBreakDate (which then becomes its date); 0 when none.
    int16_t GetLastBreakIndexByTime(SerialDate& sdBreakDate) const;
    // Length of the break dated exactly sdBreak (priority length when not
    // negative, else longest); 0 when the split has no such break.
    float GetBreakLength(SerialDate sdBreak) const;
    // The stored lengths of the break dated exactly sdBreak; False and the
    // outputs untouched when there is none.
    bool GetBreakLengths(SerialDate sdBreak, float& ShortestLength, float& LongestLength, float& PriorityLength) const;
    SerialDate GetCurrentBreakDate() const { return m_sdCurrentBreak; }

    // --- Cart groups -------------------------------------------------------
    // Group numbers run from 1 to 400, ranges from 1 to 20, players 1 and 2;
    // other numbers are ignored (lookups give 0, False, empty or null).

    // Stores what the split reported about a group and offers the title to
    // the collection as the group's network-wide name; raises CartGroupUpdated.
    void SetCartGroupInfo(int16_t GroupNo, const QString& GroupTitle, float ShortestLength, float LongestLength,
                          float PriorityLength);
    // How many groups the split holds items for (shortest length above 0).
    int16_t NumberCartGroups() const;
    // The record of a group; null outside 1 to 400. The record lives as long
    // as the split.
    cCartGroupSplit* CartGroupSplit(int16_t GroupNo);
    const cCartGroupSplit* CartGroupSplit(int16_t GroupNo) const;
    // Range titles; empty outside 1 to 20, where a set is ignored.
    QString CartGroupRange(int16_t RangeNo) const;
    void SetCartGroupRange(int16_t RangeNo, const QString& RangeTitle);
    // The group's priority length when it is 0 or more, else its longest.
    float GetCartGroupLength(int16_t GroupNumber) const;
    // The stored lengths; False and the outputs untouched outside 1 to 400.
    bool GetCartGroupLengths(int16_t GroupNumber, float& ShortestLength, float& LongestLength,
                             float& PriorityLength) const;

    // Players. A player holds a group while its GroupNo is that group and it
    // is not stopped; a player is free while its GroupNo is 0.
    // The first player (1 before 2) holding the group; 0 when none.
    int16_t IsCartGroupInPlayer(int16_t GroupNumber) const;
    // ... holding it playing, or cued.
    int16_t IsCartGroupPlaying(int16_t GroupNumber) const;
    int16_t IsCartGroupCued(int16_t GroupNumber) const;
    // The player is not stopped; False outside 1 and 2.
    bool IsCartGroupPlayerInUse(int16_t Player) const;
    // The first free player; 0 when both hold a group.
    int16_t GetAvailableCartGroupPlayer() const;
    // The player's group, flags and status; 0, False or 0 outside 1 and 2,
    // where a set is ignored. The flags are set by the collection.
    int16_t CGActive(int16_t Player) const;
    void SetCGActive(int16_t Player, int16_t GroupNo);
    bool CGNearEnd(int16_t Player) const;
    void SetCGNearEnd(int16_t Player, bool bNewValue);
    bool CGReachedExtro(int16_t Player) const;
    void SetCGReachedExtro(int16_t Player, bool bNewValue);
    bool CGAudioCompleted(int16_t Player) const;
    void SetCGAudioCompleted(int16_t Player, bool bNewValue);
    enLogStatus CGStatus(int16_t Player) const;

    // Cart-group commands. Player 0 chooses: the player the group is cued
    // in, else the first free one. Each returns the player used, 0 when
    // refused (no such group, no free player, or the send failed, in which
    // case nothing changes).
    int16_t CartGroupPlay(int16_t GroupNumber, int16_t Player, bool NotifyNetwork);
    int16_t CartGroupCue(int16_t GroupNumber, int16_t Player, bool NotifyNetwork);
    // Frees every player holding the group and sends "CG DUMP".
    void CartGroupDump(int16_t GroupNumber, bool NotifyNetwork);
    // Only tell the split; the players are freed by its dumped report.
    // False without NotifyNetwork, else the send's result.
    bool CartGroupDumpAll(bool NotifyNetwork);
    bool CartGroupDumpAllCued(bool NotifyNetwork);
    // Dumps the break locally and sends "KILL"; the players are left alone.
    void KillAllOutput(bool NotifyNetwork);

    // Reports from the split.
    // "SET CG STATUS": items 1 to 6 are player, status, group (0 for a free
    // player, up to 400) and the near-end, extro and completed flags. True
    // when applied; a malformed report changes nothing.
    bool SetCGStatus(const QStringList& aryParms);
    // Progress of a group the split holds in a player; a group in no player
    // is ignored.
    void NotifyCartGroupNearEnd(int16_t GroupNo, float SecondsRemaining);
    void NotifyCartGroupReachedExtro(int16_t GroupNo);
    void NotifyCartGroupPlayCompleted(int16_t GroupNo);
    // A dumped group counts as played to its end.
    void NotifyCartGroupDumped(int16_t GroupNo);
    void NotifyCartGroupPlayFailed(int16_t GroupNo);
    void NotifyCartGroupCueFailed(int16_t GroupNo);
    void NotifyCartGroupDumpedAll();
    void NotifyCartGroupDumpedAllCued();

private:
    friend class cSplits;
    // Reports go nowhere once the collection has let the split go.
    void DetachFromOwner() { m_pOwner = nullptr; }

    void BreakClear();
    void ClearBreakFlags();

    void RaiseUpdateDisplay();
    void RaiseBreakPlayStatusChange(enSplitPlayStatus NewStatus);
    void RaiseSplitHealthStatusUpdate(enSplitHealth NewStatus);
    void RaiseCartGroupUpdated(int16_t GroupNo);
    void RaiseCartGroupPlayStatusChange(int16_t Player, int16_t GroupNumber, enSplitPlayStatus NewStatus);

    // The player record of 1 or 2; null otherwise.
    CartGroupPlayer* PlayerAt(int16_t iPlayer);
    const CartGroupPlayer* PlayerAt(int16_t iPlayer) const;
    // The player a cue or play uses; 0 when none.
    int16_t ChoosePlayer(int16_t GroupNumber, int16_t iPlayer) const;
    // Near end, extro and completion of the group in player p, then p freed.
    void FinishCartGroup(int16_t GroupNo, int16_t p);
    template <typename Call> void ForEachListener(Call call);

    ISplitOwner* m_pOwner;
    INetworkSender* m_pSender;
    std::vector<ISplitListener*> m_Listeners;

    QString m_strSplitName;
    QString m_strSplitAddress;
    int16_t m_iNumberSplits = 0;
    int16_t m_iSplitNumber = 0;

    std::vector<BreakInfo> m_Breaks; // break number n is m_Breaks[n - 1]
    SerialDate m_sdCurrentBreak;
    enLogStatus m_LogStatus = lsStopped;
    // Until the split's first successful cue, every break list it reports
    // cues it to the network's current break.
    bool m_bFirstBreakCuePending = true;

    std::array<cCartGroupSplit, MaxCartGroupNo> m_CartGroups;    // group n is m_CartGroups[n - 1]
    std::array<QString, MaxCartGroupRangeNo> m_RangeTitles;      // range n is m_RangeTitles[n - 1]
    std::array<CartGroupPlayer, CartGroupPlayerCount> m_Players; // player n is m_Players[n - 1]
};

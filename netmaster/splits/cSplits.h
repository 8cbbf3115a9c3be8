#pragma once
// The one split collection of the network master: the connected splits in
// the order they joined, the network's current break, the network log status
// and the priority-split state. It turns each break command of the master, a
// slave link, a main-window button or a hardware line into the matching
// command for every split.
//
// Fan-out rule: every command calls the matching cSplit member on every split
// in list order and passes it NotifyNetwork True exactly when the split's
// connection reference differs from the command's CommReference, so every
// split except the source is told while the source's image still follows.
// The collection's own NotifyNetwork only decides whether this network
// master's own master is told. Local buttons and hardware lines use 0.
//
// Runs on the user-interface thread only. The loops over the split list work
// on a snapshot, so a listener or a send can never invalidate them.

#include "netmaster/contracts/ISplitOwner.h"
#include "netmaster/splits/PlayFlag.h"
#include "common/helpers/SerialDate.h"
#include "netmaster/contracts/SplitTypes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class INetworkSender;
class ISplitsHardware;
class ISplitsSettings;
class ISplitsView;
class cSplit;

// What the collection reaches outside itself. Each may be null (tests, start-up
// order): sends then fail, nothing is refreshed, no line is set, no split is
// the priority split and no cart group has a network-wide name. None is
// owned; all must outlive the collection.
struct SplitsServices
{
    INetworkSender* Sender = nullptr;
    ISplitsHardware* Hardware = nullptr;
    ISplitsView* View = nullptr;
    ISplitsSettings* Settings = nullptr;
};

class cSplits : public ISplitOwner
{
public:
    explicit cSplits(const SplitsServices& services);
    ~cSplits() override;
    cSplits(const cSplits&) = delete;
    cSplits& operator=(const cSplits&) = delete;

    // True from a successful BreakPlay until a re-cue, a dump or the break's
    // completion.
    bool LogRunning = false;

    // Membership. Splits are numbered 1 to NumberSplits by position.
    int16_t NumberSplits() const { return static_cast<int16_t>(m_Splits.size()); }
    // The split at that position; null outside 1 to NumberSplits. The pointer
    // stays valid while the split is in the collection.
    cSplit* Split(int16_t iSplit) const;
    // Shares ownership, for a view that shows the split and may outlive its
    // membership; null outside 1 to NumberSplits.
    std::shared_ptr<cSplit> SplitShared(int16_t iSplit) const;
    // Adds a split at the end; returns its number.
    int16_t AddSplit(int32_t CommReference, const QString& SplitName, const QString& SplitAddress);
    // Removes the first split on that connection after completing whatever it
    // still owes the plays it takes part in (the break when it holds it, each
    // player holding a cart group); False when no split has that reference.
    // A length question that waited only for this split's break list is
    // answered.
    bool RemoveSplitByCommRef(int32_t CommRef);
    // The network layer calls this when any connection closes (splits, slave
    // masters, the master link, the on-air playout's control): length
    // questions that connection asked are dropped unanswered, so an answer
    // never reaches whoever takes the reference next. The split on it is
    // removed with RemoveSplitByCommRef as before.
    void ConnectionClosed(int32_t CommRef);
    // The first split on that connection; null when none.
    cSplit* GetSplitByCommRef(int32_t CommRef) const;
    // True while a split whose address is the profile's priority address
    // (compared exactly; an empty setting names none) is in the collection.
    // Worked out from the splits present, so a second service on the same
    // host keeps it True when the first leaves.
    bool PriorityIsConnected() const;

    // Break commands. CommReference is the source's connection reference
    // (enCommReference: -1 on-air playout, 0 local, 1 serial slot, 2 master
    // link, 3 and above a split or slave).
    // Marks the splits that hold the current break; False while the network plays.
    bool BreakCueInPlayers(bool NotifyNetwork, int32_t CommReference);
    // Plays the current break on every split that holds it; False while the
    // network plays.
    bool BreakPlay(bool NotifyNetwork, int32_t CommReference);
    bool BreakReCueCurrent(bool NotifyNetwork, int32_t CommReference);
    // bCueNextBreak has no effect.
    bool BreakDump(bool NotifyNetwork, bool bCueNextBreak, int32_t CommReference);
    bool BreakCuePrevious(bool NotifyNetwork, int32_t CommReference);
    // Makes sdBreak the network's current break and cues every split to it;
    // True when at least one split cued it. A cue from the master's side
    // (-1, 1, 2) ends the first-cue period. QueueIfLogRunning changes nothing.
    bool BreakCueSD(SerialDate sdBreak, bool ExactTime, bool ForceSet, bool NotifyNetwork, bool bUpdateDisplay,
                    int32_t CommReference, bool QueueIfLogRunning) override;

    SerialDate GetCurrentBreakDate() const override { return m_sdCurrentBreak; }
    // The smallest log status over all splits; lsStopped with none.
    enLogStatus LogStatus() const;
    bool FirstBreakCuePending() const override { return m_bFirstBreakCuePending; }
    void SetFirstBreakCuePending(bool bNewValue) override { m_bFirstBreakCuePending = bNewValue; }

    // The break that the last accepted BreakPlay started. The stage reports
    // of a play ("LOG PLAYENDING", "LOG PLAYED", "LOG PLAYCOMPLETE") name it,
    // even when the master cues another break while it plays. Day 0 before
    // the first play.
    SerialDate GetPlayingBreakDate() const { return m_sdPlayingBreak; }

    // The break range every split is asked for; all zero until it is set.
    SerialDate BreaksRangeStartDate() const { return m_sdBreaksRangeStart; }
    SerialDate BreaksRangeEndDate() const { return m_sdBreaksRangeEnd; }

    // --- Progress of plays ----------------------------------------------------
    // The splits' reports become one report of each stage for this network
    // master's own master: "LOG PLAYENDING <break>,<seconds>", "LOG PLAYED
    // <break>" and "LOG PLAYCOMPLETE <break>" for the break the last
    // BreakPlay started, "CG PLAYENDING <group>,<seconds>", "CG PLAYED
    // <group>" and "CG PLAYCOMPLETE <group>" for a cart group. A stage is
    // reported when every split taking part has reached it, or, while a
    // priority split is connected, by the priority split's own progress (see
    // cSplits.cpp for the three break conditions). Each stage is reported at
    // most once per play; nothing is reported before the first BreakPlay,
    // and no report names cart group 0. "LOG PLAYED" pulses the "Audio Run
    // Ended" outputs, "CG PLAYED" switches the group's "Group Active"
    // outputs off.
    //
    // Reports of the present break play from the split at SplitNumber; each
    // sets that split's flag.
    void NotifyBreakNearEnd(int16_t SplitNumber, float SecondsRemaining) override;
    void NotifyBreakReachedExtro(int16_t SplitNumber) override;
    void NotifyBreakAudioCompleted(int16_t SplitNumber) override;
    void CheckAllBreaksReachedExtro();
    // Reports of the group in cart-group player Player (1 or 2) of the split
    // at SplitNumber; other numbers are ignored.
    void NotifyCartGroupNearEnd(int16_t SplitNumber, int16_t Player, float SecondsRemaining) override;
    void NotifyCartGroupReachedExtro(int16_t SplitNumber, int16_t Player) override;
    void NotifyCartGroupAudioCompleted(int16_t SplitNumber, int16_t Player) override;
    // Frees the player on that split and clears its flags; nothing is sent.
    void ClearCartGroupPlayer(int16_t SplitNumber, int16_t Player);

    // Summaries for the status reports. CorrectBreak: any split takes part in
    // the break play. NearEnd, ReachedExtro, AudioCompleted: every split has
    // the flag (True with no split).
    bool CorrectBreak() const;
    bool NearEnd() const;
    bool ReachedExtro() const;
    bool AudioCompleted() const;
    // Player 1 or 2 over the splits in list order: the first group that is
    // not 0 (0 when none); the flag on every split (True with no split); the
    // first status that is playing or cued (lsStopped when none). A player
    // number other than 1 or 2 gives 0, False and 0.
    int16_t CGActive(int16_t Player) const;
    bool CGNearEnd(int16_t Player) const;
    bool CGReachedExtro(int16_t Player) const;
    bool CGAudioCompleted(int16_t Player) const;
    enLogStatus CGStatus(int16_t Player) const;

    // --- Break lists and merged lengths -------------------------------------------
    // Asks every split for its breaks from sdStart to sdEnd and keeps the range
    // (the times of day are not compared). False, and nothing changes, when
    // the start's day is not above 0 or the end's day is before the start's.
    bool RequestBreaksRange(SerialDate sdStart, SerialDate sdEnd);
    // Keeps a length question until every split has sent its break list:
    // aryBreaks is the question's items (item 0 its keyword, then break dates
    // as the asker wrote them); IsRangeRequest asks for every break from the
    // first date to the second. Questions queue up; each is answered
    // "SET LOG BLS,..." to its own asker. With no split in the collection
    // the question is answered at once. False, and nothing kept, without a date.
    bool SetLastRequestedBreaks(const QStringList& aryBreaks, bool IsRangeRequest, int32_t SourceReference);
    // A split's break list has arrived: the waiting questions are answered
    // once no split still owes its list; without a question the master is
    // told "LOG EDITED".
    void NotifyBreaksRecieved(int16_t SplitNumber) override;
    // One break merged over the splits that hold it and have an address:
    // shortest is the smallest shortest length above 0 (0 when none is), so
    // the order of the splits does not matter; longest the largest; priority
    // the priority split's priority length (its longest when it has none),
    // -1 when no priority split holds the break. False, outputs untouched,
    // for a date whose day is not above 0.
    bool GetBreakLengths(SerialDate sdBreak, float& ShortestLength, float& LongestLength, float& PriorityLength) const;
    // Every break of any split from sdStart to sdEnd (both included), earliest
    // first, merged over all splits by each split's length of the break:
    // shortest 0 when any split lacks the break, else the smallest; longest
    // the largest; priority the priority split's or -1. Empty (no list) with
    // no split or for a range RequestBreaksRange would refuse.
    std::optional<std::vector<MergedBreak>> GetBreakLengthsRange(SerialDate sdStart, SerialDate sdEnd) const;
    // Sends "LOG EDITED" to the master; the send's result.
    bool NotifyMasterBreaksChanged(int16_t SplitNumber);

    // --- Cart groups --------------------------------------------------------------
    // Group numbers run from 1 to 400; every command refuses others with
    // False and neither sends nor changes anything.
    // The player the group is cued in on the first split that has it cued; 0
    // when none.
    int16_t IsCartGroupCued(int16_t GroupNo) const;
    // The lowest player in use on no split; 0 when none; 1 with no split.
    int16_t GetAvailableCartGroupPlayer() const;
    // Plays the group in one player on every split: the player it is cued in,
    // else one free everywhere (False when there is none). Switches the
    // group's "Group Active" outputs on. A split that cannot take it counts as
    // finished at once. bNotifyNetwork only goes to the debug log.
    bool CartGroupPlay(int16_t GroupNo, bool bNotifyNetwork, int32_t CommReference);
    // Cues it the same way without playing.
    bool CartGroupCue(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference);
    // Tells the master ("CG DUMP" with NotifyNetwork, then always "CG DUMPED"),
    // frees the group on every split and switches its outputs off.
    bool CartGroupDump(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference);
    // "CG DUMPALL" / "CG DUMPED ALL": every group; all "Group Active"
    // outputs go off.
    bool CartGroupDumpAll(bool NotifyNetwork, int32_t CommReference);
    // "CG DUMPALLCUED" / "CG DUMPED ALLCUED": cued groups only.
    bool CartGroupDumpAllCued(bool NotifyNetwork, int32_t CommReference);
    // Tells every split but the source to stop all output; all "Group Active"
    // outputs go off. NotifyNetwork has no effect; nothing goes to the master.
    bool KillAllOutput(bool NotifyNetwork, int32_t CommReference);
    // The group has a network-wide name (unless MustHaveHDRefs) or some split
    // holds items for it.
    bool IsCartGroupInUse(int16_t GroupNumber, bool MustHaveHDRefs) const;
    // The group merged over all splits, as GetBreakLengths merges a break;
    // 0, 0 and -1 when no split holds it. ReturnActualLengths has no effect.
    bool GetCartGroupLength(int16_t GroupNumber, float& ShortestLength, float& LongestLength, float& PriorityLength,
                            bool ReturnActualLengths = false) const;

private:
    // Which stage reports of one play have gone to the master.
    struct StagesSent
    {
        bool NearEnd = false;
        bool Played = false;
        bool Complete = false;
    };
    // A length question waiting for the splits' break lists.
    struct BreaksQuestion
    {
        QStringList Items;
        bool IsRange = false;
        int32_t Asker = 0;
    };

    void CheckAllBreaksAudioCompleted();
    void CheckAllGroupsReachedExtro(int16_t Player, int16_t GroupNo);
    void CheckAllGroupsAudioCompleted(int16_t Player, int16_t GroupNo);
    void CartGroupTitleReported(int16_t SplitNumber, int16_t GroupNo, const QString& GroupTitle) override;

    // The priority splits as the setting and the splits present give them.
    // Worked out again only when the setting's value, the membership (a
    // split joined, left or is leaving) or a split's address changed, so a
    // report costs one read of the setting, not a look at every split.
    struct PriorityState
    {
        QString Address;           // the setting it was worked out for
        uint64_t ListStamp = 0;    // m_iListStamp then
        uint64_t AddressStamp = 0; // cSplit::AddressStamp() then
        bool Valid = false;
        // The priority splits present (not the leaving one), in list order;
        // empty outside priority mode.
        std::vector<const cSplit*> Splits;
        uint64_t Epoch = 0; // moves each time it is worked out
    };
    // Where a look for a split that holds the break and has not reached a
    // stage stopped: the splits before Next were found done, which holds
    // until a play flag is undone (PlayFlagStamp) or the priority state is
    // worked out again (Epoch). So every split is passed over once per play
    // and stage, not once per report.
    struct StageScan
    {
        size_t Next = 0;
        uint64_t FlagStamp = ~uint64_t(0);
        uint64_t Epoch = ~uint64_t(0);
    };

    const PriorityState& Priority() const;
    // The split is the priority split (its address is the priority address).
    bool IsPrioritySplit(const cSplit& split) const;
    // The split's reports decide: outside priority mode every split, in it
    // the priority splits (not one that is leaving).
    bool Counts(const cSplit& split, const PriorityState& priority) const;
    // Every split that counts and holds the break has the stage flag.
    bool AllHoldersReached(StageScan& scan, StageFlag cSplit::*pFlag, const PriorityState& priority) const;
    // The player choice of CartGroupPlay and CartGroupCue; 0 when none.
    int16_t ChooseCartGroupPlayer(int16_t GroupNo) const;
    // Cues the group in player P on every split that does not have it cued there.
    void CueStep(int16_t GroupNo, int16_t Player, int32_t CommReference);
    void SetGroupActiveOutputs(int32_t GroupNo, bool bOn);
    // True when no split still owes its break list.
    bool AllBreaksRecieved() const;
    void AnswerBreaksQuestions();
    QString BreaksAnswer(const BreaksQuestion& question) const;

    // The split at a position, or null.
    cSplit* SplitAt(int SplitNumber) const;
    // A copy of the list that loops may walk while splits react.
    std::vector<std::shared_ptr<cSplit>> Snapshot() const { return m_Splits; }
    // NotifyNetwork for one split under the fan-out rule.
    static bool FanOut(const cSplit& split, int32_t CommReference);
    // Clears the four play flags of every split and marks those that hold the
    // network's current break.
    void MarkSplitsWithCurrentBreak();
    bool IsPrioritySplitAddress(const QString& strAddress) const;
    bool SendToMaster(const QString& strMessage);
    // The playing break as the stage reports name it, made once per break.
    const QString& PlayingBreakText() const;
    void PulseAudioRunEnded();

    SplitsServices m_Services;
    std::vector<std::shared_ptr<cSplit>> m_Splits; // split number n is m_Splits[n - 1]
    SerialDate m_sdCurrentBreak;
    SerialDate m_sdPlayingBreak;
    mutable SerialDate m_sdPlayingBreakTextOf;
    mutable QString m_strPlayingBreakText;
    SerialDate m_sdBreaksRangeStart;
    SerialDate m_sdBreaksRangeEnd;
    bool m_bFirstBreakCuePending = true;
    // The split RemoveSplitByCommRef is completing; it no longer makes the
    // priority split connected.
    const cSplit* m_pLeavingSplit = nullptr;
    // Moves whenever the list or the leaving split changes.
    uint64_t m_iListStamp = 0;
    mutable PriorityState m_Priority;
    // GetSplitByCommRef's index of the splits by reference, made again when
    // the list changed (m_iListStamp then).
    mutable std::unordered_map<int32_t, cSplit*> m_ByCommRef;
    mutable uint64_t m_iByCommRefStamp = 0;
    mutable bool m_bByCommRefMade = false;
    mutable StageScan m_NearEndScan;
    mutable StageScan m_ExtroScan;
    mutable StageScan m_CompletedScan;
    // Stage reports of the last break play; all sent until the first play,
    // since there is no played break to name.
    StagesSent m_BreakStagesSent{true, true, true};
    // Stage reports of each cart group's last play (group n at index n).
    std::array<StagesSent, MaxCartGroupNo + 1> m_GroupStagesSent{};
    std::vector<BreaksQuestion> m_BreaksQuestions;
};

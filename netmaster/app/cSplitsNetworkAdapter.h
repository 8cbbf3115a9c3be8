#pragma once
// The network layer's view of the one split collection (ISplitCollection)
// over cSplits. Commands and questions go straight to the collection and to
// the split on the message's connection.
//
// The current on-air items and the day's communication-log file live in the
// program's cComLogFile (SetComLog): a "SET LOG CURRENTITEMS" report is kept
// there and every answer to "GET LOG CURRENTITEMS" is read from it, so item
// texts received from a peer go on exactly as they came. Without one there
// are no items to give and a report of them is dropped. Communication-log
// lines go to the writer given with SetComLogFileWriter, else to the
// cComLogFile, else to the debug log; the lines the messenger holds for the
// present event (SetMessenger) go before each of them, so the file keeps the
// order in which the lines were asked for.

#include "netmaster/contracts/ISplitCollection.h"

#include <functional>

class cComLogFile;
class cNetworkMessenger;
class cSplits;

class cSplitsNetworkAdapter : public ISplitCollection
{
public:
    // The collection must outlive the adapter.
    explicit cSplitsNetworkAdapter(cSplits& splits);

    void SetComLogFileWriter(std::function<void(const QString&)> writer) { m_ComLogWriter = std::move(writer); }
    // The program's communication log and on-air items (null: none); it must
    // outlive the adapter.
    void SetComLog(cComLogFile* comLog) { m_ComLog = comLog; }
    // The messenger that writes its own lines here (null: none); set back to
    // null before it goes away.
    void SetMessenger(cNetworkMessenger* messenger) { m_Messenger = messenger; }

    int16_t NumberSplits() const override;
    QString SplitName(int16_t splitNumber) const override;
    bool HasSplitOnCommRef(int32_t commRef) const override;

    SerialDate GetCurrentBreakDate() const override;
    bool BreakCueSD(const SerialDate& sdBreak, bool ExactTime, bool ForceSet, bool NotifyNetwork, bool bUpdateDisplay,
                    int32_t CommReference, bool QueueIfLogRunning) override;
    bool BreakPlay(bool NotifyNetwork, int32_t CommReference) override;
    bool BreakReCueCurrent(bool NotifyNetwork, int32_t CommReference) override;
    bool BreakCuePrevious(bool NotifyNetwork, int32_t CommReference) override;
    bool BreakDump(bool NotifyNetwork, bool bCueNextBreak, int32_t CommReference) override;
    bool BreakCueInPlayers(bool NotifyNetwork, int32_t CommReference) override;
    bool KillAllOutput(bool NotifyNetwork, int32_t CommReference) override;
    bool LogRunning() const override;

    bool CartGroupPlay(int16_t GroupNo, bool bNotifyNetwork, int32_t CommReference) override;
    bool CartGroupCue(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference) override;
    bool CartGroupDump(int16_t GroupNo, bool NotifyNetwork, int32_t CommReference) override;
    bool CartGroupDumpAll(bool NotifyNetwork, int32_t CommReference) override;
    bool CartGroupDumpAllCued(bool NotifyNetwork, int32_t CommReference) override;

    bool NotifyBreakPlayFailed(int32_t commRef, const SerialDate& sdBreak) override;
    bool NotifyBreakCueFailed(int32_t commRef, const SerialDate& sdBreak) override;
    bool NotifyCartGroupPlayFailed(int32_t commRef, int16_t GroupNo) override;
    bool NotifyCartGroupCueFailed(int32_t commRef, int16_t GroupNo) override;
    bool SetSplitHealth(int32_t commRef, enSplitHealth health) override;

    enLogStatus LogStatus() const override;
    bool NearEnd() const override;
    bool ReachedExtro() const override;
    bool AudioCompleted() const override;
    enLogStatus CGStatus(int16_t player) const override;
    int16_t CGActive(int16_t player) const override;
    bool CGNearEnd(int16_t player) const override;
    bool CGReachedExtro(int16_t player) const override;
    bool CGAudioCompleted(int16_t player) const override;

    SerialDate BreaksRangeStartDate() const override;
    SerialDate BreaksRangeEndDate() const override;
    void GetBreakLengths(const SerialDate& sdBreak, float& ShortestLength, float& LongestLength,
                         float& PriorityLength) override;
    bool GetBreakLengthsRange(const SerialDate& sdStart, const SerialDate& sdEnd,
                              std::vector<MergedBreak>& Breaks) override;
    void SetLastRequestedBreaks(const QStringList& aryBreaks, bool IsRangeRequest, int32_t SourceReference) override;
    bool RequestBreaksRange(const SerialDate& sdStart, const SerialDate& sdEnd) override;
    bool IsCartGroupInUse(int16_t GroupNumber, bool MustHaveHDRefs) const override;
    void GetCartGroupLength(int16_t GroupNumber, float& ShortestLength, float& LongestLength, float& PriorityLength,
                            bool ReturnActualLengths) override;
    QString GetCurrentZorbaneItemsSerialisation() const override;
    void SetCurrentZorbaneItems(const QString& LogItemInformation) override;
    bool PriorityIsConnected() const override;

    bool SetLogStatus(int32_t commRef, const QStringList& aryParms) override;
    bool SetBreaksRange(int32_t commRef, const QStringList& aryBreaks) override;
    bool RequestSplitBreaksRange(int32_t commRef, const SerialDate& sdStart, const SerialDate& sdEnd) override;
    bool NotifyBreakNearEnd(int32_t commRef, const SerialDate& sdBreak, float SecondsRemaining) override;
    bool NotifyBreakReachedExtro(int32_t commRef, const SerialDate& sdBreak) override;
    bool NotifyBreakPlayCompleted(int32_t commRef, const SerialDate& sdBreak) override;
    bool SetCGStatus(int32_t commRef, const QStringList& aryParms) override;
    bool ClearCartGroupInfo(int32_t commRef) override;
    bool SetCartGroupInfo(int32_t commRef, int16_t GroupNo, const QString& GroupTitle, float ShortestLength,
                          float LongestLength, float PriorityLength) override;
    bool SetCartGroupRange(int32_t commRef, int16_t RangeNo, const QString& RangeTitle) override;
    bool NotifyCartGroupNearEnd(int32_t commRef, int16_t GroupNo, float SecondsRemaining) override;
    bool NotifyCartGroupReachedExtro(int32_t commRef, int16_t GroupNo) override;
    bool NotifyCartGroupPlayCompleted(int32_t commRef, int16_t GroupNo) override;
    bool NotifyCartGroupDumped(int32_t commRef, int16_t GroupNo) override;
    bool NotifyCartGroupDumpedAll(int32_t commRef) override;
    bool NotifyCartGroupDumpedAllCued(int32_t commRef) override;
    QString SplitAddress(int32_t commRef) const override;
    bool SetSplitNumberSplits(int32_t commRef, int16_t NumberSplits) override;
    bool SetSplitName(int32_t commRef, const QString& SplitName) override;

    int16_t FirstSplitBreakIndexByTime(float seconds) const override;
    float FirstSplitBreakTime(int16_t index) const override;
    void WriteToComLogFile(const QString& strComLog) override;

private:
    cSplits& m_Splits;
    std::function<void(const QString&)> m_ComLogWriter;
    cComLogFile* m_ComLog = nullptr;
    cNetworkMessenger* m_Messenger = nullptr;
};

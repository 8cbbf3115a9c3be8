#pragma once
// The one interpreter of the text protocol (the network master window's
// ProcessMessage). Every message that reaches the network master from a peer
// comes through here: whole messages of the on-air playout on the control
// server (source -1), lines of the link to a higher network master (2) and
// lines of splits, slave network masters and the network director on
// incoming connections (3 and above).
//
// For each message it answers the keep-alive, writes the "PrcMsg:" log line,
// cuts the message into words and items (CommandMessage), applies the loop
// gate, and dispatches on the command word through one table, in order; a
// word in no entry is relayed to every other comm connection. The result
// tells whether the message was handled: on a comm link the caller answers an
// unhandled line with "+FAIL " and the line; the interpreter itself sends no
// "+FAIL".
//
// Plain logic: it reaches the network through cNetworkMessenger and the split
// collection through ISplitCollection. User-interface thread only; one
// message is handled to its end before the next.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/helpers/SerialDate.h"

class CommandMessage;
class INetworkMasterWindow;
class cNetworkMessenger;
class cNetworkControl;
class cSettings;
class ISplitCollection;

class cCommandInterpreter
{
public:
    explicit cCommandInterpreter(cNetworkMessenger& messenger);

    // MessageReference names the source in the log line only; SilentMode is
    // not read; SourceReference is the sender's connection reference (every
    // answer goes back to it, every relay leaves it out, and the split that
    // sent a report is found by it); FailNotification marks a command that
    // the peer answered with "+FAIL". Returns true when handled.
    bool ProcessMessage(const QString& MessageReference, const QString& strMessage, bool SilentMode,
                        int32_t SourceReference, bool FailNotification);

    // The window that reopens the links after a master change, shows a
    // detected loop and refreshes the master panel; null (tests, start-up)
    // means a master change clears the loop state itself and nothing is shown.
    void SetWindow(INetworkMasterWindow* window) { m_Window = window; }
    // This machine's own numeric addresses, asked when a master change names
    // a target (default: the addresses of the network interfaces).
    void SetMachineAddresses(std::function<QStringList()> addresses) { m_MachineAddresses = std::move(addresses); }

    // Texts of the warning boxes.
    static const QString& SerialNotConfiguredText();
    static QString LoopDetectedText(const QString& RemoteName);

private:
    // One parsed message on its way through the handlers.
    struct Request
    {
        const CommandMessage& Message;
        int32_t Source;
        bool FailNotification;
        int16_t Group = 0; // the cart group, for entries that read one
    };
    using Handler = bool (cCommandInterpreter::*)(const Request&);

    // A command word (with its synonyms) and its handler.
    struct CommandEntry
    {
        std::vector<const char*> Words;
        Handler Handle;
    };

    // A question ("GET") or report ("SET"): the second word and the keyword
    // of item 0 choose the handler. An entry without keywords takes any list
    // text, also none.
    struct KeywordEntry
    {
        std::vector<const char*> SecondWords;
        std::vector<const char*> Keywords;
        Handler Handle;
    };

    // Which profile flag lets a break command through.
    enum class Gate
    {
        None,
        LogPlay,
        LogOther
    };

    // A second word of "LOG" or "CG": commands are gated and relayed upward
    // before they are carried out; reports of splits are neither. An entry
    // that names a cart group has it read from the list text first, and a
    // number that is no 16-bit group refuses the message before anything
    // else happens.
    struct SubCommandEntry
    {
        std::vector<const char*> Words;
        Gate CommandGate;
        bool IsCommand;
        bool ReadsGroup;
        Handler Handle;
    };

    static const std::vector<CommandEntry>& CommandTable();
    static const std::vector<SubCommandEntry>& LogTable();
    static const std::vector<SubCommandEntry>& LogFailureTable();
    static const std::vector<SubCommandEntry>& CartGroupTable();
    static const std::vector<SubCommandEntry>& CartGroupFailureTable();
    static const std::vector<KeywordEntry>& QueryTable();
    static const std::vector<KeywordEntry>& ReportTable();
    static const std::vector<SubCommandEntry>& SingleWordTable();
    static const KeywordEntry* FindKeywordEntry(const std::vector<KeywordEntry>& table, const CommandMessage& message);

    bool DispatchSubCommand(const std::vector<SubCommandEntry>& table, const Request& request);
    // A "LOG" or "CG" message: a command through the table, or a "+FAIL"
    // answer of a split through the failure table.
    bool DispatchSubCommandOrFailure(const std::vector<SubCommandEntry>& table,
                                     const std::vector<SubCommandEntry>& failureTable, const Request& request);
    bool GateIsOpen(Gate gate) const;
    void RelayUpward(const Request& request);
    bool RelayToOtherConnections(const Request& request);
    void TakeKeepAliveAnswer(int32_t source);
    static SerialDate ReadDate(const QString& text);
    // The cart group named by the list text (its leading number; none gives
    // 0); false when the number does not fit a 16-bit group number.
    static bool ReadGroup(const CommandMessage& message, int16_t* group);

    cNetworkControl* Control() const;
    ISplitCollection* Splits() const;
    cSettings* Settings() const;
    bool Answer(const Request& request, const QString& message, bool AddToLog = true);
    bool SourceIsSplit(const Request& request) const;
    // The name of cart group 1 to 400 as the splits reported it; empty before
    // the settings were read.
    QString CartGroupName(int16_t group) const;
    // Range test of a break-length question: the earliest and latest of the
    // items from index 1 on that read as dates; true when one of them lies
    // outside the requested range.
    bool BreaksOutsideRequestedRange(const CommandMessage& message, SerialDate* spanStart, SerialDate* spanEnd) const;
    // The break named by "AD_PLAY" and "AD_CUE" arguments: day and seconds,
    // or seconds on the current break's day. Empty when there is no token or
    // a token is no number of its kind.
    std::optional<SerialDate> ReadSingleWordBreak(const QString& arguments) const;
    // The cart group of a single-word command: the leading number of the text.
    static std::optional<int16_t> ReadSingleWordGroup(const QString& text);
    void ShowWarning(const QString& text) const;

    // --- Command words ---------------------------------------------------
    bool AnswerKeepAliveQuestion(const Request& request);
    bool HandleMasterChange(const Request& request);
    bool RelayDisplayMessage(const Request& request);
    bool HandleQuery(const Request& request);
    bool HandleSetMessage(const Request& request);
    bool RefuseCartMessage(const Request& request);
    bool HandleCartGroupMessage(const Request& request);
    bool HandleCartGroupRangeMessage(const Request& request);
    bool HandleLogMessage(const Request& request);
    bool HandleSingleWordCommand(const Request& request);

    // --- Questions ("GET", "REQUEST") ----------------------------------------
    bool AnswerTime(const Request& request);
    bool AnswerNetMasterConfig(const Request& request);
    bool AnswerSplitCount(const Request& request);
    bool AnswerSplitCountAll(const Request& request);
    bool AnswerSplitNames(const Request& request);
    bool AnswerLogTime(const Request& request);
    bool AnswerLogStatus(const Request& request);
    bool AnswerCurrentItems(const Request& request);
    bool AnswerBreakLength(const Request& request);
    bool AnswerBreakLengths(const Request& request);
    bool AnswerBreakLengthsRange(const Request& request);
    bool AnswerCartGroupStatus(const Request& request);
    bool AnswerEachCartGroup(const Request& request);
    bool AnswerCartGroupList(const Request& request);
    bool AnswerCartGroupRanges(const Request& request);

    // --- Reports ("SET") ---------------------------------------------------------
    bool TakeNothing(const Request& request);
    bool TakeCurrentItems(const Request& request);
    bool TakeBreaksRange(const Request& request);
    bool TakeLogStatus(const Request& request);
    bool TakeCartGroupInfo(const Request& request);
    bool TakeCartGroupList(const Request& request);
    bool TakeCartGroupStatus(const Request& request);
    bool TakeRangeList(const Request& request);
    bool TakeSplitCounts(const Request& request);
    bool TakeSplitNames(const Request& request);
    bool TakeSlaveGUIDs(const Request& request);

    // --- Single-word commands -------------------------------------------------
    bool AdPlay(const Request& request);
    bool AdCue(const Request& request);
    bool AdReCue(const Request& request);
    bool AdDump(const Request& request);
    bool AdPrevious(const Request& request);
    bool SingleCartGroupPlay(const Request& request);
    bool SingleCartGroupCue(const Request& request);
    bool SingleCartGroupDump(const Request& request);
    bool SingleCartGroupDumpAll(const Request& request);
    bool SingleKill(const Request& request);
    bool SingleRelay(const Request& request);
    bool AnswerServiceName(const Request& request);
    bool AnswerSingleBreakLength(const Request& request);
    bool RefuseCartLength(const Request& request);
    bool AnswerSingleCartGroupLength(const Request& request);
    bool AnswerSingleCartGroupInfo(const Request& request);

    // --- Break commands ("LOG") --------------------------------------------
    bool LogPlay(const Request& request);
    bool LogCue(const Request& request);
    bool LogReCue(const Request& request);
    bool LogDump(const Request& request);
    bool LogPrevious(const Request& request);
    bool BreakNearEndReport(const Request& request);
    bool BreakReachedExtroReport(const Request& request);
    bool BreakPlayCompletedReport(const Request& request);
    bool BreakDumpedReport(const Request& request);
    bool BreakListEditedReport(const Request& request);
    bool LogPlayFailed(const Request& request);
    bool LogCueFailed(const Request& request);

    // --- Cart-group commands ("CG", "CARTGROUP") -------------------------------
    bool CartGroupPlay(const Request& request);
    bool CartGroupCue(const Request& request);
    bool CartGroupDump(const Request& request);
    bool CartGroupDumpAll(const Request& request);
    bool CartGroupDumpAllCued(const Request& request);
    bool CartGroupNearEndReport(const Request& request);
    bool CartGroupReachedExtroReport(const Request& request);
    bool CartGroupPlayCompletedReport(const Request& request);
    bool CartGroupDumpedReport(const Request& request);
    bool CartGroupListEditedReport(const Request& request);
    bool CartGroupPlayFailed(const Request& request);
    bool CartGroupCueFailed(const Request& request);

    cNetworkMessenger& m_Messenger;
    INetworkMasterWindow* m_Window = nullptr;
    std::function<QStringList()> m_MachineAddresses;
};

/*
 * ProcessMessage screens each message: the keep-alive answer, the log line, empty text, "+"
 * answers and the loop gate. It then calls the handler of the first CommandTable entry whose word
 * matches; unmatched messages are relayed to other comm connections unless they are failure
 * notices. "LOG" and "CG" go through DispatchSubCommandOrFailure, which picks the normal or
 * failure table; DispatchSubCommand then reads the cart group, applies the profile gate and relays
 * commands upward before the handler runs. Break and cart-group handlers pass NotifyNetwork false
 * and the source reference to the split collection.
 */
#include "netmaster/network/protocol/cCommandInterpreter.h"

#include "netmaster/network/protocol/CommandMessage.h"
#include "netmaster/network/links/INetworkLinks.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/contracts/WireNumbers.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "common/helpers/cqdDateFunctions.h"

// The messenger is held by reference, so it must outlive the interpreter; m_Window stays null
// until SetWindow is called.
cCommandInterpreter::cCommandInterpreter(cNetworkMessenger& messenger) : m_Messenger(messenger) { }

// These accessors ask the messenger on every call rather than caching, so a handler sees whatever
// it holds now, null included.
cNetworkControl* cCommandInterpreter::Control() const
{
    return m_Messenger.NetworkControl();
}

ISplitCollection* cCommandInterpreter::Splits() const
{
    return m_Messenger.Splits();
}

cSettings* cCommandInterpreter::Settings() const
{
    return m_Messenger.Settings();
}

bool cCommandInterpreter::Answer(const Request& request, const QString& message, bool AddToLog)
{
    // Every answer goes back to the connection the message came from.
    return m_Messenger.SendMessageToNetwork(message, request.Source, AddToLog);
}

bool cCommandInterpreter::SourceIsSplit(const Request& request) const
{
    const ISplitCollection* splits = Splits();
    // False both when there is no split collection and when no split sits on the source reference.
    return splits && splits->HasSplitOnCommRef(request.Source);
}

// ---------------------------------------------------------------------------
// Dispatch tables. The order is the order of matching: the first entry whose
// word matches wins. A new command word is one entry here.

const std::vector<cCommandInterpreter::CommandEntry>& cCommandInterpreter::CommandTable()
{
    // Built once, on the first call. The matching loop stops at the first entry whose word fits,
    // so a word listed in two entries would go to the earlier one.
    static const std::vector<CommandEntry> table = {
        {{"?"}, &cCommandInterpreter::AnswerKeepAliveQuestion},
        {{"CFG", "CONFIG"}, &cCommandInterpreter::HandleMasterChange},
        {{"DIS", "DISPLAY"}, &cCommandInterpreter::RelayDisplayMessage},
        {{"GET", "REQUEST"}, &cCommandInterpreter::HandleQuery},
        {{"SET"}, &cCommandInterpreter::HandleSetMessage},
        {{"CART"}, &cCommandInterpreter::RefuseCartMessage},
        {{"CARTGROUP", "CG"}, &cCommandInterpreter::HandleCartGroupMessage},
        {{"CARTGROUPRANGE", "CGR"}, &cCommandInterpreter::HandleCartGroupRangeMessage},
        {{"LOG"}, &cCommandInterpreter::HandleLogMessage},
        {{"AD_PLAY", "AD_RECUE", "AD_DUMP", "AD_PREVIOUS", "AD_CUE", "CART_GROUP", "CART_GROUP_CUE", "CART_GROUP_DUMP",
          "CART_GROUP_DUMPALL", "KILL", "DISPLAY_GROUP_RANGE", "SERVICE_NAME?", "GET_BREAK_LENGTH", "GET_CART_LENGTH",
          "GET_CARTGROUP_LENGTH", "GET_CARTGROUP_INFO"},
         &cCommandInterpreter::HandleSingleWordCommand},
    };
    return table;
}

const std::vector<cCommandInterpreter::SubCommandEntry>& cCommandInterpreter::LogTable()
{
    // Columns: words, gate, IsCommand, ReadsGroup, handler. The five commands are gated and
    // relayed upward; the reports of splits go straight to their handlers.
    static const std::vector<SubCommandEntry> table = {
        {{"GO", "PLAY"}, Gate::LogPlay, true, false, &cCommandInterpreter::LogPlay},
        {{"CUE"}, Gate::LogOther, true, false, &cCommandInterpreter::LogCue},
        {{"RECUE"}, Gate::LogOther, true, false, &cCommandInterpreter::LogReCue},
        {{"DUMP", "CLOSE", "KILL"}, Gate::LogOther, true, false, &cCommandInterpreter::LogDump},
        {{"PREVIOUS"}, Gate::LogOther, true, false, &cCommandInterpreter::LogPrevious},
        {{"PLAYENDING"}, Gate::None, false, false, &cCommandInterpreter::BreakNearEndReport},
        {{"PLAYED"}, Gate::None, false, false, &cCommandInterpreter::BreakReachedExtroReport},
        {{"PLAYCOMPLETE"}, Gate::None, false, false, &cCommandInterpreter::BreakPlayCompletedReport},
        {{"DUMPED"}, Gate::None, false, false, &cCommandInterpreter::BreakDumpedReport},
        {{"EDITED"}, Gate::None, false, false, &cCommandInterpreter::BreakListEditedReport},
    };
    return table;
}

const std::vector<cCommandInterpreter::SubCommandEntry>& cCommandInterpreter::LogFailureTable()
{
    // Failure entries are not commands, so a "+FAIL" answer is neither gated nor relayed upward.
    static const std::vector<SubCommandEntry> table = {
        {{"GO", "PLAY"}, Gate::None, false, false, &cCommandInterpreter::LogPlayFailed},
        {{"CUE"}, Gate::None, false, false, &cCommandInterpreter::LogCueFailed},
    };
    return table;
}

const std::vector<cCommandInterpreter::SubCommandEntry>& cCommandInterpreter::CartGroupTable()
{
    // PLAY, CUE and DUMP read the group first; all five commands use Gate::None, so they are never
    // refused by the profile flags, but they are still relayed upward.
    static const std::vector<SubCommandEntry> table = {
        {{"PLAY"}, Gate::None, true, true, &cCommandInterpreter::CartGroupPlay},
        {{"CUE"}, Gate::None, true, true, &cCommandInterpreter::CartGroupCue},
        {{"DUMP", "CLOSE", "KILL"}, Gate::None, true, true, &cCommandInterpreter::CartGroupDump},
        {{"DUMPALL"}, Gate::None, true, false, &cCommandInterpreter::CartGroupDumpAll},
        {{"DUMPALLCUED"}, Gate::None, true, false, &cCommandInterpreter::CartGroupDumpAllCued},
        {{"PLAYENDING"}, Gate::None, false, false, &cCommandInterpreter::CartGroupNearEndReport},
        {{"PLAYED"}, Gate::None, false, false, &cCommandInterpreter::CartGroupReachedExtroReport},
        {{"PLAYCOMPLETE"}, Gate::None, false, false, &cCommandInterpreter::CartGroupPlayCompletedReport},
        {{"DUMPED"}, Gate::None, false, false, &cCommandInterpreter::CartGroupDumpedReport},
        {{"EDITED"}, Gate::None, false, false, &cCommandInterpreter::CartGroupListEditedReport},
    };
    return table;
}

const std::vector<cCommandInterpreter::SubCommandEntry>& cCommandInterpreter::CartGroupFailureTable()
{
    // These read the group like their commands, but they are not relayed upward.
    static const std::vector<SubCommandEntry> table = {
        {{"PLAY"}, Gate::None, false, true, &cCommandInterpreter::CartGroupPlayFailed},
        {{"CUE"}, Gate::None, false, true, &cCommandInterpreter::CartGroupCueFailed},
    };
    return table;
}

// ---------------------------------------------------------------------------

bool cCommandInterpreter::ProcessMessage(const QString& MessageReference, const QString& strMessage, bool SilentMode,
                                         int32_t SourceReference, bool FailNotification)
{
    Q_UNUSED(SilentMode);

    // A keep-alive answer is taken before the log line, so it never writes "PrcMsg:".
    if (strMessage == QLatin1String("*")) {
        TakeKeepAliveAnswer(SourceReference);
        return true;
    }
    // "?" questions skip the log as well, but they still go on to dispatch, where
    // AnswerKeepAliveQuestion replies "*".
    if (strMessage != QLatin1String("?"))
        m_Messenger.AddToCommLog(QStringLiteral("PrcMsg:") + MessageReference + QLatin1Char(':') + strMessage);

    // False here lets the caller answer the empty line with "+FAIL".
    if (strMessage.isEmpty())
        return false;
    // A status answer of a peer ("+OK" and the like) needs nothing more.
    if (strMessage.startsWith(QLatin1Char('+')))
        return true;

    const CommandMessage message(strMessage);
    // While a loop is known, every other word is refused at this point, before any table lookup or
    // relay.
    if (m_Messenger.State().LoopDetected && !message.CommandIs({"CFG", "CONFIG", "GET"}))
        return false;

    // Request holds a reference to message, which lives only until ProcessMessage returns; no
    // handler may keep it.
    const Request request{message, SourceReference, FailNotification};
    for (const CommandEntry& entry : CommandTable()) {
        if (CommandMessage::IsOneOf(message.CommandWord(), entry.Words))
            return (this->*entry.Handle)(request);
    }
    // A failure notice that matches no entry is neither handled nor relayed.
    if (FailNotification)
        return false;
    return RelayToOtherConnections(request);
}

void cCommandInterpreter::TakeKeepAliveAnswer(int32_t source)
{
    // Only incoming connections (3 and above) are tracked for health; answers from the control
    // server and the master link are ignored.
    if (source < 3)
        return;
    ConnectionInfo* slot = m_Messenger.State().Slot(source);
    // A slot whose LastHealthSent has no positive date is skipped, so no round trip is computed
    // from an unset send time.
    if (!slot || slot->LastHealthSent.Date <= 0)
        return;
    slot->LastHealthReply = qdDateFunctions.NowSerialDate();
    slot->RoundTrip = qdDateFunctions.SecondsSince(slot->LastHealthSent);
    // Resetting the count makes GradeSplitHealth give good at the next question; the split is
    // marked good at once as well.
    slot->NumHealthPending = 0;
    if (ISplitCollection* splits = Splits())
        splits->SetSplitHealth(source, shGood);
}

bool cCommandInterpreter::RelayToOtherConnections(const Request& request)
{
    // The message as received, to every comm connection but its source; the
    // control server never gets a relay, and a relay is not logged.
    m_Messenger.Links().CommSend(request.Message.Message() + QStringLiteral("\r\n"), crAll, request.Source);
    // Always true: a relayed message counts as handled, so the caller sends no "+FAIL".
    return true;
}

void cCommandInterpreter::RelayUpward(const Request& request)
{
    const cNetworkControl* control = Control();
    // Relayed upward only in network-master mode.
    if (!control || control->MasterMode != mmNetworkMaster)
        return;
    // Never sent back the way it came: messages from the on-air program or the master link stay
    // here.
    if (request.Source == crOnAirProgram || request.Source == crMasterLink)
        return;
    m_Messenger.SendMessageToMaster(request.Message.Message());
}

bool cCommandInterpreter::GateIsOpen(Gate gate) const
{
    if (gate == Gate::None)
        return true;
    const cNetworkControl* control = Control();
    if (!control)
        return false;
    // Gated commands are refused when there are no control settings.
    return gate == Gate::LogPlay ? control->RespondLogPlayCommands : control->RespondLogOtherCommands;
}

bool cCommandInterpreter::DispatchSubCommand(const std::vector<SubCommandEntry>& table, const Request& request)
{
    for (const SubCommandEntry& entry : table) {
        if (!CommandMessage::IsOneOf(request.Message.SecondWord(), entry.Words))
            continue;
        // A copy, so that Group can be filled in; both copies refer to the same message.
        Request withGroup = request;
        // A list text whose leading number does not fit 16 bits refuses the message before any
        // gate, relay or handler.
        if (entry.ReadsGroup && !ReadGroup(request.Message, &withGroup.Group))
            return false;
        if (entry.IsCommand) {
            if (!GateIsOpen(entry.CommandGate))
                return false;
            // The upward relay happens before the handler runs and whatever its result, so the
            // master sees the command even if it fails here.
            RelayUpward(request);
        }
        return (this->*entry.Handle)(withGroup);
    }
    // A second word in no entry is refused; the caller may then answer "+FAIL".
    return false;
}

bool cCommandInterpreter::DispatchSubCommandOrFailure(const std::vector<SubCommandEntry>& table,
                                                      const std::vector<SubCommandEntry>& failureTable,
                                                      const Request& request)
{
    if (!request.FailNotification)
        return DispatchSubCommand(table, request);
    // Only a split's "+FAIL" answer to a command of the failure table is taken.
    if (!SourceIsSplit(request))
        return false;
    // A failure notice from a source that is not a split was refused just above.
    return DispatchSubCommand(failureTable, request);
}

SerialDate cCommandInterpreter::ReadDate(const QString& text)
{
    return qdDateFunctions.TextToSerialDate(text);
}

bool cCommandInterpreter::ReadGroup(const CommandMessage& message, int16_t* group)
{
    // Example: "CG PLAY 12" gives 12; an empty list gives 0, which is passed on; "40000" does not
    // fit int16, so ReadGroup returns false.
    const std::optional<int16_t> value = WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(message.ListText()));
    if (!value)
        return false;
    *group = *value;
    return true;
}

// ---------------------------------------------------------------------------
// Command words

bool cCommandInterpreter::AnswerKeepAliveQuestion(const Request& request)
{
    // The "*" answer is never logged, which matches the unlogged "?" in ProcessMessage.
    return m_Messenger.SendMessageToNetwork(QStringLiteral("*"), request.Source, false);
}

bool cCommandInterpreter::RelayDisplayMessage(const Request& request)
{
    // A failure notice of a display message is not relayed again.
    if (request.FailNotification)
        return false;
    return RelayToOtherConnections(request);
}

bool cCommandInterpreter::RefuseCartMessage(const Request& request)
{
    // Single carts are not played across the network: never handled, never relayed.
    Q_UNUSED(request);
    // False lets the caller answer "+FAIL" on a comm link.
    return false;
}

bool cCommandInterpreter::HandleCartGroupMessage(const Request& request)
{
    return DispatchSubCommandOrFailure(CartGroupTable(), CartGroupFailureTable(), request);
}

bool cCommandInterpreter::HandleLogMessage(const Request& request)
{
    return DispatchSubCommandOrFailure(LogTable(), LogFailureTable(), request);
}

// ---------------------------------------------------------------------------
// Break commands. Each reaches the split collection with NotifyNetwork False
// and the message's source as CommReference: the source is left out of the
// fan-out, and this network master's own master is not told.

bool cCommandInterpreter::LogPlay(const Request& request)
{
    ISplitCollection* splits = Splits();
    if (!splits)
        return false;
    // With a date, a break other than the current one is cued first. The play goes ahead even if
    // that cue fails, since its result is not checked.
    if (!request.Message.ListText().isEmpty()) {
        const SerialDate date = ReadDate(request.Message.ListText());
        // A play of the current break needs no cue.
        if (!qdDateFunctions.IsSame(date, splits->GetCurrentBreakDate()))
            splits->BreakCueSD(date, true, false, false, true, request.Source, false);
    }
    return splits->BreakPlay(false, request.Source);
}

bool cCommandInterpreter::LogCue(const Request& request)
{
    ISplitCollection* splits = Splits();
    // A cue must name its break; an empty list is refused.
    if (!splits || request.Message.ListText().isEmpty())
        return false;
    // Item 0 is the break, so that a second item may follow: "0" there cues
    // the break without cueing it in the players.
    const SerialDate date = ReadDate(request.Message.Item(0));
    // When the cue fails, the master gets no status and the players are not cued.
    if (!splits->BreakCueSD(date, true, false, false, true, request.Source, true))
        return false;
    // The log status reaches the master after the cue and before the players are cued.
    m_Messenger.SendLogStatusToMaster();
    // Example: "LOG CUE <date> 0" cues the break only; "<date> 1" or no second item also cues it
    // in the players.
    const bool skipPlayers =
        request.Message.HasItem(1) && WireNumbers::LeadingNumberValue(request.Message.Item(1)) == 0.0;
    if (!skipPlayers)
        splits->BreakCueInPlayers(false, request.Source);
    return true;
}

bool cCommandInterpreter::LogReCue(const Request& request)
{
    ISplitCollection* splits = Splits();
    return splits && splits->BreakReCueCurrent(false, request.Source);
}

bool cCommandInterpreter::LogDump(const Request& request)
{
    ISplitCollection* splits = Splits();
    if (!splits)
        return false;
    if (!request.Message.ListText().isEmpty()) {
        // A dump that names a break dumps only the current one.
        const SerialDate date = ReadDate(request.Message.ListText());
        // A date other than the current break refuses the dump and leaves the break alone.
        if (!qdDateFunctions.IsSame(date, splits->GetCurrentBreakDate()))
            return false;
    }
    return splits->BreakDump(false, true, request.Source);
}

bool cCommandInterpreter::LogPrevious(const Request& request)
{
    ISplitCollection* splits = Splits();
    return splits && splits->BreakCuePrevious(false, request.Source);
}

bool cCommandInterpreter::LogPlayFailed(const Request& request)
{
    // A play failure with no date is still taken, so it returns true and nothing is reported.
    if (!request.Message.ListText().isEmpty())
        Splits()->NotifyBreakPlayFailed(request.Source, ReadDate(request.Message.ListText()));
    return true;
}

bool cCommandInterpreter::LogCueFailed(const Request& request)
{
    // A cue failure must name its break; otherwise it is refused.
    if (request.Message.ListText().isEmpty())
        return false;
    Splits()->NotifyBreakCueFailed(request.Source, ReadDate(request.Message.ListText()));
    return true;
}

// ---------------------------------------------------------------------------
// Cart-group commands: not gated; the group is not range-tested here (the
// split collection refuses groups outside 1 to 400).

bool cCommandInterpreter::CartGroupPlay(const Request& request)
{
    ISplitCollection* splits = Splits();
    // Without a split collection the command is refused; otherwise its own result is returned.
    return splits && splits->CartGroupPlay(request.Group, false, request.Source);
}

bool cCommandInterpreter::CartGroupCue(const Request& request)
{
    ISplitCollection* splits = Splits();
    return splits && splits->CartGroupCue(request.Group, false, request.Source);
}

bool cCommandInterpreter::CartGroupDump(const Request& request)
{
    ISplitCollection* splits = Splits();
    return splits && splits->CartGroupDump(request.Group, false, request.Source);
}

bool cCommandInterpreter::CartGroupDumpAll(const Request& request)
{
    ISplitCollection* splits = Splits();
    return splits && splits->CartGroupDumpAll(false, request.Source);
}

bool cCommandInterpreter::CartGroupDumpAllCued(const Request& request)
{
    ISplitCollection* splits = Splits();
    return splits && splits->CartGroupDumpAllCued(false, request.Source);
}

bool cCommandInterpreter::CartGroupPlayFailed(const Request& request)
{
    // The group was read by DispatchSubCommand, because the failure table's entries have
    // ReadsGroup set.
    Splits()->NotifyCartGroupPlayFailed(request.Source, request.Group);
    return true;
}

bool cCommandInterpreter::CartGroupCueFailed(const Request& request)
{
    Splits()->NotifyCartGroupCueFailed(request.Source, request.Group);
    return true;
}

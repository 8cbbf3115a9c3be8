// The single-word command set: one command word and blank-separated
// arguments, answered in the same form. The commands act on the same split
// collection as "LOG" and "CG" but are never passed up to a higher network
// master; "AD_CUE" is refused while a break plays instead of being queued.
#include "netmaster/network/protocol/cCommandInterpreter.h"

#include "netmaster/network/protocol/CommandMessage.h"
#include "common/DebugLog.h"
#include "common/GetParameterValue.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "netmaster/network/protocol/NumericText.h"
#include "netmaster/contracts/WireNumbers.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

namespace {

// Every length in an answer goes through WireNumbers::FormatSingle, so break and cart-group
// answers write numbers the same way.
QString Length(float value)
{
    return WireNumbers::FormatSingle(value);
}

} // namespace

// The table is built once, on the first call, as a function-local static. HandleSingleWordCommand
// walks it in order, and each command word appears in only one entry.
const std::vector<cCommandInterpreter::SubCommandEntry>& cCommandInterpreter::SingleWordTable()
{
    // Gate, then handler; the IsCommand and ReadsGroup columns are not used here.
    static const std::vector<SubCommandEntry> table = {
        {{"AD_PLAY"}, Gate::LogPlay, true, false, &cCommandInterpreter::AdPlay},
        {{"AD_CUE"}, Gate::None, true, false, &cCommandInterpreter::AdCue},
        {{"AD_RECUE"}, Gate::LogOther, true, false, &cCommandInterpreter::AdReCue},
        {{"AD_DUMP"}, Gate::LogOther, true, false, &cCommandInterpreter::AdDump},
        {{"AD_PREVIOUS"}, Gate::LogOther, true, false, &cCommandInterpreter::AdPrevious},
        {{"CART_GROUP"}, Gate::None, true, false, &cCommandInterpreter::SingleCartGroupPlay},
        {{"CART_GROUP_CUE"}, Gate::None, true, false, &cCommandInterpreter::SingleCartGroupCue},
        {{"CART_GROUP_DUMP"}, Gate::None, true, false, &cCommandInterpreter::SingleCartGroupDump},
        {{"CART_GROUP_DUMPALL"}, Gate::None, true, false, &cCommandInterpreter::SingleCartGroupDumpAll},
        {{"KILL"}, Gate::None, true, false, &cCommandInterpreter::SingleKill},
        {{"DISPLAY_GROUP_RANGE"}, Gate::None, false, false, &cCommandInterpreter::SingleRelay},
        {{"SERVICE_NAME?"}, Gate::None, false, false, &cCommandInterpreter::AnswerServiceName},
        {{"GET_BREAK_LENGTH"}, Gate::None, false, false, &cCommandInterpreter::AnswerSingleBreakLength},
        {{"GET_CART_LENGTH"}, Gate::None, false, false, &cCommandInterpreter::RefuseCartLength},
        {{"GET_CARTGROUP_LENGTH"}, Gate::None, false, false, &cCommandInterpreter::AnswerSingleCartGroupLength},
        {{"GET_CARTGROUP_INFO"}, Gate::None, false, false, &cCommandInterpreter::AnswerSingleCartGroupInfo},
    };
    return table;
}

// Nothing is handled on a failure notification or while there is no split collection. The first
// entry whose words include the command word decides the outcome. A closed gate returns false
// without trying later entries, and a word not in the table also returns false.
bool cCommandInterpreter::HandleSingleWordCommand(const Request& request)
{
    if (request.FailNotification || !Splits())
        return false;
    for (const SubCommandEntry& entry : SingleWordTable()) {
        if (!CommandMessage::IsOneOf(request.Message.CommandWord(), entry.Words))
            continue;
        if (!GateIsOpen(entry.CommandGate))
            return false;
        return (this->*entry.Handle)(request);
    }
    return false;
}

// Tokens are split on blanks with empty parts dropped. One token gives the seconds on the current
// break's day. Two or more tokens give the day and then the seconds, and any further tokens are
// ignored. For example, "45000 3600" gives {45000, 3600}, while "3600" gives {current day, 3600}.
// If either number cannot be read or converted, the result has no value.
std::optional<SerialDate> cCommandInterpreter::ReadSingleWordBreak(const QString& arguments) const
{
    const QStringList tokens = arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return std::nullopt;
    std::optional<int32_t> day;
    std::optional<float> seconds;
    if (tokens.size() == 1) {
        // Seconds alone name that time on the current break's day.
        day = Splits()->GetCurrentBreakDate().Date;
        if (const std::optional<double> value = NumericText::Value(tokens.at(0)))
            seconds = WireNumbers::ToSingle(*value);
    } else {
        if (const std::optional<double> value = NumericText::Value(tokens.at(0)))
            day = WireNumbers::ToInt32(*value);
        if (const std::optional<double> value = NumericText::Value(tokens.at(1)))
            seconds = WireNumbers::ToSingle(*value);
    }
    if (!day || !seconds)
        return std::nullopt;
    return SerialDate{*day, *seconds};
}

// Only the leading number of the text counts. The result has no value when WireNumbers::ToInt16
// gives none.
std::optional<int16_t> cCommandInterpreter::ReadSingleWordGroup(const QString& text)
{
    return WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(text));
}

// With no arguments, the break already current is played. With arguments, an unreadable break
// returns false before anything plays. A break other than the current one is cued first, so that
// BreakPlay then plays the named break.
bool cCommandInterpreter::AdPlay(const Request& request)
{
    ISplitCollection* splits = Splits();
    if (!request.Message.Remainder().trimmed().isEmpty()) {
        const std::optional<SerialDate> named = ReadSingleWordBreak(request.Message.Remainder());
        if (!named)
            return false;
        // A play of the current break needs no cue.
        if (!qdDateFunctions.IsSame(*named, splits->GetCurrentBreakDate()))
            splits->BreakCueSD(*named, true, false, false, true, request.Source, false);
    }
    return splits->BreakPlay(false, request.Source);
}

bool cCommandInterpreter::AdCue(const Request& request)
{
    ISplitCollection* splits = Splits();
    // The running-log test comes before the arguments are read, so even a well-formed request is
    // refused while the log runs.
    if (splits->LogRunning()) {
        WriteDebug(QStringLiteral("AD_CUE:Ignored(Break running)"), dbmNormal, qdNone);
        return false;
    }
    const std::optional<SerialDate> named = ReadSingleWordBreak(request.Message.Remainder());
    if (!named)
        return false;
    return splits->BreakCueSD(*named, true, false, false, true, request.Source, false);
}

bool cCommandInterpreter::AdReCue(const Request& request)
{
    return Splits()->BreakReCueCurrent(false, request.Source);
}

bool cCommandInterpreter::AdDump(const Request& request)
{
    return Splits()->BreakDump(false, true, request.Source);
}

bool cCommandInterpreter::AdPrevious(const Request& request)
{
    return Splits()->BreakCuePrevious(false, request.Source);
}

// If the remainder has no readable group number, the && stops before the split collection is
// touched, and the command returns false. The cue and dump handlers below work the same way.
bool cCommandInterpreter::SingleCartGroupPlay(const Request& request)
{
    const std::optional<int16_t> group = ReadSingleWordGroup(request.Message.Remainder());
    return group && Splits()->CartGroupPlay(*group, false, request.Source);
}

bool cCommandInterpreter::SingleCartGroupCue(const Request& request)
{
    const std::optional<int16_t> group = ReadSingleWordGroup(request.Message.Remainder());
    return group && Splits()->CartGroupCue(*group, false, request.Source);
}

bool cCommandInterpreter::SingleCartGroupDump(const Request& request)
{
    const std::optional<int16_t> group = ReadSingleWordGroup(request.Message.Remainder());
    return group && Splits()->CartGroupDump(*group, false, request.Source);
}

// This command takes no argument: anything after the word is ignored.
bool cCommandInterpreter::SingleCartGroupDumpAll(const Request& request)
{
    return Splits()->CartGroupDumpAll(false, request.Source);
}

bool cCommandInterpreter::SingleKill(const Request& request)
{
    return Splits()->KillAllOutput(false, request.Source);
}

// This word is not acted on locally. It is passed to the other connections, and the relay's result
// is the handler's result.
bool cCommandInterpreter::SingleRelay(const Request& request)
{
    return RelayToOtherConnections(request);
}

bool cCommandInterpreter::AnswerServiceName(const Request& request)
{
    // Without a split there is no service to name: not handled.
    ISplitCollection* splits = Splits();
    if (splits->NumberSplits() < 1)
        return false;
    // Only split 1 is named, and splits are numbered from 1.
    return Answer(request, QStringLiteral("SERVICE_NAME ") + splits->SplitName(1));
}

// The day comes from the second word and the seconds from the list text. A day above 0 needs
// readable seconds. A day of 0 or less stands for the current break's day, with that same value
// used as the time. For example, "GET_BREAK_LENGTH 0" asks for time 0 on the current day. The
// answer lists the date, the time, the longest length and then the shortest. The priority length
// is not sent.
bool cCommandInterpreter::AnswerSingleBreakLength(const Request& request)
{
    ISplitCollection* splits = Splits();
    const CommandMessage& message = request.Message;
    const std::optional<int32_t> day = WireNumbers::ToInt32(WireNumbers::LeadingNumberValue(message.SecondWord()));
    if (!day)
        return false;
    SerialDate named;
    if (*day > 0) {
        const std::optional<float> seconds = WireNumbers::ToSingle(WireNumbers::LeadingNumberValue(message.ListText()));
        if (!seconds)
            return false;
        named = SerialDate{*day, *seconds};
    } else {
        // No day: the current break's day, with the day value as the seconds.
        named = SerialDate{splits->GetCurrentBreakDate().Date, float(*day)};
    }
    // If GetBreakLengths leaves these unset, the answer carries 0 for both lengths.
    float shortest = 0.0f;
    float longest = 0.0f;
    float priority = -1.0f;
    splits->GetBreakLengths(named, shortest, longest, priority);
    return Answer(request,
                  QStringLiteral("BREAK_LENGTH ") + QString::number(named.Date) + QLatin1Char(' ') +
                      Length(named.Time) + QLatin1Char(' ') + Length(longest) + QLatin1Char(' ') + Length(shortest));
}

// This always returns false, so a cart-length question is never answered here.
bool cCommandInterpreter::RefuseCartLength(const Request&)
{
    // Single carts are not known across the network.
    return false;
}

// The answer echoes the second word trimmed of blanks rather than the parsed number, so " 07" is
// answered as "07", not "7". The longest length comes before the shortest, and the priority length
// is left out.
bool cCommandInterpreter::AnswerSingleCartGroupLength(const Request& request)
{
    const CommandMessage& message = request.Message;
    const std::optional<int16_t> group = ReadSingleWordGroup(message.SecondWord());
    if (!group)
        return false;
    float shortest = 0.0f;
    float longest = 0.0f;
    float priority = -1.0f;
    Splits()->GetCartGroupLength(*group, shortest, longest, priority, false);
    // The group is echoed as the question wrote it.
    return Answer(request,
                  QStringLiteral("CARTGROUP_LENGTH ") + CommandMessage::TrimBlanks(message.SecondWord()) +
                      QLatin1Char(' ') + Length(longest) + QLatin1Char(' ') + Length(shortest));
}

// The group is read from a "Group=" parameter in the remainder. The answer is built from
// name=value pairs separated by blanks: Group, Length (which is the longest), Description,
// ShortestLength, LongestLength, and PriorityLength when present.
bool cCommandInterpreter::AnswerSingleCartGroupInfo(const Request& request)
{
    const QString value = GetParameterValue(request.Message.Remainder(), QStringLiteral("Group"), QStringLiteral("="),
                                            true, QStringLiteral(" "));
    const std::optional<int32_t> group = WireNumbers::ToInt32(WireNumbers::LeadingNumberValue(value));
    // The group is checked as an int32 before the int16 casts below, so those casts only ever see
    // numbers that IsCartGroupNo accepted.
    if (!group || !IsCartGroupNo(*group))
        return false;
    float shortest = 0.0f;
    float longest = 0.0f;
    float priority = -1.0f;
    Splits()->GetCartGroupLength(int16_t(*group), shortest, longest, priority, false);

    const QString separator = QStringLiteral("=");
    const QString delimiter = QStringLiteral(" ");
    QString answer = QStringLiteral("CARTGROUP_INFO");
    answer = qdGeneralFunctions.AddParameterValue(answer, QStringLiteral("Group"), QString::number(*group), separator,
                                                  0, delimiter);
    answer = qdGeneralFunctions.AddParameterValue(answer, QStringLiteral("Length"), Length(longest), separator, 0,
                                                  delimiter);
    answer = qdGeneralFunctions.AddParameterValue(answer, QStringLiteral("Description"), CartGroupName(int16_t(*group)),
                                                  separator, 0, delimiter);
    answer = qdGeneralFunctions.AddParameterValue(answer, QStringLiteral("ShortestLength"), Length(shortest), separator,
                                                  0, delimiter);
    answer = qdGeneralFunctions.AddParameterValue(answer, QStringLiteral("LongestLength"), Length(longest), separator,
                                                  0, delimiter);
    // The priority starts at -1, so PriorityLength appears only when GetCartGroupLength sets a
    // value of 0 or more.
    if (priority >= 0.0f) {
        answer = qdGeneralFunctions.AddParameterValue(answer, QStringLiteral("PriorityLength"), Length(priority),
                                                      separator, 0, delimiter);
    }
    return Answer(request, answer);
}

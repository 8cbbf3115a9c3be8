// Questions of a master, a slave network master or the network director
// ("GET" or "REQUEST"): each is answered with one "SET" message (or one per
// cart group) to its source only. Break lengths outside the span the splits
// were asked for are asked for first and answered later by the split
// collection.
#include "netmaster/network/protocol/cCommandInterpreter.h"

#include "netmaster/network/protocol/CommandMessage.h"
#include "common/FormatIsoDateTime.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "netmaster/contracts/WireNumbers.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

namespace {

// Every length field answered in this file goes out in WireNumbers' single-precision text form.
QString Length(float value)
{
    return WireNumbers::FormatSingle(value);
}

// Lengths a question passes into the split collection: shortest 0, longest 0,
// priority -1 (none).
struct Lengths
{
    float Shortest = 0.0f;
    float Longest = 0.0f;
    // These are passed by reference; any field the collection leaves unwritten reaches the answer
    // with these defaults.
    float Priority = -1.0f;
};

// The group of a cart-group question item: its leading number, 1 to 400.
std::optional<int16_t> QuestionGroup(const QString& item)
{
    // An item with no 16-bit leading number, or one IsCartGroupNo rejects, gives no group. The
    // caller then either refuses the question or skips the item.
    const std::optional<int16_t> group = WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(item));
    if (!group || !IsCartGroupNo(*group))
        return std::nullopt;
    return group;
}

// The cart groups some split has in use ("INUSE"), in number order.
std::vector<int16_t> CartGroupsInUse(const ISplitCollection& splits)
{
    std::vector<int16_t> groups;
    // Every number from 1 to MaxCartGroupNo is asked in turn, so the list comes out ascending and
    // is empty when no group is in use.
    for (int16_t group = 1; group <= MaxCartGroupNo; ++group) {
        if (splits.IsCartGroupInUse(group, false))
            groups.push_back(group);
    }
    return groups;
}

Lengths CartGroupLengths(ISplitCollection& splits, int16_t group)
{
    Lengths lengths;
    splits.GetCartGroupLength(group, lengths.Shortest, lengths.Longest, lengths.Priority, false);
    return lengths;
}

} // namespace

const std::vector<cCommandInterpreter::KeywordEntry>& cCommandInterpreter::QueryTable()
{
    // FindKeywordEntry scans this table in order and takes the first row whose second word and
    // item-0 keyword both match. The short forms sit beside the long ones, and "TIME" has no
    // keyword, so it matches on its second word alone.
    static const std::vector<KeywordEntry> table = {
        {{"TIME"}, {}, &cCommandInterpreter::AnswerTime},
        {{"SYSTEM", "SYS"}, {"NETMASTER", "NM"}, &cCommandInterpreter::AnswerNetMasterConfig},
        {{"SPLITS", "SERVICES"}, {"COUNT"}, &cCommandInterpreter::AnswerSplitCount},
        {{"SPLITS", "SERVICES"}, {"COUNTALL"}, &cCommandInterpreter::AnswerSplitCountAll},
        {{"SPLITS", "SERVICES"}, {"NAMES"}, &cCommandInterpreter::AnswerSplitNames},
        {{"LOG"}, {"TIME"}, &cCommandInterpreter::AnswerLogTime},
        {{"LOG"}, {"STATUS"}, &cCommandInterpreter::AnswerLogStatus},
        {{"LOG"}, {"CURRENTITEMS"}, &cCommandInterpreter::AnswerCurrentItems},
        {{"LOG"}, {"BREAKLENGTH", "BL"}, &cCommandInterpreter::AnswerBreakLength},
        {{"LOG"}, {"BREAKLENGTHS", "BLS"}, &cCommandInterpreter::AnswerBreakLengths},
        {{"LOG"}, {"BREAKLENGTHSRANGE", "BLSR"}, &cCommandInterpreter::AnswerBreakLengthsRange},
        {{"CARTGROUP", "CG"}, {"STATUS"}, &cCommandInterpreter::AnswerCartGroupStatus},
        {{"CARTGROUP", "CG"}, {"LENGTH", "GL", "INFO", "IN"}, &cCommandInterpreter::AnswerEachCartGroup},
        {{"CARTGROUP", "CG"}, {"LENGTHS", "GLS", "INFOS", "INS"}, &cCommandInterpreter::AnswerCartGroupList},
        {{"CARTGROUPRANGE", "CGR"}, {"INFOS", "INS"}, &cCommandInterpreter::AnswerCartGroupRanges},
    };
    return table;
}

const cCommandInterpreter::KeywordEntry* cCommandInterpreter::FindKeywordEntry(const std::vector<KeywordEntry>& table,
                                                                               const CommandMessage& message)
{
    // The first entry whose second word and keyword both match wins, so earlier rows take
    // precedence.
    for (const KeywordEntry& entry : table) {
        if (!CommandMessage::IsOneOf(message.SecondWord(), entry.SecondWords))
            continue;
        // An entry with no keywords matches on the second word alone, even when item 0 is missing.
        if (entry.Keywords.empty())
            return &entry;
        // Otherwise item 0 must exist and be one of the keywords. If no row matches, nullptr is
        // returned and HandleQuery answers false.
        if (message.HasItem(0) && CommandMessage::IsOneOf(message.Item(0), entry.Keywords))
            return &entry;
    }
    return nullptr;
}

bool cCommandInterpreter::HandleQuery(const Request& request)
{
    // Failure notifications are never answered.
    if (request.FailNotification)
        return false;
    const KeywordEntry* entry = FindKeywordEntry(QueryTable(), request.Message);
    if (!entry)
        return false;
    // The handler is called through its member pointer, and its result becomes the query's result.
    return (this->*entry->Handle)(request);
}

QString cCommandInterpreter::CartGroupName(int16_t group) const
{
    const cSettings* settings = Settings();
    // With no settings, or no record for the group, the name is empty.
    const cCartGroup* holder = settings ? settings->CartGroup(group) : nullptr;
    return holder ? holder->GroupName : QString();
}

bool cCommandInterpreter::BreaksOutsideRequestedRange(const CommandMessage& message, SerialDate* spanStart,
                                                      SerialDate* spanEnd) const
{
    // Splits() is used without a null check, so callers must have checked it first, as the
    // break-length answers do.
    const ISplitCollection* splits = Splits();
    const SerialDate rangeStart = splits->BreaksRangeStartDate();
    const SerialDate rangeEnd = splits->BreaksRangeEndDate();
    bool outside = false;
    bool any = false;
    // Items from 1 on are dates, while item 0 is the keyword. A date whose Date is 0 or below is
    // skipped and does not count toward the span.
    for (int i = 1; i < message.ItemCount(); ++i) {
        const SerialDate date = qdDateFunctions.TextToSerialDate(message.Item(i));
        if (date.Date <= 0)
            continue;
        // The first valid date sets both ends, and each later one only widens them. For example,
        // days 5, 3 and 9 give a span from 3 to 9.
        if (!any || qdDateFunctions.IsEarlier(date, *spanStart))
            *spanStart = date;
        if (!any || qdDateFunctions.IsLater(date, *spanEnd))
            *spanEnd = date;
        any = true;
        // The result is true if even one date falls before or after the range already held.
        // Whenever it is true, at least one date was valid, so the span is set.
        if (qdDateFunctions.IsEarlier(date, rangeStart) || qdDateFunctions.IsLater(date, rangeEnd))
            outside = true;
    }
    return outside;
}

// ---------------------------------------------------------------------------

bool cCommandInterpreter::AnswerTime(const Request& request)
{
    // The clock question is asked often; its answer stays out of the log.
    return Answer(request, QStringLiteral("SET TIME ") + FormatIsoDateTime(qdDateFunctions.NowSerialDate()), false);
}

// The messenger builds and sends this answer itself, addressed to the source only.
bool cCommandInterpreter::AnswerNetMasterConfig(const Request& request)
{
    return m_Messenger.SendNetMasterConfig(request.Source);
}

bool cCommandInterpreter::AnswerSplitCount(const Request& request)
{
    const ISplitCollection* splits = Splits();
    if (!splits)
        return false;
    // For example, three splits give "SET SPLITS COUNT,3".
    return Answer(request, QStringLiteral("SET SPLITS COUNT,") + QString::number(splits->NumberSplits()));
}

bool cCommandInterpreter::AnswerSplitCountAll(const Request& request)
{
    // The first figure comes from GetNumberSplitsConnected(true) and the second is the slave
    // count, e.g. "SET SPLITS COUNTALL,5,2".
    return Answer(request,
                  QStringLiteral("SET SPLITS COUNTALL,%1,%2")
                      .arg(m_Messenger.GetNumberSplitsConnected(true))
                      .arg(m_Messenger.GetNumberSlavesConnected()));
}

bool cCommandInterpreter::AnswerSplitNames(const Request& request)
{
    const ISplitCollection* splits = Splits();
    if (!splits)
        return false;
    QString message = QStringLiteral("SET SPLITS NAMES");
    // Splits 1 through NumberSplits are listed in order, and an empty name still gets its comma so
    // the positions stay aligned. With no splits, only the keyword is sent.
    for (int16_t i = 1; i <= splits->NumberSplits(); ++i)
        message += QLatin1Char(',') + splits->SplitName(i);
    return Answer(request, message);
}

bool cCommandInterpreter::AnswerLogTime(const Request& request)
{
    const ISplitCollection* splits = Splits();
    if (!splits)
        return false;
    return Answer(request, QStringLiteral("SET LOG TIME ") + FormatIsoDateTime(splits->GetCurrentBreakDate()));
}

bool cCommandInterpreter::AnswerLogStatus(const Request& request)
{
    return m_Messenger.SendLogStatus(request.Source);
}

bool cCommandInterpreter::AnswerCurrentItems(const Request& request)
{
    const ISplitCollection* splits = Splits();
    if (!splits)
        return false;
    // The serialisation is appended verbatim after a single comma.
    return Answer(request, QStringLiteral("SET LOG CURRENTITEMS,") + splits->GetCurrentZorbaneItemsSerialisation());
}

bool cCommandInterpreter::AnswerBreakLength(const Request& request)
{
    ISplitCollection* splits = Splits();
    const CommandMessage& message = request.Message;
    if (!splits || !message.HasItem(1))
        return false;
    // Item 1 is the break date. It is passed on even if it did not parse, and the answer echoes it
    // in ISO form.
    const SerialDate date = qdDateFunctions.TextToSerialDate(message.Item(1));
    Lengths lengths;
    splits->GetBreakLengths(date, lengths.Shortest, lengths.Longest, lengths.Priority);
    // The reply mirrors the question's form: a two-character item 0 ("BL") gets the short keyword,
    // and anything else the long one.
    const QString keyword =
        message.Item(0).size() == 2 ? QStringLiteral("SET LOG BL") : QStringLiteral("SET LOG BREAKLENGTH");
    return Answer(request,
                  keyword + QLatin1Char(',') + FormatIsoDateTime(date) + QLatin1Char(',') + Length(lengths.Shortest) +
                      QLatin1Char(',') + Length(lengths.Longest) + QLatin1Char(',') + Length(lengths.Priority));
}

bool cCommandInterpreter::AnswerBreakLengths(const Request& request)
{
    ISplitCollection* splits = Splits();
    const CommandMessage& message = request.Message;
    if (!splits || !message.HasItem(1))
        return false;

    SerialDate spanStart;
    SerialDate spanEnd;
    if (BreaksOutsideRequestedRange(message, &spanStart, &spanEnd)) {
        // The splits are asked for the span first; the collection answers
        // once every split has reported.
        splits->SetLastRequestedBreaks(message.Items(), false, request.Source);
        // The collection keeps the items and the source so it can reply later to the same
        // connection. The flag is false here and true in the span form below, and the request's
        // result is returned.
        return splits->RequestBreaksRange(spanStart, spanEnd);
    }

    // A three-character item 0 ("BLS") gets the short keyword.
    QString answer =
        message.Item(0).size() == 3 ? QStringLiteral("SET LOG BLS") : QStringLiteral("SET LOG BREAKLENGTHS");
    // Each date is echoed exactly as the question wrote it, followed by three '|'-separated
    // lengths, e.g. ",<date>|<shortest>|<longest>|<priority>".
    for (int i = 1; i < message.ItemCount(); ++i) {
        Lengths lengths;
        splits->GetBreakLengths(qdDateFunctions.TextToSerialDate(message.Item(i)), lengths.Shortest, lengths.Longest,
                                lengths.Priority);
        answer += QLatin1Char(',') + message.Item(i) + QLatin1Char('|') + Length(lengths.Shortest) + QLatin1Char('|') +
            Length(lengths.Longest) + QLatin1Char('|') + Length(lengths.Priority);
    }
    return Answer(request, answer);
}

bool cCommandInterpreter::AnswerBreakLengthsRange(const Request& request)
{
    ISplitCollection* splits = Splits();
    const CommandMessage& message = request.Message;
    // Both a start date (item 1) and an end date (item 2) are needed.
    if (!splits || !message.HasItem(2))
        return false;

    SerialDate spanStart;
    SerialDate spanEnd;
    // Both dates go through the range check, so either end lying outside the held range sends the
    // request to the splits instead.
    if (BreaksOutsideRequestedRange(message, &spanStart, &spanEnd)) {
        splits->SetLastRequestedBreaks(message.Items(), true, request.Source);
        return splits->RequestBreaksRange(spanStart, spanEnd);
    }

    std::vector<MergedBreak> breaks;
    // If the collection cannot give the list, nothing is sent and false is returned.
    if (!splits->GetBreakLengthsRange(qdDateFunctions.TextToSerialDate(message.Item(1)),
                                      qdDateFunctions.TextToSerialDate(message.Item(2)), breaks))
        return false;
    // The span question is answered with the list keyword.
    QString answer =
        message.Item(0).size() == 4 ? QStringLiteral("SET LOG BLS") : QStringLiteral("SET LOG BREAKLENGTHS");
    for (const MergedBreak& entry : breaks) {
        // Each merged break carries its own date in ISO form, rather than echoing question text as
        // the list form does.
        answer += QLatin1Char(',') + FormatIsoDateTime(entry.BreakDate) + QLatin1Char('|') + Length(entry.Shortest) +
            QLatin1Char('|') + Length(entry.Longest) + QLatin1Char('|') + Length(entry.Priority);
    }
    return Answer(request, answer);
}

bool cCommandInterpreter::AnswerCartGroupStatus(const Request& request)
{
    return m_Messenger.SendCartGroupStatus(request.Source);
}

bool cCommandInterpreter::AnswerEachCartGroup(const Request& request)
{
    ISplitCollection* splits = Splits();
    const CommandMessage& message = request.Message;
    if (!splits || !message.HasItem(1))
        return false;
    // INFO/IN also asks for the name and priority, while LENGTH/GL asks only for the two lengths.
    const bool information = message.ItemIs(0, {"INFO", "IN"});
    // A two-character item 0 ("GL" or "IN") selects the short reply keyword.
    const bool shortForm = message.Item(0).size() == 2;
    const QString keyword = information ? (shortForm ? QStringLiteral("CG IN") : QStringLiteral("CARTGROUP INFO"))
                                        : (shortForm ? QStringLiteral("CG GL") : QStringLiteral("CARTGROUP LENGTH"));

    std::vector<int16_t> groups;
    // "INUSE" expands to every group in use. Otherwise item 1 must be a valid group, or the
    // question is refused.
    if (message.ItemIs(1, {"INUSE"})) {
        groups = CartGroupsInUse(*splits);
    } else {
        const std::optional<int16_t> group = QuestionGroup(message.Item(1));
        if (!group)
            return false;
        groups.push_back(*group);
    }

    // One message is sent per group, and the result is that of the last send. With INUSE and no
    // group in use, nothing is sent and false is returned.
    bool result = false;
    for (int16_t group : groups) {
        const Lengths lengths = CartGroupLengths(*splits, group);
        // For example, group 7 in short length form gives "SET CG GL,7,<shortest>,<longest>".
        QString answer = QStringLiteral("SET ") + keyword + QLatin1Char(',') + QString::number(group) +
            QLatin1Char(',') + Length(lengths.Shortest) + QLatin1Char(',') + Length(lengths.Longest);
        if (information) {
            // The name is escaped with EscapeText before going on the wire, followed by the
            // priority.
            answer += QLatin1Char(',') + qdGeneralFunctions.EscapeText(CartGroupName(group)) + QLatin1Char(',') +
                Length(lengths.Priority);
        }
        result = Answer(request, answer);
    }
    return result;
}

bool cCommandInterpreter::AnswerCartGroupList(const Request& request)
{
    ISplitCollection* splits = Splits();
    const CommandMessage& message = request.Message;
    if (!splits || !message.HasItem(1))
        return false;
    const bool information = message.ItemIs(0, {"INFOS", "INS"});
    // A three-character item 0 ("GLS" or "INS") selects the short reply keyword.
    const bool shortForm = message.Item(0).size() == 3;
    const QString keyword = information ? (shortForm ? QStringLiteral("CG INS") : QStringLiteral("CARTGROUP INFOS"))
                                        : (shortForm ? QStringLiteral("CG GLS") : QStringLiteral("CARTGROUP LENGTHS"));

    std::vector<int16_t> groups;
    if (message.ItemIs(1, {"INUSE"})) {
        groups = CartGroupsInUse(*splits);
    } else {
        // Unlike the one-group question, invalid items are skipped rather than refusing the
        // question. A list with no valid items still answers with the bare keyword.
        for (int i = 1; i < message.ItemCount(); ++i) {
            if (const std::optional<int16_t> group = QuestionGroup(message.Item(i)))
                groups.push_back(*group);
        }
    }

    // All groups go in one message: entries are separated by commas and fields by '|'.
    QString answer = QStringLiteral("SET ") + keyword;
    for (int16_t group : groups) {
        const Lengths lengths = CartGroupLengths(*splits, group);
        answer += QLatin1Char(',') + QString::number(group) + QLatin1Char('|') + Length(lengths.Shortest) +
            QLatin1Char('|') + Length(lengths.Longest);
        if (information) {
            answer += QLatin1Char('|') + qdGeneralFunctions.EscapeText(CartGroupName(group)) + QLatin1Char('|') +
                Length(lengths.Priority);
        }
    }
    return Answer(request, answer);
}

bool cCommandInterpreter::AnswerCartGroupRanges(const Request& request)
{
    const cSettings* settings = Settings();
    const CommandMessage& message = request.Message;
    // INUSE keeps only ranges that have a name. Otherwise every range from 1 to
    // MaxCartGroupRangeNo is listed, with an empty title where none is set.
    const bool inUseOnly = message.ItemIs(1, {"INUSE"});
    // A three-character item 0 ("INS") selects the short keyword.
    QString answer =
        message.Item(0).size() == 3 ? QStringLiteral("SET CGR INS") : QStringLiteral("SET CARTGROUPRANGE INFOS");
    for (int range = 1; range <= MaxCartGroupRangeNo; ++range) {
        // Without settings every name is empty, so INUSE yields the bare keyword.
        const QString name = settings ? settings->CartGroupRangeName(range) : QString();
        if (inUseOnly && name.isEmpty())
            continue;
        answer += QLatin1Char(',') + QString::number(range) + QLatin1Char('|') + qdGeneralFunctions.EscapeText(name);
    }
    return Answer(request, answer);
}

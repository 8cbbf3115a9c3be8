// Reports of splits: "SET" answers with their break list, cart-group list,
// range titles and status, and the "LOG", "CG" and "CGR" progress and edit
// reports. Each goes to the split on the message's connection; a report from
// a connection that carries no split changes nothing.
#include "netmaster/network/protocol/cCommandInterpreter.h"

#include "netmaster/network/protocol/CommandMessage.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "netmaster/network/protocol/NumericText.h"
#include "netmaster/contracts/WireNumbers.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

namespace {

// A length field: its value when the text is numeric, else the default.
float LengthField(const QString& text, float fallback)
{
    const std::optional<double> value = NumericText::Value(text);
    if (!value)
        return fallback;
    // A numeric value that does not fit single precision also falls back to the default.
    return WireNumbers::ToSingle(*value).value_or(fallback);
}

std::optional<int16_t> LeadingInt16(const QString& text)
{
    // Gives no value when there is no leading number or it does not fit in 16 bits.
    return WireNumbers::ToInt16(WireNumbers::LeadingNumberValue(text));
}

// A title field: surrounding blanks removed, then the escapes undone.
QString TitleField(const QString& text)
{
    // Because trimming comes before unescaping, blanks that come from escapes survive.
    return qdGeneralFunctions.UnescapeText(CommandMessage::TrimBlanks(text));
}

} // namespace

const std::vector<cCommandInterpreter::KeywordEntry>& cCommandInterpreter::ReportTable()
{
    // Searched in order by FindKeywordEntry. Several rows share a handler: the break list and span
    // reports both go to TakeBreaksRange, and CG and CGR STATUS both go to TakeCartGroupStatus.
    // Only the long "SPLITS" second word is taken here.
    static const std::vector<KeywordEntry> table = {
        {{"TIME"}, {}, &cCommandInterpreter::TakeNothing},
        {{"LOG"}, {"CURRENTITEMS", "CURRENTITEM"}, &cCommandInterpreter::TakeCurrentItems},
        {{"LOG"}, {"BREAKLENGTHSRANGE", "BLSR", "BREAKLENGTHS", "BLS"}, &cCommandInterpreter::TakeBreaksRange},
        {{"LOG"}, {"STATUS"}, &cCommandInterpreter::TakeLogStatus},
        {{"CARTGROUP", "CG"}, {"LENGTH", "GL", "INFO", "IN"}, &cCommandInterpreter::TakeCartGroupInfo},
        {{"CARTGROUP", "CG"}, {"INFOS", "INS", "LENGTHS", "GLS"}, &cCommandInterpreter::TakeCartGroupList},
        {{"CARTGROUP", "CG"}, {"STATUS"}, &cCommandInterpreter::TakeCartGroupStatus},
        {{"CARTGROUPRANGE", "CGR"}, {"INFOS", "INS"}, &cCommandInterpreter::TakeRangeList},
        {{"CARTGROUPRANGE", "CGR"}, {"STATUS"}, &cCommandInterpreter::TakeCartGroupStatus},
        {{"SPLITS"}, {"COUNTALL"}, &cCommandInterpreter::TakeSplitCounts},
        {{"SPLITS"}, {"NAMES"}, &cCommandInterpreter::TakeSplitNames},
        {{"SLAVES"}, {"GUIDS"}, &cCommandInterpreter::TakeSlaveGUIDs},
    };
    return table;
}

bool cCommandInterpreter::HandleSetMessage(const Request& request)
{
    if (request.FailNotification)
        return false;
    // Every report counts as handled, whatever it holds; one without a list
    // text does nothing.
    if (!request.Message.ListText().isEmpty()) {
        // An unmatched report is still counted as handled, and the handler's own result is
        // discarded.
        if (const KeywordEntry* entry = FindKeywordEntry(ReportTable(), request.Message))
            (this->*entry->Handle)(request);
    }
    return true;
}

bool cCommandInterpreter::TakeNothing(const Request&)
{
    // This network master keeps its own clock.
    return true;
}

bool cCommandInterpreter::TakeCurrentItems(const Request& request)
{
    // The report is relayed to the other connections before the list text is stored whole.
    RelayToOtherConnections(request);
    if (ISplitCollection* splits = Splits())
        splits->SetCurrentZorbaneItems(request.Message.ListText());
    return true;
}

bool cCommandInterpreter::TakeBreaksRange(const Request& request)
{
    ISplitCollection* splits = Splits();
    // All items, including the item-0 keyword, go to the collection, and the result is false when
    // there is no collection.
    return splits && splits->SetBreaksRange(request.Source, request.Message.Items());
}

bool cCommandInterpreter::TakeLogStatus(const Request& request)
{
    ISplitCollection* splits = Splits();
    return splits && splits->SetLogStatus(request.Source, request.Message.Items());
}

bool cCommandInterpreter::TakeCartGroupStatus(const Request& request)
{
    ISplitCollection* splits = Splits();
    return splits && splits->SetCGStatus(request.Source, request.Message.Items());
}

bool cCommandInterpreter::TakeCartGroupInfo(const Request& request)
{
    const CommandMessage& message = request.Message;
    // Items 1 to 3 (group, shortest, longest) must be present, and the source must be a split.
    if (!message.HasItem(3) || !SourceIsSplit(request))
        return false;
    const std::optional<int16_t> group = LeadingInt16(message.Item(1));
    if (!group || !IsCartGroupNo(*group))
        return false;
    // A length that is not numeric is stored as -1.
    const float shortest = LengthField(message.Item(2), -1.0f);
    const float longest = LengthField(message.Item(3), -1.0f);
    // A missing title defaults to "Group N", e.g. "Group 12". A missing priority is -1.
    const QString title =
        message.HasItem(4) ? TitleField(message.Item(4)) : QStringLiteral("Group ") + QString::number(*group);
    const float priority = message.HasItem(5) ? LengthField(message.Item(5), -1.0f) : -1.0f;
    return Splits()->SetCartGroupInfo(request.Source, *group, title, shortest, longest, priority);
}

bool cCommandInterpreter::TakeCartGroupList(const Request& request)
{
    ISplitCollection* splits = Splits();
    const CommandMessage& message = request.Message;
    // The source's list is cleared first, and items are applied only if the clear succeeds. CG
    // EDITED is sent upward in either case.
    if (splits && message.HasItem(1) && splits->ClearCartGroupInfo(request.Source)) {
        for (int i = 1; i < message.ItemCount(); ++i) {
            if (message.Item(i).isEmpty())
                continue;
            // Each item reads "group|shortest|longest[|title[|priority]]". An entry with fewer
            // than three fields, or no leading group number, is skipped.
            const QStringList fields = message.Item(i).split(QLatin1Char('|'));
            if (fields.size() < 3)
                continue;
            const std::optional<int16_t> group = LeadingInt16(fields.at(0));
            if (!group)
                continue;
            // A length or priority that is present but not numeric is taken
            // as none (-1), as in the one-group report.
            const float shortest = LengthField(fields.at(1), -1.0f);
            const float longest = LengthField(fields.at(2), -1.0f);
            // An absent title is stored empty, unlike the "Group N" default in the one-group
            // report.
            const QString title = fields.size() > 3 ? TitleField(fields.at(3)) : QString();
            const float priority = fields.size() > 4 ? LengthField(fields.at(4), -1.0f) : -1.0f;
            splits->SetCartGroupInfo(request.Source, *group, title, shortest, longest, priority);
        }
    }
    m_Messenger.SendMessageToMaster(QStringLiteral("CG EDITED"));
    return true;
}

bool cCommandInterpreter::TakeRangeList(const Request& request)
{
    ISplitCollection* splits = Splits();
    cSettings* settings = Settings();
    const CommandMessage& message = request.Message;
    // Fewer than three list items refuses the report outright.
    if (!splits || !message.HasItem(3))
        return false;

    // For a split, all its range titles are cleared first, so ranges the report omits end up
    // empty.
    const bool fromSplit = splits->HasSplitOnCommRef(request.Source);
    if (fromSplit) {
        for (int16_t range = 1; range <= MaxCartGroupRangeNo; ++range)
            splits->SetCartGroupRange(request.Source, range, QString());
    }
    // The network-wide titles follow the priority split while it is connected.
    const bool namesFollowThisSplit = fromSplit && settings &&
        (!splits->PriorityIsConnected() ||
         splits->SplitAddress(request.Source).compare(settings->PrioritySplitIPAddress(), Qt::CaseInsensitive) == 0);

    bool changed = false;
    for (int i = 1; i < message.ItemCount(); ++i) {
        if (message.Item(i).isEmpty())
            continue;
        // An item not in "range|title" form gets range 0 and an empty title, and is still passed
        // to SetCartGroupRange.
        int16_t range = 0;
        QString title;
        const QStringList fields = message.Item(i).split(QLatin1Char('|'));
        if (fields.size() >= 2) {
            range = LeadingInt16(fields.at(0)).value_or(0);
            title = TitleField(fields.at(1));
        }
        // A source that is not a split parses its items but stores nothing.
        if (!fromSplit)
            continue;
        splits->SetCartGroupRange(request.Source, range, title);
        // Only valid range numbers whose title differs, ignoring case, change the settings; e.g.
        // "3|News" when the setting holds "news" changes nothing.
        if (namesFollowThisSplit && range >= 1 && range <= MaxCartGroupRangeNo &&
            title.compare(settings->CartGroupRangeName(range), Qt::CaseInsensitive) != 0) {
            settings->SetCartGroupRangeName(range, title);
            changed = true;
        }
    }
    // CGR EDITED goes upward only when a setting actually changed.
    if (changed)
        m_Messenger.SendMessageToMaster(QStringLiteral("CGR EDITED"));
    return true;
}

// ---------------------------------------------------------------------------
// Progress and edit reports of breaks ("LOG"). The date is item 0.

bool cCommandInterpreter::BreakNearEndReport(const Request& request)
{
    const CommandMessage& message = request.Message;
    if (!message.HasItem(1))
        return false;
    // Item 1 gives the seconds from its leading number in single precision. The item-0 date is
    // parsed later without being checked.
    const std::optional<float> seconds = WireNumbers::ToSingle(WireNumbers::LeadingNumberValue(message.Item(1)));
    if (!seconds)
        return false;
    ISplitCollection* splits = Splits();
    return splits &&
        splits->NotifyBreakNearEnd(request.Source, qdDateFunctions.TextToSerialDate(message.Item(0)), *seconds);
}

bool cCommandInterpreter::BreakReachedExtroReport(const Request& request)
{
    const CommandMessage& message = request.Message;
    if (!message.HasItem(0))
        return false;
    ISplitCollection* splits = Splits();
    // The date is passed on even if it did not parse.
    return splits && splits->NotifyBreakReachedExtro(request.Source, qdDateFunctions.TextToSerialDate(message.Item(0)));
}

bool cCommandInterpreter::BreakPlayCompletedReport(const Request& request)
{
    const CommandMessage& message = request.Message;
    if (!message.HasItem(0))
        return false;
    ISplitCollection* splits = Splits();
    return splits &&
        splits->NotifyBreakPlayCompleted(request.Source, qdDateFunctions.TextToSerialDate(message.Item(0)));
}

// Accepted and ignored.
bool cCommandInterpreter::BreakDumpedReport(const Request&)
{
    return true;
}

bool cCommandInterpreter::BreakListEditedReport(const Request& request)
{
    // The higher network master or the on-air program edited its log: there
    // is nothing to ask it.
    if (request.Source < 3)
        return true;
    // Any other source is asked again for its breaks over the whole range already held.
    ISplitCollection* splits = Splits();
    return splits &&
        splits->RequestSplitBreaksRange(request.Source, splits->BreaksRangeStartDate(), splits->BreaksRangeEndDate());
}

// ---------------------------------------------------------------------------
// Progress and edit reports of cart groups ("CG", "CARTGROUP"). The group is item 0.

bool cCommandInterpreter::CartGroupNearEndReport(const Request& request)
{
    const CommandMessage& message = request.Message;
    if (!message.HasItem(1))
        return false;
    const std::optional<int16_t> group = LeadingInt16(message.Item(0));
    // Group and seconds are both taken from leading numbers, and either failing refuses the
    // report.
    const std::optional<float> seconds = WireNumbers::ToSingle(WireNumbers::LeadingNumberValue(message.Item(1)));
    if (!group || !seconds)
        return false;
    ISplitCollection* splits = Splits();
    return splits && splits->NotifyCartGroupNearEnd(request.Source, *group, *seconds);
}

bool cCommandInterpreter::CartGroupReachedExtroReport(const Request& request)
{
    const CommandMessage& message = request.Message;
    if (!message.HasItem(0))
        return false;
    // This report's group must be a number as a whole.
    const std::optional<double> value = NumericText::Value(message.Item(0));
    // Unlike the other group reports, which take just a leading number, this one refuses text with
    // anything after the number.
    const std::optional<int16_t> group = value ? WireNumbers::ToInt16(*value) : std::nullopt;
    if (!group)
        return false;
    ISplitCollection* splits = Splits();
    return splits && splits->NotifyCartGroupReachedExtro(request.Source, *group);
}

bool cCommandInterpreter::CartGroupPlayCompletedReport(const Request& request)
{
    const CommandMessage& message = request.Message;
    if (!message.HasItem(0))
        return false;
    const std::optional<int16_t> group = LeadingInt16(message.Item(0));
    if (!group)
        return false;
    ISplitCollection* splits = Splits();
    return splits && splits->NotifyCartGroupPlayCompleted(request.Source, *group);
}

bool cCommandInterpreter::CartGroupDumpedReport(const Request& request)
{
    ISplitCollection* splits = Splits();
    const CommandMessage& message = request.Message;
    // Even with no collection or no item, the report counts as handled.
    if (!splits || !message.HasItem(0))
        return true;
    // The words ALL and ALLCUED are tested before a number. An item that is neither and has no
    // number is ignored.
    if (message.ItemIs(0, {"ALL"})) {
        splits->NotifyCartGroupDumpedAll(request.Source);
    } else if (message.ItemIs(0, {"ALLCUED"})) {
        splits->NotifyCartGroupDumpedAllCued(request.Source);
    } else if (const std::optional<int16_t> group = LeadingInt16(message.Item(0))) {
        splits->NotifyCartGroupDumped(request.Source, *group);
    }
    return true;
}

bool cCommandInterpreter::CartGroupListEditedReport(const Request& request)
{
    // The source's cart groups changed: it is asked for its whole list again.
    Answer(request, QStringLiteral("GET CG INS,INUSE"));
    return true;
}

bool cCommandInterpreter::HandleCartGroupRangeMessage(const Request& request)
{
    // A range edit is taken also when it comes back as a failure report.
    if (!request.Message.SecondWordIs({"EDITED"}))
        return false;
    // The source is asked for its full range list, which TakeRangeList then stores.
    Answer(request, QStringLiteral("GET CGR INS"));
    return true;
}

/*
 * Supplies the labels and choices shown when a hardware line is given an action, and maps a stored
 * line back to positions in those lists. ActionList offers the actions for the line's direction
 * and the feature flags. InfoEditor picks how each of the two info items is edited, and OptionList
 * fills the items edited as a list. The two selection functions turn a line's stored Action,
 * ActionData or StringData into an index. They must be given the same list that was built for that
 * line, with the same direction, flags and commands. None of these functions keep state between
 * calls.
 */
#include "netmaster/hardware/HardwareActionLists.h"

#include <algorithm>

namespace HardwareActionLists {

namespace {

// Values run from 1 to count. ("Cart Player ", 12) gives "Cart Player 1" with value 1 through
// "Cart Player 12" with value 12.
HardwareOptionList Numbered(const QString& prefix, int count)
{
    HardwareOptionList list;
    list.reserve(count);
    for (int n = 1; n <= count; ++n)
        list.push_back({prefix + QString::number(n), n});
    return list;
}

// Only hltInput counts as input; every other line type gets the output vocabulary.
bool IsInput(int32_t lineType)
{
    return lineType == hltInput;
}

// The first match wins, and no match gives 0, which selects the list's first entry. For ActionList
// that entry is "(Not assigned)".
int FirstWithValue(const HardwareOptionList& list, int32_t value)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Value == value)
            return int(i);
    return 0;
}

} // namespace

QString ActionText(int32_t Action, int32_t LineType, const HardwareActionFlags& Flags)
{
    switch (Action) {
    case haICTrigger: return QStringLiteral("IC Trigger");
    case haICDisplay: return QStringLiteral("IC Display");
    case haPlayerControl: return QStringLiteral("Player Control");
    case haPlayerDisplay: return QStringLiteral("Player Display");
    case haLogOther:
        // Checks the flags in the same order that ActionList adds the entries, so both name the
        // action alike. With neither flag, the text is empty.
        if (Flags.EnableVelmarSettings)
            return QStringLiteral("Log - Other");
        if (Flags.EnableVelmarNetworkSettings)
            return QStringLiteral("VelNet:Adverts");
        return QString();
    case haSetTime: return QStringLiteral("Set Time");
    case haCartControl: return QStringLiteral("Cart Control");
    case haOnAirControl: return QStringLiteral("On-Air Control");
    case haLogSetMode: return IsInput(LineType) ? QStringLiteral("Log - Set Mode") : QStringLiteral("Disp Log Mode");
    case haCommand: return QStringLiteral("Command");
    case haAccessibility: return QStringLiteral("Accessibility");
    case haMiscInput:
    case haMiscOutput: return QStringLiteral("Miscellaneous");
    case haNetOnAirMaster: return QStringLiteral("VelNet:Velmar Master");
    case haNetSelectMaster: return QStringLiteral("VelNet:Sel Master");
    case haNetSelectMasterBCD: return QStringLiteral("VelNet:Sel Master (BCD)");
    case haNetPlayGroup: return QStringLiteral("VelNet:Play Group");
    case haNetGroupActive: return QStringLiteral("VelNet:Group Active");
    case haNetKillAllAudio: return QStringLiteral("VelNet:Kill all Audio");
    // haNotAssigned and any code outside this vocabulary share this text.
    default: return QStringLiteral("(Not assigned)");
    }
}

HardwareOptionList ActionList(int32_t LineType, const HardwareActionFlags& Flags)
{
    const bool playout = Flags.EnableVelmarSettings;
    const bool network = Flags.EnableVelmarNetworkSettings;
    HardwareOptionList list;
    // Always the first entry, so an action that is not offered for the current flags and direction
    // selects it.
    list.push_back({QStringLiteral("(Not assigned)"), haNotAssigned});
    if (IsInput(LineType)) {
        if (playout)
            list.push_back({QStringLiteral("IC Trigger"), haICTrigger});
        list.push_back({QStringLiteral("Command"), haCommand});
        list.push_back({QStringLiteral("Cart Control"), haCartControl});
        list.push_back({QStringLiteral("Player Control"), haPlayerControl});
        if (playout) {
            list.push_back({QStringLiteral("Log - Set Mode"), haLogSetMode});
            list.push_back({QStringLiteral("Log - Other"), haLogOther});
            list.push_back({QStringLiteral("On-Air Control"), haOnAirControl});
        }
        if (network) {
            list.push_back({QStringLiteral("VelNet:Velmar Master"), haNetOnAirMaster});
            list.push_back({QStringLiteral("VelNet:Sel Master"), haNetSelectMaster});
            list.push_back({QStringLiteral("VelNet:Sel Master (BCD)"), haNetSelectMasterBCD});
            // With both flags set, haLogOther is offered twice. Its selection lands on "Log -
            // Other", the earlier entry.
            list.push_back({QStringLiteral("VelNet:Adverts"), haLogOther});
            list.push_back({QStringLiteral("VelNet:Play Group"), haNetPlayGroup});
            list.push_back({QStringLiteral("VelNet:Kill all Audio"), haNetKillAllAudio});
        }
        list.push_back({QStringLiteral("Set Time"), haSetTime});
        list.push_back({QStringLiteral("Accessibility"), haAccessibility});
        list.push_back({QStringLiteral("Miscellaneous"), haMiscInput});
    } else {
        if (playout)
            list.push_back({QStringLiteral("IC Display"), haICDisplay});
        list.push_back({QStringLiteral("Player Display"), haPlayerDisplay});
        if (playout) {
            list.push_back({QStringLiteral("Disp Log Mode"), haLogSetMode});
            list.push_back({QStringLiteral("On-Air Control"), haOnAirControl});
        }
        if (network)
            list.push_back({QStringLiteral("VelNet:Group Active"), haNetGroupActive});
        list.push_back({QStringLiteral("Miscellaneous"), haMiscOutput});
    }
    return list;
}

int ActionListSelection(const HardwareOptionList& List, int32_t Action)
{
    return FirstWithValue(List, Action);
}

// Only items 1 and 2 have editors. Unknown action codes get a list editor, for which OptionList
// returns no entries.
HardwareInfoEditor InfoEditor(int32_t Action, int Item)
{
    if (Item == 1) {
        switch (Action) {
        case haNotAssigned:
        case haNetOnAirMaster:
        case haNetSelectMasterBCD: return HardwareInfoEditor::None;
        case haSetTime: return HardwareInfoEditor::Number;
        case haNetSelectMaster: return HardwareInfoEditor::Text;
        default: return HardwareInfoEditor::List; // unknown codes: an empty list
        }
    }
    if (Item == 2) {
        switch (Action) {
        case haPlayerControl:
        case haPlayerDisplay:
        case haSetTime: return HardwareInfoEditor::List;
        case haCartControl:
        case haAccessibility: return HardwareInfoEditor::Number;
        case haNotAssigned:
        case haICTrigger:
        case haICDisplay:
        case haLogOther:
        case haOnAirControl:
        case haLogSetMode:
        case haCommand:
        case haMiscInput:
        case haNetOnAirMaster:
        case haNetSelectMaster:
        case haNetSelectMasterBCD:
        case haMiscOutput:
        case haNetPlayGroup:
        case haNetGroupActive:
        case haNetKillAllAudio: return HardwareInfoEditor::None;
        default: return HardwareInfoEditor::List; // unknown codes: an empty list
        }
    }
    return HardwareInfoEditor::None;
}

HardwareOptionList OptionList(int32_t Action, int32_t LineType, int Item, const HardwareActionFlags& Flags,
                              const QStringList& Commands)
{
    // Only list editors get entries, so this check also settles the None, Number and Text cases.
    if (InfoEditor(Action, Item) != HardwareInfoEditor::List)
        return {};
    const bool input = IsInput(LineType);
    if (Item == 2) {
        switch (Action) {
        case haPlayerControl:
            // Values are the stored ActionData numbers, not positions: Rewind (5) is listed before
            // Forward (4). Selection therefore searches by value.
            return {{QStringLiteral("Play"), 0},          {QStringLiteral("Pause"), 1},  {QStringLiteral("Cue"), 2},
                    {QStringLiteral("Eject"), 3},         {QStringLiteral("Rewind"), 5}, {QStringLiteral("Forward"), 4},
                    {QStringLiteral("Preview Mode"), 240}};
        case haPlayerDisplay:
            return {{QStringLiteral("Playing"), 0},      {QStringLiteral("Playing/Extro flashing"), 5},
                    {QStringLiteral("Cued/Paused"), 1},  {QStringLiteral("Cued/Paused/Extro flashing"), 4},
                    {QStringLiteral("During Intro"), 2}, {QStringLiteral("After Extro"), 3}};
        // OptionListSelection maps any nonzero ActionData(2) to the second entry.
        case haSetTime: return {{QStringLiteral("Set on Activate"), 0}, {QStringLiteral("Set on Clear"), 1}};
        default: return {};
        }
    }
    switch (Action) {
    case haICTrigger:
    case haICDisplay: return Numbered(QStringLiteral("Instant Cart "), 10);
    case haPlayerControl:
    case haPlayerDisplay: return Numbered(QStringLiteral("Cart Player "), 12);
    case haLogOther:
        if (Flags.EnableVelmarSettings)
            return {{QStringLiteral("Log Go"), 1},
                    {QStringLiteral("Log SegEdit"), 2},
                    {QStringLiteral("Log Jump Home"), 3}};
        if (Flags.EnableVelmarNetworkSettings)
            return {{QStringLiteral("VelNet:Play Adverts"), 1}};
        return {};
    case haCartControl: return {{QStringLiteral("Play Cart"), 0}, {QStringLiteral("Cue Cart"), 2}};
    case haOnAirControl:
        if (input)
            return {{QStringLiteral("Take Control"), 1}, {QStringLiteral("Release Control"), 2}};
        return {{QStringLiteral("Has Control"), 1}};
    case haLogSetMode:
        // Value 255 is labelled by direction: "Use Log Mode" for inputs and "Running" for outputs.
        return {{QStringLiteral("Standby"), 1},
                {input ? QStringLiteral("Use Log Mode") : QStringLiteral("Running"), 255},
                {QStringLiteral("Live Assist"), 2},
                {QStringLiteral("Auto-Mation"), 3},
                {QStringLiteral("Auto-Fade"), 4}};
    case haCommand: {
        // Every command carries value 0. The selection matches on the name stored in StringData(1)
        // instead.
        HardwareOptionList list;
        for (const QString& name : Commands)
            list.push_back({name, 0});
        return list;
    }
    case haAccessibility:
        return {{QStringLiteral("Auralith AutoScan"), 1},      {QStringLiteral("Auralith UserScan"), 2},
                {QStringLiteral("Auralith UserScan Scan"), 3}, {QStringLiteral("Auralith UserScan Play"), 4},
                {QStringLiteral("Auralith Step Forward"), 5},  {QStringLiteral("Auralith Step Backward"), 6}};
    case haMiscInput: {
        HardwareOptionList list{{QStringLiteral("Exit Looping Carts"), 1}, {QStringLiteral("Generate Rec Logs"), 2}};
        if (Flags.EnableVelmarNetworkSettings)
            list.push_back({QStringLiteral("VelNet:Ignore RS232 Cmds"), 3});
        list.push_back({QStringLiteral("'Tag' all Playing Audio"), 4});
        return list;
    }
    case haMiscOutput: {
        HardwareOptionList list{{QStringLiteral("Heartbeat pulse"), 1}};
        if (Flags.EnableVelmarNetworkSettings)
            list.push_back({QStringLiteral("Audio Running"), 3});
        list.push_back({QStringLiteral("Audio Run Ended"), 2});
        return list;
    }
    case haNetPlayGroup:
    // Gives values 1 to 400.
    case haNetGroupActive: return Numbered(QStringLiteral("Group : "), 400);
    default: return {}; // "VelNet:Kill all Audio" and codes outside the vocabulary
    }
}

int OptionListSelection(const HardwareOptionList& List, const HWLine& Line, int Item)
{
    // Returns -1 for an empty list, and otherwise always a valid index.
    if (List.empty())
        return -1;
    int index = 0;
    if (Item == 1) {
        if (Line.Action == haCommand) {
            // The match ignores case and does not stop at the first hit, so the last matching name
            // wins. A name with no match selects entry 0.
            for (size_t i = 0; i < List.size(); ++i)
                if (List[i].Text.compare(Line.StringData[1], Qt::CaseInsensitive) == 0)
                    index = int(i);
        } else {
            index = FirstWithValue(List, Line.ActionData[1]);
        }
    } else if (Item == 2) {
        if (Line.Action == haSetTime)
            index = Line.ActionData[2] != 0 ? 1 : 0;
        else
            index = FirstWithValue(List, Line.ActionData[2]);
    }
    // The clamp matters only for SetTime. A nonzero value there gives index 1, which is 0 again
    // when the list has a single entry.
    return std::clamp(index, 0, int(List.size()) - 1);
}

} // namespace HardwareActionLists

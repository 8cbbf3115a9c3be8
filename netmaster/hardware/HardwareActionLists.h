#pragma once
// The vocabulary of line actions as the hardware settings dialog offers it:
// the action list of a line, the option lists of its two info columns, and
// which entry of each is selected when the list opens. No widgets: the
// dialog fills its drop-down lists from these.
//
// Two flags filter what is offered. EnableVelmarSettings adds the playout's
// own actions (instant carts, log modes, on-air control);
// EnableVelmarNetworkSettings adds the network master's actions. Codes that
// are stored in a profile are shown whatever the flags.

#include "netmaster/hardware/HWCards.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct HardwareActionFlags
{
    bool EnableVelmarSettings = false;
    bool EnableVelmarNetworkSettings = false;
};

// One entry of a drop-down list: the text shown and the value it stores.
struct HardwareOption
{
    QString Text;
    int32_t Value = 0;

    bool operator==(const HardwareOption&) const = default;
};
using HardwareOptionList = std::vector<HardwareOption>;

// How an info column edits its line for an action.
enum class HardwareInfoEditor
{
    None,   // the column edits nothing
    List,   // a drop-down list (possibly empty, which stores nothing)
    Number, // a text box read as a whole number
    Text,   // a text box stored without surrounding blanks
};

namespace HardwareActionLists {

// The action column's text of a code: the name of the action list for the
// line's direction (LineType 1 input, anything else output). "(Not assigned)"
// for 0 and for codes outside the vocabulary; code 5 takes its name from the
// flags and is blank when neither is set.
QString ActionText(int32_t Action, int32_t LineType, const HardwareActionFlags& Flags);

// The actions offered for a line of that direction, in list order; each
// entry's value is its code.
HardwareOptionList ActionList(int32_t LineType, const HardwareActionFlags& Flags);

// The entry selected when the action list opens: the first whose value is
// Action, else 0 (the first entry, "(Not assigned)").
int ActionListSelection(const HardwareOptionList& List, int32_t Action);

// What info column Item (1 = "Info 1", 2 = "Info 2") edits for Action. Codes
// outside the vocabulary open an empty list in both columns.
HardwareInfoEditor InfoEditor(int32_t Action, int Item);

// The option list of info column Item for Action on a line of that
// direction. Commands is the playout's command list (entries in the order
// shown; empty while no playout interface is there), used by the "Command"
// action. Empty for columns that edit no list.
HardwareOptionList OptionList(int32_t Action, int32_t LineType, int Item, const HardwareActionFlags& Flags,
                              const QStringList& Commands);

// The entry selected when the option list of column Item opens for Line;
// -1 when the list is empty. Lists of ActionData(1): the first entry with the
// line's value, else the first entry ("Command": the last entry whose text
// equals StringData(1) without regard to case, else the first). Lists of
// ActionData(2): "Player Control" and "Player Display" the first entry with
// the line's value, else the first; "Set Time" "Set on Clear" when
// ActionData(2) is not 0, else "Set on Activate".
int OptionListSelection(const HardwareOptionList& List, const HWLine& Line, int Item);

} // namespace HardwareActionLists

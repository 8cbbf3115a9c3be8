#pragma once
// What an edit in the hardware settings dialog's grid stores into the lines
// of the selection: a chosen action with its defaults, a chosen option, a
// typed number or text. No widgets: the dialog passes the selected lines.
//
// A selection is given in order from the line the user clicked (position 1)
// towards the other end of the selected rows. Every store empties the
// description of each line it touches, so the next drawing gives the line its
// automatic description (HardwareLineInfo.h).

#include "netmaster/hardware/HWCards.h"
#include "netmaster/hardware/HardwareActionLists.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

using HardwareSelection = std::vector<HWLine*>;

namespace HardwareLineEdits {

// The range the "Set Time" offset is kept to: the seconds the clock-setting
// action takes (a 16-bit number).
constexpr int32_t kSetTimeOffsetMin = INT16_MIN;
constexpr int32_t kSetTimeOffsetMax = INT16_MAX;

// Gives every line of Selection the action Action and the defaults of that
// action. "(Not assigned)" clears every number to 0 and every text to empty;
// actions whose data number things (instant carts, cart players, log modes,
// cart groups) give a line whose first number is 0 its position in the
// selection, counted round the list (the 11th of ten instant carts gets 1).
void ChooseAction(const HardwareSelection& Selection, int32_t Action);

// Stores the option of info column Item (1 or 2) into every line of
// Selection: the entry's text into StringData(Item) for a "Command" line,
// else the entry's value into ActionData(Item), whatever the line's own
// action. Other items store nothing.
void ChooseOption(const HardwareSelection& Selection, int Item, const HardwareOption& Option);

// The whole number a typed text stands for: the number at its start (leading
// blanks skipped; sign, digits, a "." fraction and an exponent read),
// rounded to the nearest whole number with halves to the even one. An empty
// or non-numeric text gives 0; a value beyond the 32-bit range gives the
// nearest end of that range. "2.5" -> 2, "3.5" -> 4, "abc" -> 0.
int32_t TypedNumber(QStringView Text);

// Stores a typed number into ActionData(Item) of every line of Selection.
// On a "Set Time" line the offset (item 1) is kept inside the range above.
void TypeNumber(const HardwareSelection& Selection, int Item, QStringView Text);

// Stores a typed text, without surrounding blanks, into StringData(Item) of
// every line of Selection.
void TypeText(const HardwareSelection& Selection, int Item, const QString& Text);

} // namespace HardwareLineEdits

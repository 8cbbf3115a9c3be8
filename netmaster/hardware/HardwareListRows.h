#pragma once
// What the hardware manager's list shows, worked out from gHWCards: for
// each card a grey card row, then, for a card in use, one row per line.

#include "netmaster/hardware/HWCards.h"

#include <QString>
#include <vector>

struct HardwareListRow
{
    enum class Kind
    {
        Card,
        Input,
        Output
    };
    Kind RowKind = Kind::Card;
    int Card = 0;
    int Line = 0;         // 0 on a card row
    QString Key;          // "c" & card, or "l" & the global line number
    QString Text;         // "---", or the global line number
    QString Status;       // "(Card n)" on a card row, else the line's status
    QString Description;  // the card's kind, or the line's description
    QString Assigned;     // "---", "Yes" or "No"
    bool Checked = false; // the line's State
};

std::vector<HardwareListRow> HardwareListRows();

// "(Not in use)", "(Serial interface card: Port n)", "(Advantech Card)",
// "(Joystick/Gameport)" or "(Unknown Card)".
QString HardwareCardDescription(const HWCard& Card);

// "" when off, else "Flash", "Pulse" or "On".
QString HardwareLineStatus(const HWLine& Line);

// The global line number of a row key "l" & n; 0 for any other key.
int32_t HardwareRowLineNumber(const QString& Key);

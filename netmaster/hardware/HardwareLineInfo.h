#pragma once
// The texts the hardware settings dialog's grid shows for one line, and the
// description a line without one gets from its action. No widgets.

#include "netmaster/hardware/HWCards.h"
#include "netmaster/hardware/HardwareActionLists.h"

#include <QString>

// Columns 3 to 6 of a line's grid row; "Info 3" and "Info 4" are always blank.
struct HardwareLineInfo
{
    QString Description; // the line's description without surrounding blanks
    QString Action;      // "Built-in Action"
    QString Info1;
    QString Info2;
};

// The grid texts of Line. Changes the line as the drawing always has:
// "Accessibility" data are normalised first (a wait above 30000 ms becomes
// 30000; a wait of 0 for the three scan actions becomes 1000), and a line
// whose description is blank gets its action's automatic description, built
// from the info texts (it may begin with a blank). A description that is not
// blank is never replaced here.
HardwareLineInfo GetGridinfo(HWLine& Line, const HardwareActionFlags& Flags);

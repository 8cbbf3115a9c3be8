#pragma once
// The hardware line services: the card table's profile store, the line counts
// of each card type and the one way a line is set.

#include "netmaster/hardware/HWCards.h"
#include "netmaster/hardware/IHardware3Callback.h"

#include <QString>
#include <cstdint>

// Matches any action-data value in SetHardwareItem. It lies outside every
// value a line can carry from the settings dialog, so cart group 255 or any
// other real number is matched only by itself.
constexpr int32_t kHardwareAny = INT32_MIN;

// The machine-wide store key of a profile's hardware settings:
// "SOFTWARE\Quendra\Hardware\Profiles\" followed by the profile name. Empty
// (with a log line) when the name cannot be a store key (empty, or holding
// "/", "\", "..", NUL or a control character); the read and write below then
// refuse the empty key.
QString HardwareProfileKey(const QString& ProfileName);

// Fills gHWCards from the profile key Key (cards 1 to 3 and their lines).
// False only when Key is empty (the table is then unchanged). With Silent
// false, card driver problems are shown to the user as well as logged. A store
// value that cannot be read gives its default with a log line.
bool ReadHardwareSettings(const QString& Key, bool Silent);

// Stores gHWCards under Key: a disabled card's key is removed; a line that is
// beyond the card's lines, or that carries nothing (default ActiveLow, no
// action, blank description, and its direction the card's default) is
// removed. False when Key is empty or a store write failed (logged).
bool WriteHardwareSettings(const QString& Key);

// The same for a table other than gHWCards (the settings dialog stores its
// edited copy before it makes it the live table). The line counts of Cards
// are found afresh, as WriteHardwareSettings does for gHWCards.
bool WriteHardwareSettings(const QString& Key, std::array<HWCard, kHardwareCards + 1>& Cards);

// Sets TotalLines, Inputs, PovLines and Outputs of Card from its type, asking
// the Advantech or joystick driver where the type needs it (DioDriver.h,
// JoystickDriver.h). TotalLines is bounded to 100 and Outputs to 48. False
// when the Advantech driver reported a failure or the type is unknown. The
// text of the last driver problem reported goes to pstrProblem when given
// (empty when there was none).
bool GetNumberHardwareLines(HWCard& Card, bool Silent, QString* pstrProblem = nullptr);

// The Advantech driver's message for an error code, trimmed; code 4122 gets
// the hint " (this usually means the Advantech card cannot be found)".
QString GetAdvantechErrorText(int32_t ErrorCode);

// Sets line HardwareNo (1 to 300) to NewValue (enHardwareLineValue) with the
// callbacks PreSetHardware -> change -> PostSetHardware -> ProcessHardware.
// True when the line's card is in use and the set was not cancelled; an
// unknown value changes nothing but still calls back and returns true.
bool SetHardware(int32_t HardwareNo, int32_t NewValue);

// Sets every line of every card in use whose Action equals Action and whose
// ActionData(1..4) each equal the given value (kHardwareAny matches any
// value); with OutputsOnly, input lines are left alone. Lines are visited
// card by card, line 1 to 100, each match set (with its callbacks) before the
// next is looked at.
void SetHardwareItem(int32_t Action, int32_t NewValue, int32_t ActionData1, int32_t ActionData2, int32_t ActionData3,
                     int32_t ActionData4, bool OutputsOnly);

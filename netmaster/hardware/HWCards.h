#pragma once
// The shared table of the three hardware cards and their contact lines.
//
// Cards and lines are numbered from 1, as the rest of the program and the
// stored profiles number them: gHWCards[1..3], HWCard::Lines[1..100],
// HWLine::ActionData[1..4], HWLine::StringData[1..4]. Element 0 of each array
// exists only so the numbers can be used as indexes; nothing reads or writes it.
//
// A line's global number is (card - 1) * 100 + line: card 1 has 1 to 100,
// card 2 101 to 200, card 3 201 to 300.
//
// The table belongs to the user-interface thread; there is no locking.

#include <QString>
#include <array>
#include <cstdint>

// Type of a card (HWCard::Type).
enum enHardwareCardType : int32_t
{
    hctDisabled = 0,        // not in use
    hctRS232Controller = 3, // RS232 line controller; Reference is the COM port number
    hctAdvantech = 4,       // Advantech digital I/O card; Reference is the driver's device number
    hctJoystick = 5,        // joystick port; Reference is the joystick id (0 = first)
};

// The value given to a line by SetHardware.
enum enHardwareLineValue : int32_t
{
    hlvOff = 0,
    hlvOn = 1,
    hlvFlash = 2, // on, flashing
    hlvPulse = 3, // on for one second, then off
};

// The action code of a line (HWLine::Action).
enum enHardwareAction : int32_t
{
    haNotAssigned = 0,
    haICTrigger = 1,
    haICDisplay = 2,
    haPlayerControl = 3,
    haPlayerDisplay = 4,
    haLogOther = 5,
    haSetTime = 6,
    haCartControl = 64,
    haOnAirControl = 80,
    haLogSetMode = 96,
    haCommand = 112,
    haAccessibility = 128,
    haMiscInput = 144,
    haNetOnAirMaster = 148,
    haNetSelectMaster = 149,
    haNetSelectMasterBCD = 150, // input carrying one bit of a master preset number (card 1)
    haMiscOutput = 151,         // ActionData(1): 1 heartbeat, 2 audio run ended, 3 audio running
    haNetPlayGroup = 257,       // ActionData(1): cart group 1 to 400
    haNetGroupActive = 258,     // ActionData(1): cart group 1 to 400
    haNetKillAllAudio = 272,
};

// Direction of a line (HWLine::Type).
enum enHardwareLineType : int32_t
{
    hltNotInUse = 0,
    hltInput = 1,
    hltOutput = 2,
};

constexpr int kHardwareCards = 3;
constexpr int kHardwareLinesPerCard = 100;
// Output bytes a card can drive (48 output lines); the line counts are bounded to it.
constexpr int kHardwareOutputBytes = 6;
constexpr int16_t kHardwareTrue = -1; // a set State, PrevState, ActiveLow or Flash

struct HWLine
{
    int32_t Type = hltNotInUse; // enHardwareLineType
    int16_t State = 0;          // logical state after ActiveLow: -1 on, 0 off
    int16_t PrevState = 0;      // State as the poll last saw it
    int16_t ActiveLow = 0;      // -1: the electrical bit is inverted
    int16_t Flash = 0;          // -1: an output that is on flashes
    // When a pulsed output goes off, in milliseconds of HardwareMonotonicMs()
    // (HardwareClock.h); 0 or less means no pulse. A monotonic clock, so that
    // setting the computer's clock neither stretches nor cuts a pulse.
    int64_t PulseEnd = 0;
    QString Description;
    int32_t Colour = 0;                  // kept with the line, not used otherwise
    int32_t Action = haNotAssigned;      // enHardwareAction
    std::array<int32_t, 5> ActionData{}; // [1..4]
    std::array<QString, 5> StringData;   // [1..4]
};

struct HWCard
{
    int32_t Type = hctDisabled; // enHardwareCardType
    // COM port (1 to 16), Advantech device number (0 to 255, negative: the
    // driver is not asked) or joystick id.
    int32_t Reference = 0;
    int32_t DeviceHandle = 0; // Advantech driver handle while open, else 0; not stored
    int16_t BoardID = 0;      // Advantech board id read when the device is opened; not stored
    std::array<HWLine, kHardwareLinesPerCard + 1> Lines; // [1..100]
    int16_t TotalLines = 0;                              // lines 1 to TotalLines are in use (at most 100)
    int16_t Inputs = 0;                                  // on Advantech and joystick cards the first Inputs lines
    int16_t PovLines = 0;                                // joystick point-of-view lines (0 or 4), after the buttons
    int16_t Outputs = 0;                                 // at most 8 * kHardwareOutputBytes
};

// The three cards, [1..3]; starts as three disabled cards without lines.
extern std::array<HWCard, kHardwareCards + 1> gHWCards;

// Global line number <-> card and line. Card 0 means the number is outside 1 to 300.
inline int32_t HardwareLineNumber(int card, int line)
{
    return (card - 1) * kHardwareLinesPerCard + line;
}
inline int HardwareCardOf(int32_t hardwareNo)
{
    return (hardwareNo < 1 || hardwareNo > kHardwareCards * kHardwareLinesPerCard)
        ? 0
        : (hardwareNo - 1) / kHardwareLinesPerCard + 1;
}
inline int HardwareLineOf(int32_t hardwareNo)
{
    const int line = hardwareNo % kHardwareLinesPerCard;
    return line == 0 ? kHardwareLinesPerCard : line;
}

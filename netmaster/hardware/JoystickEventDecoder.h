#pragma once
// Turns the Linux joystick device's event stream into the buttons and the
// point-of-view direction the hardware lines read.
//
// The device delivers 8-byte records: time (32 bits, ms), value (16 bits,
// signed), type (8 bits: 1 button, 2 axis; 0x80 marks the records that give
// the state at opening) and number (8 bits). A four-way hat appears as two
// axes (left/right and up/down, -32767 to 32767); which axes they are comes
// from the device's axis map. Records may arrive in pieces.

#include "netmaster/hardware/JoystickDriver.h"

#include <QByteArray>
#include <array>
#include <cstdint>

class JoystickEventDecoder
{
public:
    static constexpr int kRecordSize = 8;
    static constexpr uint8_t kButton = 0x01;
    static constexpr uint8_t kAxis = 0x02;
    static constexpr uint8_t kInitial = 0x80;

    // The axis numbers of the hat (-1: the stick has no hat).
    void SetHatAxes(int XAxis, int YAxis);
    bool HasHat() const { return m_lHatX >= 0 && m_lHatY >= 0; }

    // Takes the bytes read from the device.
    void Feed(const QByteArray& Bytes);
    // Forgets the state and any partial record (the device was reopened).
    void Reset();

    // Buttons 1 to 32 (bit j-1) and the hat as hundredths of a degree
    // (0 forward, 9000 right, 18000 backward, 27000 left, diagonals between;
    // 0xFFFF centred or no hat).
    JoystickPosition Position() const;

    // One record, as the device writes it (for tests and simulators).
    static QByteArray Record(uint32_t TimeMs, int16_t Value, uint8_t Type, uint8_t Number);

private:
    void TakeRecord(const char* pRecord);

    QByteArray m_Partial;
    uint32_t m_Buttons = 0;
    std::array<int16_t, 256> m_Axes{};
    int m_lHatX = -1;
    int m_lHatY = -1;
};

/*
 * Collects device records into button bits and axis values, keeping any partial record until the
 * rest arrives. Position turns the two hat axes into a point-of-view angle. Record builds records
 * in the same layout for tests.
 */
#include "netmaster/hardware/JoystickEventDecoder.h"

#include <cstring>

void JoystickEventDecoder::SetHatAxes(int XAxis, int YAxis)
{
    // A number outside 0 to 255 cannot index m_Axes, so it is stored as -1, which makes HasHat
    // false.
    m_lHatX = (XAxis >= 0 && XAxis < 256) ? XAxis : -1;
    m_lHatY = (YAxis >= 0 && YAxis < 256) ? YAxis : -1;
}

void JoystickEventDecoder::Reset()
{
    m_Partial.clear();
    m_Buttons = 0;
    m_Axes.fill(0);
}

void JoystickEventDecoder::Feed(const QByteArray& Bytes)
{
    m_Partial += Bytes;
    int offset = 0;
    // Only whole 8-byte records are taken; for example, 20 bytes give two records, and the last 4
    // bytes wait in m_Partial for the next Feed.
    while (m_Partial.size() - offset >= kRecordSize) {
        TakeRecord(m_Partial.constData() + offset);
        offset += kRecordSize;
    }
    m_Partial.remove(0, offset);
}

void JoystickEventDecoder::TakeRecord(const char* pRecord)
{
    int16_t value = 0;
    std::memcpy(&value, pRecord + 4, sizeof value);
    // Clearing the initial-state flag lets the records sent at opening set the state like ordinary
    // events.
    const uint8_t type = static_cast<uint8_t>(pRecord[6]) & static_cast<uint8_t>(~kInitial);
    const uint8_t number = static_cast<uint8_t>(pRecord[7]);
    if (type == kButton) {
        // Buttons beyond 32 do not fit the 32-bit mask and are ignored.
        if (number < 32) {
            if (value != 0)
                m_Buttons |= 1u << number;
            else
                m_Buttons &= ~(1u << number);
        }
    } else if (type == kAxis) {
        // number is 0 to 255 and m_Axes has 256 entries, so every axis number has a slot.
        m_Axes[number] = value;
    }
}

JoystickPosition JoystickEventDecoder::Position() const
{
    JoystickPosition position;
    position.Buttons = m_Buttons;
    position.Pov = 0xFFFF;
    if (!HasHat())
        return position;
    // Only each axis's sign counts. For example, X at 32767 and Y at -32767 give x = 1 and y = -1,
    // which selects kPov[0][2] = 4500 (forward-right).
    const int x = m_Axes[m_lHatX] < 0 ? -1 : m_Axes[m_lHatX] > 0 ? 1 : 0;
    const int y = m_Axes[m_lHatY] < 0 ? -1 : m_Axes[m_lHatY] > 0 ? 1 : 0;
    // Rows: up, centre, down; columns: left, centre, right.
    static constexpr uint32_t kPov[3][3] = {
        {31500, 0, 4500},
        {27000, 0xFFFF, 9000},
        {22500, 18000, 13500},
    };
    position.Pov = kPov[y + 1][x + 1];
    return position;
}

QByteArray JoystickEventDecoder::Record(uint32_t TimeMs, int16_t Value, uint8_t Type, uint8_t Number)
{
    char record[kRecordSize];
    // Same offsets TakeRecord reads, in the machine's byte order, so a record built here decodes
    // back to the same values.
    std::memcpy(record, &TimeMs, 4);
    std::memcpy(record + 4, &Value, 2);
    record[6] = static_cast<char>(Type);
    record[7] = static_cast<char>(Number);
    return QByteArray(record, kRecordSize);
}

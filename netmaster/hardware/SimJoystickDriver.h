#pragma once
// A simulated joystick port: joysticks with chosen capabilities and positions.

#include "netmaster/hardware/JoystickDriver.h"

#include <map>

class SimJoystickDriver : public JoystickDriver
{
public:
    struct Joystick
    {
        JoystickCaps Caps;
        JoystickPosition Position;
        uint32_t CapsCode = 0; // what GetDevCaps returns
        uint32_t PosCode = 0;  // what GetPosEx returns
    };

    // Code returned for a joystick id that was never added (not connected).
    static constexpr uint32_t kUnplugged = 167;

    void AddJoystick(int32_t id, const Joystick& joystick) { m_Joysticks[id] = joystick; }
    Joystick* FindJoystick(int32_t id);
    void SetNumDevs(uint32_t n) { m_NumDevs = n; }

    uint32_t GetNumDevs() override { return m_NumDevs; }
    uint32_t GetDevCaps(int32_t JoystickId, JoystickCaps& Caps) override;
    uint32_t GetPosEx(int32_t JoystickId, JoystickPosition& Position) override;

private:
    std::map<int32_t, Joystick> m_Joysticks;
    uint32_t m_NumDevs = 0;
};

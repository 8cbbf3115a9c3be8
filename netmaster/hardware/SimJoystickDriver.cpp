/*
 * Simulated joysticks are kept by id, each with its chosen capabilities, position and return
 * codes. GetDevCaps and GetPosEx copy out only when their code is 0, and an id never added gives
 * kUnplugged.
 */
#include "netmaster/hardware/SimJoystickDriver.h"

SimJoystickDriver::Joystick* SimJoystickDriver::FindJoystick(int32_t id)
{
    auto it = m_Joysticks.find(id);
    return it == m_Joysticks.end() ? nullptr : &it->second;
}

uint32_t SimJoystickDriver::GetDevCaps(int32_t JoystickId, JoystickCaps& Caps)
{
    Joystick* joystick = FindJoystick(JoystickId);
    if (!joystick)
        return kUnplugged;
    if (joystick->CapsCode == 0)
        Caps = joystick->Caps;
    return joystick->CapsCode;
}

uint32_t SimJoystickDriver::GetPosEx(int32_t JoystickId, JoystickPosition& Position)
{
    Joystick* joystick = FindJoystick(JoystickId);
    if (!joystick)
        return kUnplugged;
    if (joystick->PosCode == 0)
        Position = joystick->Position;
    return joystick->PosCode;
}

#pragma once
// The joystick functions as the hardware lines use them. Calls return 0 on
// success, else an error code. Joystick ids start at 0. User-interface thread.

#include <cstdint>
#include <memory>

struct JoystickCaps
{
    int32_t NumButtons = 0;
    uint32_t Caps = 0; // kJoyCapsPov4Dir when it has a four-direction point of view
};

struct JoystickPosition
{
    uint32_t Buttons = 0;  // bit j-1 set: button j pressed
    uint32_t Pov = 0xFFFF; // hundredths of a degree: 0 forward, 9000 right, 18000 back, 27000 left; 0xFFFF centred
};

constexpr uint32_t kJoyCapsPov4Dir = 32;

class JoystickDriver
{
public:
    virtual ~JoystickDriver() = default;
    // Number of joystick positions the driver supports (0: no joystick support).
    virtual uint32_t GetNumDevs() = 0;
    virtual uint32_t GetDevCaps(int32_t JoystickId, JoystickCaps& Caps) = 0;
    virtual uint32_t GetPosEx(int32_t JoystickId, JoystickPosition& Position) = 0;
};

// The driver the hardware lines use; a simulator with no joysticks until a
// real driver or a test installs another.
JoystickDriver& CurrentJoystickDriver();
// Installs a driver (null restores the default simulator).
void SetJoystickDriver(std::shared_ptr<JoystickDriver> driver);

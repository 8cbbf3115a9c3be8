/*
 * Holds the joystick driver the hardware lines use, creating the default simulator lazily on first
 * use.
 */
#include "netmaster/hardware/JoystickDriver.h"
#include "netmaster/hardware/SimJoystickDriver.h"

namespace {
std::shared_ptr<JoystickDriver>& Installed()
{
    static std::shared_ptr<JoystickDriver> driver;
    return driver;
}
} // namespace

JoystickDriver& CurrentJoystickDriver()
{
    // Also covers a driver reset to null by SetJoystickDriver: the next call installs a fresh
    // simulator.
    if (!Installed())
        Installed() = std::make_shared<SimJoystickDriver>();
    return *Installed();
}

void SetJoystickDriver(std::shared_ptr<JoystickDriver> driver)
{
    Installed() = std::move(driver);
}

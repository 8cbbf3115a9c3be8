#pragma once
// The joystick functions on the Linux joystick devices: joystick id n is
// /dev/input/js<n>. Each device is opened without blocking when first asked
// for and read on every position request; a device that fails or ends is
// closed, and opened again by a later request once it is back.

#include "netmaster/hardware/JoystickDriver.h"
#include "netmaster/hardware/JoystickEventDecoder.h"

#include <QString>
#include <functional>
#include <map>

class LinuxJoystickDriver : public JoystickDriver
{
public:
    // Codes returned: the device cannot be opened (unplugged), or it does
    // not answer as a joystick does.
    static constexpr uint32_t kUnplugged = 167;
    static constexpr uint32_t kNotAJoystick = 165;
    // Joystick positions the driver serves (ids 0 to 15).
    static constexpr uint32_t kPositions = 16;

    // DevicePath gives the device of a joystick id (tests point it at a pipe).
    explicit LinuxJoystickDriver(std::function<QString(int32_t)> DevicePath = {});
    ~LinuxJoystickDriver() override;

    uint32_t GetNumDevs() override { return kPositions; }
    uint32_t GetDevCaps(int32_t JoystickId, JoystickCaps& Caps) override;
    uint32_t GetPosEx(int32_t JoystickId, JoystickPosition& Position) override;

    static QString DefaultDevicePath(int32_t JoystickId);

private:
    struct Device
    {
        int Fd = -1;
        JoystickEventDecoder Decoder;
    };
    // The open device of JoystickId, opening it when needed; null when absent.
    Device* OpenDevice(int32_t JoystickId);
    void CloseDevice(Device& device);
    // Reads what waits; false when the device has gone.
    bool ReadWaiting(Device& device);

    std::function<QString(int32_t)> m_DevicePath;
    std::map<int32_t, Device> m_Devices;
};

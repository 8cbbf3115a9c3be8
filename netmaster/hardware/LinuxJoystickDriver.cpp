/*
 * Maps each joystick id to a Linux joystick device whose descriptor and decoder live in m_Devices.
 * GetDevCaps and GetPosEx both go through OpenDevice, which opens the device on first need and
 * finds the hat axes. GetPosEx then drains the device with ReadWaiting. When the device has gone
 * it closes it, and a later call reopens it through the same path.
 */
#include "netmaster/hardware/LinuxJoystickDriver.h"

#include "common/DebugLog.h"

#include <linux/input-event-codes.h>
#include <linux/joystick.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

LinuxJoystickDriver::LinuxJoystickDriver(std::function<QString(int32_t)> DevicePath)
    : m_DevicePath(DevicePath ? std::move(DevicePath) : &LinuxJoystickDriver::DefaultDevicePath)
{ }

LinuxJoystickDriver::~LinuxJoystickDriver()
{
    for (auto& entry : m_Devices)
        CloseDevice(entry.second);
}

QString LinuxJoystickDriver::DefaultDevicePath(int32_t JoystickId)
{
    return QStringLiteral("/dev/input/js%1").arg(JoystickId);
}

LinuxJoystickDriver::Device* LinuxJoystickDriver::OpenDevice(int32_t JoystickId)
{
    // Ids outside 0 to 15 are refused before m_Devices is touched, so they never gain an entry.
    if (JoystickId < 0 || JoystickId >= static_cast<int32_t>(kPositions))
        return nullptr;
    // operator[] creates an entry with Fd -1 on the first request for an id, and the branch below
    // then opens it.
    Device& device = m_Devices[JoystickId];
    if (device.Fd >= 0)
        return &device;
    const QByteArray path = m_DevicePath(JoystickId).toLocal8Bit();
    // Non-blocking, so ReadWaiting ends with EAGAIN once nothing waits, instead of stalling the
    // user-interface thread.
    device.Fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (device.Fd < 0)
        return nullptr;
    // Drops state left from an earlier opening, so the records sent at opening rebuild it from
    // scratch.
    device.Decoder.Reset();
    // The hat's two axes, from the device's axis map; a device that has no
    // map (not a joystick device) has no hat.
    uint8_t axisMap[ABS_CNT] = {};
    uint8_t axes = 0;
    int hatX = -1, hatY = -1;
    // JSIOCGAXMAP fills, for each of the device's axes, its ABS code. The hat is the pair of axes
    // reported as ABS_HAT0X and ABS_HAT0Y. When either ioctl fails, both stay -1 and there is no
    // hat.
    if (::ioctl(device.Fd, JSIOCGAXES, &axes) == 0 && ::ioctl(device.Fd, JSIOCGAXMAP, axisMap) >= 0) {
        for (int i = 0; i < axes && i < ABS_CNT; ++i) {
            if (axisMap[i] == ABS_HAT0X)
                hatX = i;
            else if (axisMap[i] == ABS_HAT0Y)
                hatY = i;
        }
    }
    device.Decoder.SetHatAxes(hatX, hatY);
    WriteDebug(QStringLiteral("Joystick %1 opened: %2").arg(JoystickId).arg(QString::fromLocal8Bit(path)));
    return &device;
}

void LinuxJoystickDriver::CloseDevice(Device& device)
{
    if (device.Fd >= 0)
        ::close(device.Fd);
    // Fd -1 marks the entry closed, so OpenDevice opens it again on the next request.
    device.Fd = -1;
    device.Decoder.Reset();
}

bool LinuxJoystickDriver::ReadWaiting(Device& device)
{
    char buffer[64 * JoystickEventDecoder::kRecordSize];
    // At most 64 reads of 512 bytes each per call, so a device that keeps sending cannot hold the
    // caller. Anything left over is read on the next call.
    for (int rounds = 0; rounds < 64; ++rounds) {
        const ssize_t n = ::read(device.Fd, buffer, sizeof buffer);
        if (n > 0) {
            device.Decoder.Feed(QByteArray(buffer, static_cast<qsizetype>(n)));
            continue;
        }
        // An interrupted read is retried. EAGAIN means everything waiting has been read.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;
        return false; // the device has gone (an error, or its end)
    }
    return true;
}

uint32_t LinuxJoystickDriver::GetDevCaps(int32_t JoystickId, JoystickCaps& Caps)
{
    Device* device = OpenDevice(JoystickId);
    if (!device)
        return kUnplugged;
    uint8_t buttons = 0;
    // A device that opens but will not report its buttons is left open and counted as not a
    // joystick.
    if (::ioctl(device->Fd, JSIOCGBUTTONS, &buttons) != 0)
        return kNotAJoystick;
    Caps.NumButtons = buttons;
    // The hat capability comes from the axis map read when the device was opened.
    Caps.Caps = device->Decoder.HasHat() ? kJoyCapsPov4Dir : 0;
    return 0;
}

uint32_t LinuxJoystickDriver::GetPosEx(int32_t JoystickId, JoystickPosition& Position)
{
    Device* device = OpenDevice(JoystickId);
    if (!device)
        return kUnplugged;
    if (!ReadWaiting(*device)) {
        WriteDebug(QStringLiteral("Joystick %1 has gone; it is opened again when it is back").arg(JoystickId));
        // Closing here marks the device for OpenDevice, which opens it again once it is back.
        CloseDevice(*device);
        return kUnplugged;
    }
    Position = device->Decoder.Position();
    return 0;
}

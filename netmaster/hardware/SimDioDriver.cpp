/*
 * A simulated digital I/O driver. Devices are kept in a map by device number, and open handles map
 * back to the device number. Each call finds its device through the handle and returns that
 * device's chosen code, changing out-parameters or port bytes only when the code is 0. Open,
 * features, configuration, write and close calls are appended to Calls, but the two read calls are
 * not.
 */
#include "netmaster/hardware/SimDioDriver.h"

SimDioDriver::Device* SimDioDriver::FindDevice(int32_t DeviceNumber)
{
    auto it = m_Devices.find(DeviceNumber);
    return it == m_Devices.end() ? nullptr : &it->second;
}

SimDioDriver::Device* SimDioDriver::DeviceOfHandle(int32_t Handle)
{
    auto it = m_Open.find(Handle);
    return it == m_Open.end() ? nullptr : FindDevice(it->second);
}

// The call is recorded before the lookup, so failed opens also appear in Calls. Handles count up
// from 1000 and are never reused, so each open gets a fresh handle.
int32_t SimDioDriver::DeviceOpen(int32_t DeviceNumber, int32_t& Handle)
{
    Calls.push_back(QStringLiteral("Open %1").arg(DeviceNumber));
    Device* device = FindDevice(DeviceNumber);
    if (!device)
        return kNoSuchDevice;
    // A chosen open failure gives no handle and leaves the caller's Handle as it was.
    if (device->OpenCode != 0)
        return device->OpenCode;
    Handle = m_NextHandle++;
    m_Open[Handle] = DeviceNumber;
    return 0;
}

int32_t SimDioDriver::DeviceGetFeatures(int32_t Handle, DioFeatures& Features)
{
    Calls.push_back(QStringLiteral("Features"));
    Device* device = DeviceOfHandle(Handle);
    if (!device)
        return kNoSuchDevice;
    // On a chosen failure, Features keeps whatever the caller passed in.
    if (device->FeaturesCode == 0)
        Features = device->Features;
    return device->FeaturesCode;
}

int32_t SimDioDriver::DioGetConfig(int32_t Handle, std::array<int16_t, 10>& PortCodes)
{
    Calls.push_back(QStringLiteral("GetConfig"));
    Device* device = DeviceOfHandle(Handle);
    if (!device)
        return kNoSuchDevice;
    if (device->ConfigCode == 0)
        PortCodes = device->PortCodes;
    return device->ConfigCode;
}

int32_t SimDioDriver::DioGetCurrentDOByte(int32_t Handle, int16_t Port, int16_t& Value)
{
    Device* device = DeviceOfHandle(Handle);
    // Ports 0 to 15 match the 16-entry byte arrays, and any other port is reported as
    // kNoSuchDevice.
    if (!device || Port < 0 || Port >= 16)
        return kNoSuchDevice;
    if (device->ReadCode == 0)
        Value = device->OutputBytes[Port];
    return device->ReadCode;
}

int32_t SimDioDriver::DioReadPortByte(int32_t Handle, int16_t Port, int16_t& Value)
{
    Device* device = DeviceOfHandle(Handle);
    if (!device || Port < 0 || Port >= 16)
        return kNoSuchDevice;
    if (device->ReadCode == 0)
        Value = device->InputBytes[Port];
    return device->ReadCode;
}

int32_t SimDioDriver::DioWritePortByte(int32_t Handle, int16_t Port, int16_t Mask, int16_t State)
{
    Calls.push_back(QStringLiteral("Write %1 %2").arg(Port).arg(State));
    Device* device = DeviceOfHandle(Handle);
    if (!device || Port < 0 || Port >= 16)
        return kNoSuchDevice;
    if (device->WriteCode == 0)
        device->OutputBytes[Port] = static_cast<int16_t>((device->OutputBytes[Port] & ~Mask) | (State & Mask));
    return device->WriteCode;
}

int32_t SimDioDriver::DeviceClose(int32_t& Handle)
{
    Calls.push_back(QStringLiteral("Close"));
    Device* device = DeviceOfHandle(Handle);
    if (!device)
        return kNoSuchDevice;
    // A chosen close failure keeps the handle open and leaves Handle unchanged.
    if (device->CloseCode != 0)
        return device->CloseCode;
    m_Open.erase(Handle);
    // The caller's handle is zeroed, and 0 is never issued as a handle, so closing it again
    // returns kNoSuchDevice.
    Handle = 0;
    return 0;
}

QString SimDioDriver::GetErrorMessage(int32_t ErrorCode)
{
    auto it = m_Messages.find(ErrorCode);
    if (it != m_Messages.end())
        return it->second;
    // A code with no message set gives "Error " followed by the number, for example "Error 7".
    return QStringLiteral("Error %1").arg(ErrorCode);
}

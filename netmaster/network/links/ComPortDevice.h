#pragma once
// The device behind a COM port number.
//
// COM port n is /dev/ttyS<n-1>, unless the machine hive of the registry store
// names another device for it: key "SOFTWARE\Quendra\ComPorts", value "COM<n>"
// holding a device path (a USB adapter, or a pseudo-terminal in tests).

#include <QString>
#include <cstdint>

// The registry key and value name that can move COM port n to another device.
inline constexpr const char* kComPortsRegistryKey = "SOFTWARE\\Quendra\\ComPorts";
QString ComPortValueName(int32_t portNumber);

// The device path of COM port portNumber (1 or more); empty for a number
// below 1.
QString ComPortDevicePath(int32_t portNumber);

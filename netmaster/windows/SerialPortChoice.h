#pragma once
// The serial ports the hardware settings dialog offers for an RS232 line
// controller, and how the text of its port box becomes a COM port number.
//
// A card stores a COM port number (1 to 16); the number names a device
// through ComPortDevicePath (netmaster/network/ComPortDevice.h). The box
// lists the sixteen numbers with their devices, then the machine's other
// serial devices by path, and takes a typed number or device path. A device
// that no number names yet is given the lowest number whose own device is not
// on this machine and which no other card uses; Apply stores that naming.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct SerialPortEntry
{
    QString Text;   // what the list shows
    int32_t Port;   // 1 to 16; 0 for a device that no number names yet
    QString Device; // the device path
};

// The result of reading the port box.
struct SerialPortPick
{
    int32_t Port = 0;  // 0: no port chosen
    QString NewDevice; // not empty: Port must be made to name this device
};

namespace SerialPortChoice {

constexpr int32_t kLowestPort = 1;
constexpr int32_t kHighestPort = 16;

// The machine's serial devices (device paths), as the system lists them.
QStringList MachineDevices();

// The list entries: "1" to "16" (each followed by its device in brackets),
// then every device of MachineDevices that none of the sixteen names.
std::vector<SerialPortEntry> Entries(const QStringList& MachineDevices);

// The list text of port Port (1 to 16).
QString PortText(int32_t Port);

// Reads the box's text: a list entry's text, a port number 1 to 16, or a
// device path below "/dev/" (without ".."). UsedPorts are the ports other
// cards take; MachineDevices as above. Anything else, or a device for which
// no number is free, gives port 0.
SerialPortPick Read(const QString& Text, const QStringList& MachineDevices, const std::vector<int32_t>& UsedPorts);

// Makes Port name Device in the store; false when the store write failed.
bool StoreDevice(int32_t Port, const QString& Device);

} // namespace SerialPortChoice

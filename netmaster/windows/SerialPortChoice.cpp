/*
 * Turns serial port choices into COM port numbers. Entries lists the sixteen numbered ports, then
 * the machine's devices no number names; Read maps the box's text back to a number, picking a free
 * number for an unnamed device; StoreDevice writes that naming once the dialog applies it.
 */
#include "netmaster/windows/SerialPortChoice.h"

#include "netmaster/network/links/ComPortDevice.h"

#include "common/helpers/RegistryStore.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace SerialPortChoice {

namespace {

bool IsDevicePath(const QString& text)
{
    // "/dev/" alone fails the length test; any control or space character also refuses the path.
    return text.startsWith(QStringLiteral("/dev/")) && text.size() > 5 && !text.contains(QStringLiteral("..")) &&
        std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.isSpace(); });
}

// The port 1 to 16 that names Device now; 0 when none does.
int32_t PortOfDevice(const QString& device)
{
    // Each number is looked up through ComPortDevicePath, so the result follows the current
    // naming; the lowest match wins.
    for (int32_t port = kLowestPort; port <= kHighestPort; ++port)
        if (ComPortDevicePath(port) == device)
            return port;
    return 0;
}

} // namespace

QStringList MachineDevices()
{
    QStringList devices;
    // Sorted so the list order does not depend on the order the system reports.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    devices.sort();
    return devices;
}

QString PortText(int32_t Port)
{
    return QString::number(Port) + QStringLiteral("  (") + ComPortDevicePath(Port) + QStringLiteral(")");
}

std::vector<SerialPortEntry> Entries(const QStringList& MachineDevices)
{
    std::vector<SerialPortEntry> entries;
    QStringList named;
    for (int32_t port = kLowestPort; port <= kHighestPort; ++port) {
        entries.push_back({PortText(port), port, ComPortDevicePath(port)});
        // Devices already named by a number are not listed a second time below.
        named << entries.back().Device;
    }
    for (const QString& device : MachineDevices)
        if (!named.contains(device) && IsDevicePath(device))
            entries.push_back({device, 0, device});
    return entries;
}

SerialPortPick Read(const QString& Text, const QStringList& MachineDevices, const std::vector<int32_t>& UsedPorts)
{
    const QString text = Text.trimmed();
    SerialPortPick pick;
    // A list entry or a bare number: the number before the device in brackets.
    const QString number = text.section(QLatin1Char(' '), 0, 0);
    bool isNumber = false;
    const int port = number.toInt(&isNumber);
    // A number outside 1 to 16, such as "17", gives port 0 and is not tried as a path.
    if (isNumber) {
        if (port >= kLowestPort && port <= kHighestPort)
            pick.Port = port;
        return pick;
    }
    if (!IsDevicePath(text))
        return pick;
    if (const int32_t named = PortOfDevice(text)) {
        pick.Port = named;
        return pick;
    }
    // Example: with ports 1 and 2 used by other cards and port 3's device present on the machine,
    // a new device gets port 4.
    for (int32_t candidate = kLowestPort; candidate <= kHighestPort; ++candidate) {
        const bool used = std::find(UsedPorts.begin(), UsedPorts.end(), candidate) != UsedPorts.end();
        if (used || MachineDevices.contains(ComPortDevicePath(candidate)))
            continue;
        pick.Port = candidate;
        pick.NewDevice = text;
        return pick;
    }
    // When all sixteen numbers are taken the pick stays at port 0.
    return pick;
}

bool StoreDevice(int32_t Port, const QString& Device)
{
    RegistryStore store;
    return store.WriteString(RegistryHive::Machine, QString::fromLatin1(kComPortsRegistryKey), ComPortValueName(Port),
                             Device);
}

} // namespace SerialPortChoice

/*
 * Maps a COM port number to a device path, preferring a registry override and otherwise counting
 * serial devices from zero.
 */
#include "netmaster/network/links/ComPortDevice.h"

#include "common/helpers/RegistryStore.h"

QString ComPortValueName(int32_t portNumber)
{
    return QStringLiteral("COM%1").arg(portNumber);
}

QString ComPortDevicePath(int32_t portNumber)
{
    if (portNumber < 1)
        return QString();
    const RegistryStore store;
    const std::optional<QString> named = store.ReadString(
        RegistryHive::Machine, QString::fromLatin1(kComPortsRegistryKey), ComPortValueName(portNumber));
    // A blank or whitespace-only value counts as no override; port 3 without one maps to
    // /dev/ttyS2.
    if (named && !named->trimmed().isEmpty())
        return named->trimmed();
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

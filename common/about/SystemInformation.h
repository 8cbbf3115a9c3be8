// Starts the system-information program of the about box. In order: the
// command configured as the machine value "Command" under
// "SOFTWARE\Quendra\Shared Tools\System Information" (a program path followed
// by arguments, split as a command line but never run through a shell), then
// the first known system-information program found on the search path. When
// none can be started the box says "System Information Is Unavailable At This
// Time".
#pragma once

#include <QString>
#include <QStringList>

class IProgramStarter;

class SystemInformation
{
public:
    static constexpr const char* RegistryKey = "SOFTWARE\\Quendra\\Shared Tools\\System Information";
    static constexpr const char* CommandValue = "Command";
    static constexpr const char* UnavailableText = "System Information Is Unavailable At This Time";
    // The programs looked for on the search path, in order.
    static QStringList KnownPrograms();

    // True when a program was started; false after showing the unavailable message.
    static bool Start(IProgramStarter& Starter);
};

#pragma once
// Starting the monitor program for a split: where the program is looked for,
// and its argument list. The program is started directly with the list (no
// shell), and only for an address that is a plain host address or name, so
// a split's reported address can never become another switch or a command.

#include <QString>
#include <QStringList>

// The places of the monitor program, in the order they are tried.
QStringList MonitorProgramCandidates(const QString& strProgramFilesFolder, const QString& strProgramFolder);
// An IPv4/IPv6 address or a host name of letters, digits, "-" and "." not
// starting with "-".
bool IsPlainHostAddress(const QString& strAddress);
// The monitor program's arguments: "/Computer=<address>:6951".
QStringList MonitorArguments(const QString& strSplitAddress);

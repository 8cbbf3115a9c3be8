/*
 * Builds the paths where the monitor program may be found, decides whether a split's address may
 * be passed on, and forms the program's single argument. Callers try the candidates in order and
 * check the address before building the argument.
 */
#include "netmaster/windows/MonitorLaunch.h"

#include <QHostAddress>
#include <QRegularExpression>

QStringList MonitorProgramCandidates(const QString& strProgramFilesFolder, const QString& strProgramFolder)
{
    const QString strExe = QStringLiteral("/VelmarMonitor3.exe");
    return {
        strProgramFilesFolder + QStringLiteral("/Quendra/Velmar v3.5/Tools/Monitor") + strExe,
        strProgramFolder + QStringLiteral("/../../Monitor") + strExe,
        strProgramFolder + QStringLiteral("/../../../Velmar v3.5/Tools/Monitor") + strExe,
        strProgramFolder + QStringLiteral("/../../../../../Velmar/v3.5/Trunk/Tools/Monitor") + strExe,
    };
}

bool IsPlainHostAddress(const QString& strAddress)
{
    // An empty text, or one longer than 253 characters, is refused before any parsing.
    if (strAddress.isEmpty() || strAddress.size() > 253)
        return false;
    QHostAddress address;
    if (address.setAddress(strAddress))
        return true;
    // Reached only when the text is not an IP address; the first character must be a letter or
    // digit, so "-x" and ".x" fail.
    static const QRegularExpression reHost(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]*$"));
    return reHost.match(strAddress).hasMatch();
}

QStringList MonitorArguments(const QString& strSplitAddress)
{
    return {QStringLiteral("/Computer=") + strSplitAddress + QStringLiteral(":6951")};
}

/*
 * Writes and reads the "+Connected" handshake line, classifies a peer by its AppName and
 * normalises version numbers.
 */
#include "netmaster/network/protocol/Handshake.h"

#include "common/GetParameterValue.h"

#include <QStringList>

namespace {
QString Quoted(const QString& name, const QString& value)
{
    // Each value gets a leading blank and double quotes, which makes up the name="value" pairs
    // that Parse reads back.
    return QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
}
} // namespace

QString Handshake::Message() const
{
    return QStringLiteral("+Connected") + Quoted(QStringLiteral("AppName"), AppName) +
        Quoted(QStringLiteral("Version"), Version) + Quoted(QStringLiteral("GUID"), GUID);
}

Handshake Handshake::Parse(const QString& strLine)
{
    Handshake handshake;
    const QString separator = QStringLiteral("=");
    const QString delimiter = QStringLiteral(" ");
    handshake.AppName = GetParameterValueEx(strLine, QStringLiteral("AppName"), separator, true, delimiter, true);
    handshake.Version = GetParameterValueEx(strLine, QStringLiteral("Version"), separator, true, delimiter, true);
    // Only the GUID read passes false as the fourth argument, and the header ties this to the GUID
    // being taken as written.
    handshake.GUID = GetParameterValueEx(strLine, QStringLiteral("GUID"), separator, false, delimiter, true);
    return handshake;
}

bool Handshake::IsNetworkPeer() const
{
    // Lowercasing the name and comparing it with lowercase literals makes the match case-blind.
    const QString name = AppName.toLower();
    return name == QLatin1String("velmarnet3") || name == QLatin1String("velmarnetmaster3");
}

bool Handshake::IsDirector() const
{
    return AppName.toLower() == QLatin1String("velmarnetdir3");
}

QString Handshake::VersionText(const QString& strVersion)
{
    const QStringList parts = strVersion.split(QLatin1Char('.'));
    QStringList numbers;
    // Exactly three numbers are produced: extra parts are dropped, and a missing, non-numeric or
    // negative part gives 0, so "2.05.x.9" gives "2.5.0".
    for (int i = 0; i < 3; ++i) {
        const QString part = i < parts.size() ? parts[i].trimmed() : QString();
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok);
        numbers << QString::number(ok && value >= 0 ? value : 0);
    }
    return numbers.join(QLatin1Char('.'));
}

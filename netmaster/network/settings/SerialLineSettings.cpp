/*
 * Parses "baud,parity,data bits,stop bits" into a local record and copies it into settings only
 * after every field passes, so a failed parse leaves the caller's record unchanged. Fields are
 * trimmed, and an empty or missing field after the baud rate keeps the record's default value.
 */
#include "netmaster/network/settings/SerialLineSettings.h"

#include <QStringList>

bool SerialLineSettings::Parse(const QString& text, SerialLineSettings& settings, QString& error)
{
    SerialLineSettings result;
    const QStringList fields = text.split(QLatin1Char(','));
    // An index past the last field gives an empty string, which the checks below treat as absent:
    // "9600" alone leaves fields 1 to 3 empty and keeps n, 8 and 1.
    auto field = [&fields](int i) { return i < fields.size() ? fields.at(i).trimmed() : QString(); };

    bool ok = false;
    const QString baud = field(0);
    const int32_t baudRate = baud.toInt(&ok);
    if (!ok || baudRate <= 0) {
        error = QStringLiteral("baud rate '%1' is not a positive number").arg(baud);
        return false;
    }
    result.BaudRate = baudRate;

    const QString parity = field(1).toLower();
    if (!parity.isEmpty()) {
        if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity.at(0))) {
            error = QStringLiteral("parity '%1' is not one of n, e, o, m, s").arg(field(1));
            return false;
        }
        result.Parity = parity.at(0).toLatin1();
    }

    const QString data = field(2);
    if (!data.isEmpty()) {
        const int32_t bits = data.toInt(&ok);
        if (!ok || bits < 5 || bits > 8) {
            error = QStringLiteral("data bits '%1' are not 5 to 8").arg(data);
            return false;
        }
        result.DataBits = bits;
    }

    const QString stop = field(3);
    if (!stop.isEmpty()) {
        if (stop == QLatin1String("1"))
            result.StopBitsTimesTwo = 2;
        else if (stop == QLatin1String("1.5"))
            result.StopBitsTimesTwo = 3;
        else if (stop == QLatin1String("2"))
            result.StopBitsTimesTwo = 4;
        else {
            error = QStringLiteral("stop bits '%1' are not 1, 1.5 or 2").arg(stop);
            return false;
        }
    }

    // Extra fields are checked only after the first four pass, so "9600,x,8,1,y" reports the
    // parity error, not the field count.
    if (fields.size() > 4) {
        error = QStringLiteral("more than four fields");
        return false;
    }
    settings = result;
    return true;
}

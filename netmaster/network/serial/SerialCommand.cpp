/*
 * Turns a serial action code into a call on the command target plus a describing text;
 * ShortestNumberText writes the code's number for that text without trailing zeros or an exponent.
 */
#include "netmaster/network/serial/SerialCommand.h"

#include "netmaster/network/serial/ISerialCommandTarget.h"
#include "netmaster/contracts/WireNumbers.h"

#include <cmath>

QString ShortestNumberText(double value)
{
    // NaN and infinities are written as "0".
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits read back as the same double for every value
    // a serial code carries; a very large or small value is written without
    // an exponent.
    const QString general = QString::number(value, 'g', 15);
    // The 'g' format already drops trailing zeros, e.g. 2.5 gives "2.5"; only an exponent form
    // needs the fixed rewrite below.
    if (!general.contains(QLatin1Char('e')))
        return general;
    QString text = QString::number(value, 'f', 15);
    // Fixed notation keeps fifteen decimals; trailing zeros and then a bare point are stripped,
    // e.g. 1e20 gives "100000000000000000000".
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString PerformSerialCommand(const QString& Command, ISerialCommandTarget& target)
{
    const QString code = Command.left(2).toUpper();
    // mid is clamped so a command shorter than two characters yields an empty number text instead
    // of starting past the end.
    const double number = WireNumbers::LeadingNumberValue(QStringView(Command).mid(qMin<qsizetype>(2, Command.size())));
    if (code == QLatin1String("GR")) {
        if (const auto group = WireNumbers::ToInt16(number))
            target.CartGroupPlay(*group);
        return QStringLiteral("Play Group ") + ShortestNumberText(number);
    }
    if (code == QLatin1String("CA"))
        return QStringLiteral("Ignored Play Cart ") + ShortestNumberText(number);
    if (code == QLatin1String("TE")) {
        target.TestCommandReceived();
        return QStringLiteral("Test Command");
    }
    if (code == QLatin1String("BR")) {
        target.BreakPlay();
        return QStringLiteral("Break");
    }
    if (code == QLatin1String("KI")) {
        target.KillAllOutput();
        return QStringLiteral("Kill Audio");
    }
    return QStringLiteral("Unknown Command");
}

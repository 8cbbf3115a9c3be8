#pragma once
// Readable test failure output for Qt texts (line ends shown as <CR><LF>).

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    QString shown = text;
    shown.replace(QLatin1String("\r"), QLatin1String("<CR>")).replace(QLatin1String("\n"), QLatin1String("<LF>"));
    *os << '"' << shown.toStdString() << '"';
}

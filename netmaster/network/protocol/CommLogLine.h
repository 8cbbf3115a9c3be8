#pragma once
// The two forms of one communication-log line.
//
// The day's log file holds one line per message, so the characters that would
// break a line or a column are written as escapes: tab "{09}", line feed
// "{0A}", carriage return "{0D}" and escape (27) "{1B}". Nothing else is
// escaped, and a "{" in the message stays as it is: the file is read by people,
// not parsed back.
//
// The screen boxes show the message as it came, after the time of day.

#include <QString>

namespace CommLogLine {

// The message as written to the day's log file.
QString FileText(const QString& rawMessage);

// The line shown in the log boxes: the time text, a blank, the message, and
// CR LF unless the message already ends with CR LF.
QString ScreenLine(const QString& timeText, const QString& rawMessage);

// The time text of a screen line. With the debug log off (level 0) it is the
// time of day "hh:nn:ss"; otherwise the seconds since midnight with their
// hundredths, as the date functions write a length ("h:nn:ss.cc"), which
// lines the log up with the debug log.
QString ScreenTime(double secondsSinceMidnight, int debugLevel);

} // namespace CommLogLine

#pragma once
// The two forms of one communication-log line.
//
// The day's log file (and the debug log, for whatever a peer sent) holds one
// line per message, so every character that could break a line, move the
// cursor or turn the text around is written as the "{XX}" escape of each of
// its UTF-8 bytes: the control characters (C0, DEL, C1), U+0085, the line and
// paragraph separators U+2028/U+2029 and the bidirectional marks, embeddings,
// overrides and isolates. A "{" in the message stays as it is: the file is read
// by people, not parsed back. A line longer than MaxLineChars is cut there
// and ends with a note of its true length.
//
// The screen boxes show the message as it came, after the time of day.

#include <QString>

namespace CommLogLine {

static constexpr qsizetype MaxLineChars = 4096;

// Peer text with every such character escaped.
QString Escaped(const QString& peerText);
// The text cut at MaxLineChars with " [cut: <trueLength> characters in all]".
QString Bounded(const QString& text, qsizetype trueLength);

// The message as written to the day's log file: escaped and bounded.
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

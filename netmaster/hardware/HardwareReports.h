#pragma once
// Reports of card failures, once per episode: the first failure of a kind
// (an absent card, a serial port that cannot be opened, a poll that cannot
// read a card) is reported to the user and the debug log; repeats only go
// to the debug log until the failure has ended. Boxes never hold up the
// caller: they are shown without a nested event loop, so the poll and the
// serial handler can report from inside their handlers.

#include <QString>

// Reports "There was a problem " & Context (& the description, as
// ReportProblem words it): always a debug-log line, and a box unless Silent
// or the user has already had one in the episode Key. Starts the episode.
void HardwareReportOnce(const QString& Key, const QString& Context, const QString& Description, bool Silent);

// Ends the episode Key: its next failure is reported to the user again.
void HardwareReportEnded(const QString& Key);

// Whether the episode Key is running (tests, and callers that log differently).
bool HardwareReportRunning(const QString& Key);

// Ends every episode (a fresh start, and tests).
void HardwareReportsReset();

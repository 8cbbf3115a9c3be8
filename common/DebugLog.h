// The debug log: one line per call appended to the day's file of this
// deliverable, when the message level passes the process debug level.
#pragma once

#include "common/helpers/DebugConstants.h"
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

// Writes one line or nothing; never fails towards the caller.
// lLevel: 5 normal (-1 counts as 5), 10 detail. lIndent: enIndentAction.
void WriteDebug(const QString& strMessage, int32_t lLevel = dbmStandard, int32_t lIndent = qdNone);

// Settles the process debug level from "/DEBUG[=MAX|NORMAL|MEDIUM|NONE|OFF]"
// on the command line, else from the machine value "DebugMode" under
// "SOFTWARE\Quendra". A level already set (not 0) is left alone.
void InitDebugLevel();

// Working-set and page-file bytes of this process (saturated to 32 bits);
// both 0 when unknown.
void GetMemoryUsage(int32_t& lWorkingSet, int32_t& lPageFile);

// The current indent depth of this thread's writer (steps of four blanks).
int32_t DebugIndentDepth();

// Replaces the clock of the writer (tests); nullptr restores the system clock.
void SetDebugLogClock(std::function<QDateTime()> fnClock);
// Forgets that the registry was consulted for the debug folder and resets the
// indent depth (tests).
void ResetDebugLogState();

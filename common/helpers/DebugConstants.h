// Message levels and indent actions of the debug-log writer (WriteDebug).
#pragma once

#include <cstdint>

// A message level of -1 is written like a level-5 message.
enum enDebugMessageLevel : int32_t
{
    dbmNormal = -1,
    dbmStandard = 5,
    dbmDetail = 10,
};

// What a written line does to the indentation (four blanks a step).
enum enIndentAction : int32_t
{
    qdNone = 0,        // unchanged
    qdIndent = 1,      // one step deeper after the line is written
    qdOutdent = 2,     // one step back before the line is written, never below 0
    qdResetIndent = 3, // depth 0 before the line is written
};

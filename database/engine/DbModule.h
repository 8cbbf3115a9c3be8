// The library's own identity towards the common module (debug-log file
// "qdDb1.yyyymmdd.log", box titles, temporary-file prefix), and the count of
// its live objects that decides whether a host may unload it. Every public
// entry settles the identity first, so it holds whether the code runs inside
// the shared library or is linked statically into a test.
#pragma once

#include <QString>
#include <cstdint>

void EnsureDbIdentity();
QString DbLibraryName();
// Full path of the file this code was loaded from (the shared library, or the
// program it was linked into).
QString DbLibraryPath();

void DbObjectCreated();
void DbObjectDestroyed();
int32_t DbLiveObjects();

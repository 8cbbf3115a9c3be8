// Export marker of the qdHelpers shared library. The library is shared so that
// the process-wide debug state it holds exists exactly once per process, even
// when the program and the two plug-in libraries each carry the common module.
#pragma once

#if defined(QDHELPERS_BUILD)
#define QDHELPERS_EXPORT __attribute__((visibility("default")))
#else
#define QDHELPERS_EXPORT __attribute__((visibility("default")))
#endif

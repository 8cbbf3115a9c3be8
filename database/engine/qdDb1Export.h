// Export marker of the qdDb1 shared library. Everything else in the library
// stays hidden (the build hides symbols by default), so the common module
// compiled into it never interposes with another copy in the same host.
#pragma once

#define QDDB1_EXPORT __attribute__((visibility("default")))

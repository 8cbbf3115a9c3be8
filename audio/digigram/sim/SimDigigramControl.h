// What a test can ask of the simulated Digigram backend besides the driver's
// own functions: its board, its failures and what it saw. A test binds these
// by name from the loaded backend (the same instance the engine uses).
#pragma once

#include <cstdint>

extern "C" {
// Back to a fresh board: 8 outputs, feature word 7 (stretch, bit 2, speed),
// analog levels settable, clock read back as set; no pipes, registrations,
// failures or counts; time unit sample frames.
typedef void (*SimDigigramResetFn)();
typedef void (*SimDigigramSetOutputsFn)(int16_t iOutputs);
typedef void (*SimDigigramSetFeaturesFn)(int32_t lFeatureWord);
// 0: the clock reads back as set; any other value: reads back as that.
typedef void (*SimDigigramSetClockReadBackFn)(int32_t lHz);
// The named driver function (e.g. "TOOLPipeStart") succeeds lSkip more times
// and then fails lCount times (-1: for ever); lCount 0 clears the failure.
typedef void (*SimDigigramFailCallFn)(const char* szFunction, int32_t lSkip, int32_t lCount);
// Calls of the named function since the last reset (failed ones included).
typedef int32_t (*SimDigigramCallCountFn)(const char* szFunction);
// Plants a registration as another program would have left it.
typedef void (*SimDigigramAddRegistrationFn)(const char* szName, int32_t lOwnerPid);
typedef int32_t (*SimDigigramRegistrationCountFn)(const char* szName);
// Pipes allocated and not released.
typedef int32_t (*SimDigigramOpenPipesFn)();
// A pipe's output level (lWhich 0 analog, 1 digital, dB) and its clock (Hz,
// lWhich 2); 1 for an unknown pipe.
typedef float (*SimDigigramPipeSettingFn)(uint32_t uPipe, int32_t lWhich);
// The left-to-left level (dB) last set on a stream; 1 when never set.
typedef float (*SimDigigramStreamLevelFn)(uint32_t uPipe, int32_t lMask);
// The text of the last error display (empty when none), copied into szText.
typedef void (*SimDigigramLastDisplayedErrorFn)(char* szText, int32_t lChars);
}

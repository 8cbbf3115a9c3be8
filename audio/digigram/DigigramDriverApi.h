// The binary interface between the audio engine and a Digigram driver
// backend: a shared library, named by the engine settings, that drives the
// card (or simulates one). The engine opens it with dlopen and binds each
// function below by its name at its first call.
//
// Conventions of every function:
//  - the result is 32-bit; 0 is failure and any other value success, unless
//    the comment says the engine does not look at it;
//  - a pipe is named by a 32-bit handle (0 = none), the streams of a pipe by
//    a bit mask (stream slot s is bit 2^(s - 1));
//  - texts are NUL-terminated, in the local 8-bit encoding;
//  - positions are in the unit last set by TOOLSetTimeUnit (1 = sample
//    frames, 0 = milliseconds), for the whole backend;
//  - out values are written only on success.
//
// Besides these, a backend exports DigigramBackendAttach, which the engine
// calls once right after loading it, handing over the services the backend
// may call back. A library without it, or one that refuses the services
// (answers 0), is not a backend and is not used.
#pragma once

#include <cstdint>

extern "C" {

// Values of DigigramHostServices::Version this engine hands over.
#define DIGIGRAM_HOST_SERVICES_VERSION 1

struct DigigramHostServices
{
    int32_t Version;
    // Posts notice lMessage to the mailbox named uWindow. Callable from any
    // thread; the notice is handled later on the mailbox's own thread. A
    // mailbox that has gone away drops it.
    void (*PostNotice)(uintptr_t uWindow, int32_t lMessage);
    // Shows the driver's error display (a warning box of the host's).
    void (*ShowError)(const char* szText);
};

typedef int32_t (*DigigramBackendAttachFn)(const DigigramHostServices* pServices);

// --- Registration --------------------------------------------------------
// *piCount: in, the room in alIds and alOwners; out, the number of names.
// szNames receives the names of the registered applications, each ended by a
// NUL, within lNamesChars characters; alIds one value per name naming that
// registration; alOwners the process id of the registration's owner.
typedef int32_t (*TOOLGetApplicationListFn)(int16_t* piCount, char* szNames, int32_t lNamesChars, int32_t* alIds,
                                            int32_t* alOwners);
// Removes the registration lId of szName (result not examined).
typedef int32_t (*TOOLKillPublicApplicationFn)(const char* szName, int32_t lId);
// Registers the calling process under szName.
typedef int32_t (*TOOLRegisterFn)(int32_t lReserved1, const char* szName, int32_t lReserved2, int32_t lReserved3);
// Ends the registration (result not examined).
typedef int32_t (*TOOLUnregisterFn)();

// --- Board, outputs and pipes --------------------------------------------
typedef int32_t (*TOOLHowManyTotalOutputsFn)(int16_t* piCount);
// Allocates a pipe of lStreams streams on output *piOutput.
typedef int32_t (*TOOLAllocatePipeFn)(int32_t lKind, int16_t* piOutput, int32_t lStreams, int32_t lReserved,
                                      int32_t lBufferFrames, int32_t lMaxBytesPerSec, uint32_t* puPipe);
typedef int32_t (*TOOLReleasePipeFn)(uint32_t uPipe, int32_t lReserved);
// The code of the last failure (lScope -1: any).
typedef int16_t (*TOOLGetLastErrorFn)(int32_t lScope, int32_t lReserved);
// Success when the output's analog level can be set.
typedef int32_t (*TOOLGetLevelFeaturesFn)(int16_t iOutput, int32_t lReserved1, int32_t lReserved2, int32_t* plMin,
                                          int32_t* plMax, int32_t* plStep, int32_t* plFlags);
// lWhich 0 analog, 1 digital; the left and right levels in dB.
typedef int32_t (*TOOLPipeSetLevelFn)(uint32_t uPipe, int32_t lReserved, int32_t lWhich, float sLeftDb, float sRightDb);
// alInfo receives nine values; alInfo[4] is the board's feature word
// (1 time stretch, 2 reserved, 4 speed change).
typedef int32_t (*TOOLGetBoardFeaturesInfoFn)(int16_t iOutput, int32_t lReserved, int32_t* alInfo);
typedef int32_t (*TOOLPipeSetClockFn)(uint32_t uPipe, int32_t lReserved, int32_t lHz);
typedef int32_t (*TOOLPipeGetClockFn)(uint32_t uPipe, int32_t lReserved, int16_t* piSource, int32_t* plFlags,
                                      int32_t* plHz);
typedef int32_t (*TOOLPipeStartFn)(uint32_t uPipe, int32_t lReserved);
typedef int32_t (*TOOLPipeGetSpeedFn)(uint32_t uPipe, float* psSpeed);
typedef int32_t (*TOOLPipeSetSpeedFn)(uint32_t uPipe, float sSpeed);
// The pipe's time-stretch factor: file time played per unit of real time at
// speed 1 (2 plays twice as fast).
typedef int32_t (*TOOLPipeGetStretchFn)(uint32_t uPipe, float* psFactor);
typedef int32_t (*TOOLPipeSetStretchFn)(uint32_t uPipe, float sFactor);

// --- Streams ------------------------------------------------------------------
// 1 sample frames, 0 milliseconds (result not examined).
typedef int32_t (*TOOLSetTimeUnitFn)(int32_t lUnit);
typedef int32_t (*TOOLStreamGetPositionFn)(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t* plPlayed,
                                           int32_t* plRemaining);
// Puts szFile on the stream at lStartMs, not playing. lMode 2 opens, 10 seeks;
// the other values are passed as the engine documents them.
typedef int32_t (*TOOLPlayFileFn)(uint32_t uPipe, int32_t lMask, const char* szFile, int32_t lA, int32_t lB, int32_t lC,
                                  int32_t lD, int32_t lMode, int32_t lStartMs, int32_t lE, int32_t lF, int32_t lG,
                                  int32_t lFadeIn, int32_t lFadeOut, float sLevel, int32_t lH);
// Posts lMessage to uWindow when the stream reaches the end of its file;
// lMessage 0 stops the notices (result not examined).
typedef int32_t (*TOOLSetMsgNotifyHWndFn)(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lKind,
                                          int32_t lReserved2, int32_t lMessage, uintptr_t uWindow);
typedef int32_t (*TOOLStreamStartFn)(uint32_t uPipe, int32_t lReserved, int32_t lMask);
// lPause -1 pauses, 0 resumes.
typedef int32_t (*TOOLStreamPauseFn)(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lPause);
typedef int32_t (*TOOLStreamStopFn)(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lReserved2);
// Levels in dB: left to left, left to right, right to left, right to right.
typedef int32_t (*TOOLStreamSetPanLevelFn)(uint32_t uPipe, int32_t lMask, float sLL, float sLR, float sRL, float sRR);
// psLeft, psRight: the stream's levels in dB; the rest are left alone when
// not known (result not examined).
typedef int32_t (*TOOLStreamGetVuMeterFn)(uint32_t uPipe, int32_t lReserved, int32_t lMask, float* psLeft,
                                          float* psRight, float* psLeftPeak, float* psRightPeak, int32_t* plOverLeft,
                                          int32_t* plOverRight);
// Shows the driver's error iCode with szText (result not examined).
typedef int32_t (*TOOLDisplayErrorFn)(int16_t iCode, const char* szText, int32_t lA, int32_t lB);
}

// The public enumerations of the audio engine: engine state, engine kind and
// abilities, and the PCM fade curve. All are 32-bit.
#pragma once

#include <cstdint>

// The state of a play or record engine.
enum enFluvStatus : int32_t
{
    efsClosed = 0,       // no device open (initial, and after TerminateFluvane)
    efsInitialising = 1, // InitialiseFluvane is opening the device, or a step after the opening failed
    efsRunning = 2,      // device open and ready; buffers may be queued and played
    efsClosing = 16,     // TerminateFluvane is releasing the device
    efsProblem = 255,    // the device did not open
};

// Which play engine.
enum enFluvPlayEngineType : int32_t
{
    efetPCMWave = 0,      // the PCM engine over the system's output device
    efetDigigramHigh = 2, // the engine of a card that plays files itself
};

// What a play engine can do (a bit set).
enum enFluvPlayEngineFlags : int32_t
{
    epffSupportsSpeedChange = 2, // the engine honours PlaySpeed
    epffSlowStart = 4,           // declared; no engine reports it and nothing tests it
    epffUsesDirectFilePlay = 8,  // the engine plays the file itself; the owner feeds no arrays
};

// The volume curve of fades on the PCM engine.
enum enFadeMode : int32_t
{
    fmNormal = 0,    // "Normal Fading"
    fmSlowStart = 1, // "Start Fading slowly, then speed up"
    fmFastStart = 2, // "Start Fading quickly, then slow down"
};

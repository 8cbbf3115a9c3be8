// The engine settings module: the machine-wide settings of the audio engine
// in the registry store, the tagged engine log and a numeric range test.
//
// The settings live once per thread (every thread that uses the library reads
// its own copy from the store), as the library's objects belong to the
// thread that created them.
#pragma once

#include "audio/base/FluvaneEnums.h"
#include <QString>
#include <cstdint>

// Registry keys below the machine hive.
inline constexpr const char* kFluvaneSettingsKey = "SOFTWARE\\Quendra\\Fluvane3";
inline constexpr const char* kFluvaneLegacyKey = "SOFTWARE\\Quendra\\Fluvane"; // read only

struct FluvaneEngineSettings
{
    bool FlushBuffers = true;               // the player flushes the PCM engine with silence at each cue
    int32_t FadeModePCM = fmFastStart;      // enFadeMode; not limited when read
    int32_t SampleRate = 44100;             // Hz, the sound card's rate
    int32_t Channels = 2;                   // the sound card's channel count
    int32_t PlayBufferLengthMS = 250;       // PCM engine buffer length, at least 10
    int32_t TotalPlayBufferLengthMS = 4000; // PCM engine ring length, at least 20
    float DigigramAnalogPipeLevel = -10;    // dB, -110..0
    float DigigramDigitalPipeLevel = -10;   // dB, -110..18.1
    bool Loaded = false;                    // set by ReadEngineSettings
};

// This thread's settings; the dialog and the readers change them in place.
FluvaneEngineSettings& EngineSettings();

// Reads every setting from the store (missing values give the defaults,
// out-of-range values are limited) and sets the loaded flag.
void ReadEngineSettings();
// Writes the settings the dialog changes; the buffer lengths are not written
// and the legacy key never is.
void SaveEngineSettings();
// The buffer lengths, reading the settings first when they were never read.
int32_t GetPlayBufferLengthMS();
int32_t GetTotalPlayBufferLengthMS();

// One tagged line in the debug log: "Tag(Reference):Text" ("(Reference)" left
// out for reference 0, ":" left out when both are empty). Nothing is written
// while the process debug level is 0. lLevel 5 normal, 10 buffer by buffer;
// lIndent an enIndentAction.
void EngineLog(const QString& strTag, int32_t lReference, const QString& strText, int32_t lLevel = 5,
               int32_t lIndent = 0);

// True when dTarget - dTolerance <= dValue <= dTarget + dTolerance.
bool WithinTolerance(double dValue, double dTarget, double dTolerance);

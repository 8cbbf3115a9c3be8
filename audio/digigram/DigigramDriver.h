// The Digigram driver as the pipe pool and the play engine call it: the
// backend library named by the engine settings, opened with dlopen, each
// function bound by name at its first call. Every call answers as the
// backend does; while no backend is loaded (none configured, or one that does
// not load), or the backend lacks the function, a call answers 0 (failure)
// and sets Missing().
//
// One binding per thread, as the pool that uses it is per thread.
#pragma once

#include "audio/digigram/DigigramDriverApi.h"

#include <QHash>
#include <QString>
#include <cstdint>

// The engine-settings value naming the backend library (a path), under the
// engine settings key. Empty = no backend: the card is taken as absent.
inline constexpr const char* kDigigramDriverLibraryValue = "DigigramDriverLibrary";

// The configured backend path, read from the engine settings now.
QString DigigramDriverPath();

class DigigramDriver
{
public:
    DigigramDriver() = default;
    DigigramDriver(const DigigramDriver&) = delete;
    DigigramDriver& operator=(const DigigramDriver&) = delete;

    // Opens the configured backend when it is not open yet. True when a
    // backend is bound. On failure *pstrError (when given) says why.
    bool Load(QString* pstrError = nullptr);
    bool IsLoaded() const { return m_pLibrary != nullptr; }
    // The path of the bound backend (empty when none).
    QString LibraryPath() const { return m_strPath; }
    // Drops this thread's binding; the next call opens the configured backend
    // again. The library itself stays in the process (a backend may have work
    // queued on the event loop).
    void Forget();
    // True when the last call found no backend or no such function.
    bool Missing() const { return m_bMissing; }
    // A symbol of the bound backend by name (nullptr when none).
    void* Symbol(const char* szName);

    int32_t TOOLGetApplicationList(int16_t& iCount, char* szNames, int32_t lNamesChars, int32_t* alIds,
                                   int32_t* alOwners);
    int32_t TOOLKillPublicApplication(const QString& strName, int32_t lId);
    int32_t TOOLRegister(int32_t lReserved1, const QString& strName, int32_t lReserved2, int32_t lReserved3);
    int32_t TOOLUnregister();
    int32_t TOOLHowManyTotalOutputs(int16_t& iCount);
    int32_t TOOLAllocatePipe(int32_t lKind, int16_t& iOutput, int32_t lStreams, int32_t lReserved,
                             int32_t lBufferFrames, int32_t lMaxBytesPerSec, uint32_t& uPipe);
    int32_t TOOLReleasePipe(uint32_t uPipe, int32_t lReserved);
    int16_t TOOLGetLastError(int32_t lScope, int32_t lReserved);
    int32_t TOOLGetLevelFeatures(int16_t iOutput, int32_t lReserved1, int32_t lReserved2, int32_t& lMin, int32_t& lMax,
                                 int32_t& lStep, int32_t& lFlags);
    int32_t TOOLPipeSetLevel(uint32_t uPipe, int32_t lReserved, int32_t lWhich, float sLeftDb, float sRightDb);
    int32_t TOOLGetBoardFeaturesInfo(int16_t iOutput, int32_t lReserved, int32_t (&alInfo)[9]);
    int32_t TOOLPipeSetClock(uint32_t uPipe, int32_t lReserved, int32_t lHz);
    int32_t TOOLPipeGetClock(uint32_t uPipe, int32_t lReserved, int16_t& iSource, int32_t& lFlags, int32_t& lHz);
    int32_t TOOLPipeStart(uint32_t uPipe, int32_t lReserved);
    int32_t TOOLPipeGetSpeed(uint32_t uPipe, float& sSpeed);
    int32_t TOOLPipeSetSpeed(uint32_t uPipe, float sSpeed);
    int32_t TOOLPipeGetStretch(uint32_t uPipe, float& sFactor);
    int32_t TOOLPipeSetStretch(uint32_t uPipe, float sFactor);
    int32_t TOOLSetTimeUnit(int32_t lUnit);
    int32_t TOOLStreamGetPosition(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t& lPlayed,
                                  int32_t& lRemaining);
    int32_t TOOLPlayFile(uint32_t uPipe, int32_t lMask, const QString& strFile, int32_t lA, int32_t lB, int32_t lC,
                         int32_t lD, int32_t lMode, int32_t lStartMs, int32_t lE, int32_t lF, int32_t lG,
                         int32_t lFadeIn, int32_t lFadeOut, float sLevel, int32_t lH);
    int32_t TOOLSetMsgNotifyHWnd(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lKind, int32_t lReserved2,
                                 int32_t lMessage, uintptr_t uWindow);
    int32_t TOOLStreamStart(uint32_t uPipe, int32_t lReserved, int32_t lMask);
    int32_t TOOLStreamPause(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lPause);
    int32_t TOOLStreamStop(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lReserved2);
    int32_t TOOLStreamSetPanLevel(uint32_t uPipe, int32_t lMask, float sLL, float sLR, float sRL, float sRR);
    int32_t TOOLStreamGetVuMeter(uint32_t uPipe, int32_t lReserved, int32_t lMask, float& sLeft, float& sRight,
                                 float& sLeftPeak, float& sRightPeak, int32_t& lOverLeft, int32_t& lOverRight);
    int32_t TOOLDisplayError(int16_t iCode, const QString& strText, int32_t lA, int32_t lB);

private:
    template <typename Fn> Fn Bind(const char* szName);

    void* m_pLibrary = nullptr;
    QString m_strPath;
    QHash<QByteArray, void*> m_symbols;
    bool m_bMissing = false;
};

// This thread's driver binding.
DigigramDriver& CurrentDigigramDriver();

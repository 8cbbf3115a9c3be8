/*
 * Loads a Digigram driver backend library at run time and calls its TOOL functions through it. The
 * library path comes from the settings. Load opens it and hands the backend this host's services,
 * posting a notice and showing an error, through its attach function. Symbol looks up each
 * function once and caches the result. Bind records whether the last lookup failed. Every wrapper
 * turns QString arguments into byte strings and reference arguments into pointers, and returns 0
 * when the backend lacks the function. Each thread has its own driver object, so loading and the
 * symbol cache are per thread.
 */
#include "audio/digigram/DigigramDriver.h"

#include "audio/digigram/DigigramWindows.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/cqdSettingsFunctions.h"

#include <QFile>
#include <dlfcn.h>

namespace {
// thread_local: each thread that calls CurrentDigigramDriver loads and caches the backend on its
// own.
thread_local DigigramDriver t_driver;

void HostPostNotice(uintptr_t uWindow, int32_t lMessage)
{
    PostDigigramNotice(uWindow, lMessage);
}

// The backend shows its error display only from inside a call the engine
// made, so this runs on the engine's thread. Non-modal: the calls come from
// event-loop handlers too.
void HostShowError(const char* szText)
{
    // A null text is shown as an empty message.
    Prompter::Current().MessageBox(QString::fromLocal8Bit(szText ? szText : ""), FluvaneAppTitle(),
                                   Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
}

// Must outlive the library, since the backend keeps these callbacks after attaching. Being
// namespace-scope static, it lives for the whole process.
const DigigramHostServices g_services{DIGIGRAM_HOST_SERVICES_VERSION, &HostPostNotice, &HostShowError};
} // namespace

QString DigigramDriverPath()
{
    // Surrounding spaces are removed. An unset value gives an empty path, which Load refuses.
    return qdSettingsFunctions
        .ReadRegistryString(hkLocalMachine, QString::fromLatin1(kFluvaneSettingsKey),
                            QString::fromLatin1(kDigigramDriverLibraryValue), QString())
        .trimmed();
}

DigigramDriver& CurrentDigigramDriver()
{
    return t_driver;
}

bool DigigramDriver::Load(QString* pstrError)
{
    // Loading again is a no-op while a library is held.
    if (m_pLibrary)
        return true;
    const QString path = DigigramDriverPath();
    auto fail = [&](const QString& strWhy) {
        if (pstrError)
            *pstrError = strWhy;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no backend is configured"));
    // RTLD_NOW resolves all of the library's own symbols here, so a broken library fails at load,
    // not at a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        return fail(QString::fromLocal8Bit(why ? why : "dlopen failed"));
    }
    auto attach = reinterpret_cast<DigigramBackendAttachFn>(dlsym(library, "DigigramBackendAttach"));
    // A zero from attach is a refusal.
    if (!attach || attach(&g_services) == 0) {
        // Not a backend, or one that does not take these services: the
        // library is not used (and may be closed again, nothing of it runs).
        dlclose(library);
        return fail(QStringLiteral("the library is not a Digigram driver backend"));
    }
    m_pLibrary = library;
    m_strPath = path;
    // Lookups cached against an earlier library are dropped.
    m_symbols.clear();
    return true;
}

void DigigramDriver::Forget()
{
    // After this, the next Symbol call loads the configured path again, which may have changed.
    // The handle is dropped without dlclose.
    m_pLibrary = nullptr;
    m_strPath.clear();
    m_symbols.clear();
    m_bMissing = false;
}

void* DigigramDriver::Symbol(const char* szName)
{
    // The first call loads the library lazily. A load error is not reported here; the lookup
    // simply gives nullptr.
    if (!m_pLibrary && !Load())
        return nullptr;
    const QByteArray name(szName);
    const auto it = m_symbols.constFind(name);
    if (it != m_symbols.constEnd())
        return it.value();
    // A missing name is cached as nullptr too, so later calls for it do not search the library
    // again.
    void* symbol = dlsym(m_pLibrary, szName);
    m_symbols.insert(name, symbol);
    return symbol;
}

template <typename Fn> Fn DigigramDriver::Bind(const char* szName)
{
    auto fn = reinterpret_cast<Fn>(Symbol(szName));
    // Reflects only the latest bind, so a missing function is detected by checking right after the
    // call.
    m_bMissing = fn == nullptr;
    return fn;
}

// Binds the function named by the TOOL method itself, calls it with the given arguments, or
// returns 0 when it is missing. Callers cannot tell that 0 from a backend's own 0.
#define DIGIGRAM_CALL(name, ...)                                                                                       \
    do {                                                                                                               \
        auto fn = Bind<name##Fn>(#name);                                                                               \
        return fn ? fn(__VA_ARGS__) : 0;                                                                               \
    } while (false)

int32_t DigigramDriver::TOOLGetApplicationList(int16_t& iCount, char* szNames, int32_t lNamesChars, int32_t* alIds,
                                               int32_t* alOwners)
{
    // iCount is passed by address, so the backend writes the count straight into the caller's
    // variable.
    DIGIGRAM_CALL(TOOLGetApplicationList, &iCount, szNames, lNamesChars, alIds, alOwners);
}

int32_t DigigramDriver::TOOLKillPublicApplication(const QString& strName, int32_t lId)
{
    // The byte array lives until the macro returns, so the pointer stays valid for the whole call.
    const QByteArray name = strName.toLocal8Bit();
    DIGIGRAM_CALL(TOOLKillPublicApplication, name.constData(), lId);
}

int32_t DigigramDriver::TOOLRegister(int32_t lReserved1, const QString& strName, int32_t lReserved2, int32_t lReserved3)
{
    const QByteArray name = strName.toLocal8Bit();
    DIGIGRAM_CALL(TOOLRegister, lReserved1, name.constData(), lReserved2, lReserved3);
}

int32_t DigigramDriver::TOOLUnregister()
{
    DIGIGRAM_CALL(TOOLUnregister);
}

int32_t DigigramDriver::TOOLHowManyTotalOutputs(int16_t& iCount)
{
    DIGIGRAM_CALL(TOOLHowManyTotalOutputs, &iCount);
}

int32_t DigigramDriver::TOOLAllocatePipe(int32_t lKind, int16_t& iOutput, int32_t lStreams, int32_t lReserved,
                                         int32_t lBufferFrames, int32_t lMaxBytesPerSec, uint32_t& uPipe)
{
    DIGIGRAM_CALL(TOOLAllocatePipe, lKind, &iOutput, lStreams, lReserved, lBufferFrames, lMaxBytesPerSec, &uPipe);
}

int32_t DigigramDriver::TOOLReleasePipe(uint32_t uPipe, int32_t lReserved)
{
    DIGIGRAM_CALL(TOOLReleasePipe, uPipe, lReserved);
}

int16_t DigigramDriver::TOOLGetLastError(int32_t lScope, int32_t lReserved)
{
    // Returns 0 when the backend has no such function.
    DIGIGRAM_CALL(TOOLGetLastError, lScope, lReserved);
}

int32_t DigigramDriver::TOOLGetLevelFeatures(int16_t iOutput, int32_t lReserved1, int32_t lReserved2, int32_t& lMin,
                                             int32_t& lMax, int32_t& lStep, int32_t& lFlags)
{
    DIGIGRAM_CALL(TOOLGetLevelFeatures, iOutput, lReserved1, lReserved2, &lMin, &lMax, &lStep, &lFlags);
}

int32_t DigigramDriver::TOOLPipeSetLevel(uint32_t uPipe, int32_t lReserved, int32_t lWhich, float sLeftDb,
                                         float sRightDb)
{
    DIGIGRAM_CALL(TOOLPipeSetLevel, uPipe, lReserved, lWhich, sLeftDb, sRightDb);
}

int32_t DigigramDriver::TOOLGetBoardFeaturesInfo(int16_t iOutput, int32_t lReserved, int32_t (&alInfo)[9])
{
    // The array reference decays to a pointer to its first element; the backend is given room for
    // nine values.
    DIGIGRAM_CALL(TOOLGetBoardFeaturesInfo, iOutput, lReserved, alInfo);
}

int32_t DigigramDriver::TOOLPipeSetClock(uint32_t uPipe, int32_t lReserved, int32_t lHz)
{
    DIGIGRAM_CALL(TOOLPipeSetClock, uPipe, lReserved, lHz);
}

int32_t DigigramDriver::TOOLPipeGetClock(uint32_t uPipe, int32_t lReserved, int16_t& iSource, int32_t& lFlags,
                                         int32_t& lHz)
{
    DIGIGRAM_CALL(TOOLPipeGetClock, uPipe, lReserved, &iSource, &lFlags, &lHz);
}

int32_t DigigramDriver::TOOLPipeStart(uint32_t uPipe, int32_t lReserved)
{
    DIGIGRAM_CALL(TOOLPipeStart, uPipe, lReserved);
}

int32_t DigigramDriver::TOOLPipeGetSpeed(uint32_t uPipe, float& sSpeed)
{
    DIGIGRAM_CALL(TOOLPipeGetSpeed, uPipe, &sSpeed);
}

int32_t DigigramDriver::TOOLPipeSetSpeed(uint32_t uPipe, float sSpeed)
{
    DIGIGRAM_CALL(TOOLPipeSetSpeed, uPipe, sSpeed);
}

int32_t DigigramDriver::TOOLPipeGetStretch(uint32_t uPipe, float& sFactor)
{
    DIGIGRAM_CALL(TOOLPipeGetStretch, uPipe, &sFactor);
}

int32_t DigigramDriver::TOOLPipeSetStretch(uint32_t uPipe, float sFactor)
{
    DIGIGRAM_CALL(TOOLPipeSetStretch, uPipe, sFactor);
}

int32_t DigigramDriver::TOOLSetTimeUnit(int32_t lUnit)
{
    DIGIGRAM_CALL(TOOLSetTimeUnit, lUnit);
}

int32_t DigigramDriver::TOOLStreamGetPosition(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t& lPlayed,
                                              int32_t& lRemaining)
{
    DIGIGRAM_CALL(TOOLStreamGetPosition, uPipe, lReserved, lMask, &lPlayed, &lRemaining);
}

int32_t DigigramDriver::TOOLPlayFile(uint32_t uPipe, int32_t lMask, const QString& strFile, int32_t lA, int32_t lB,
                                     int32_t lC, int32_t lD, int32_t lMode, int32_t lStartMs, int32_t lE, int32_t lF,
                                     int32_t lG, int32_t lFadeIn, int32_t lFadeOut, float sLevel, int32_t lH)
{
    // File-name encoding rather than local 8-bit, so the backend gets the path as the file system
    // expects it.
    const QByteArray file = QFile::encodeName(strFile);
    DIGIGRAM_CALL(TOOLPlayFile, uPipe, lMask, file.constData(), lA, lB, lC, lD, lMode, lStartMs, lE, lF, lG, lFadeIn,
                  lFadeOut, sLevel, lH);
}

int32_t DigigramDriver::TOOLSetMsgNotifyHWnd(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lKind,
                                             int32_t lReserved2, int32_t lMessage, uintptr_t uWindow)
{
    // The window value is passed through unchanged; the backend is expected to send its notices
    // back through HostPostNotice with that value.
    DIGIGRAM_CALL(TOOLSetMsgNotifyHWnd, uPipe, lReserved, lMask, lKind, lReserved2, lMessage, uWindow);
}

int32_t DigigramDriver::TOOLStreamStart(uint32_t uPipe, int32_t lReserved, int32_t lMask)
{
    DIGIGRAM_CALL(TOOLStreamStart, uPipe, lReserved, lMask);
}

int32_t DigigramDriver::TOOLStreamPause(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lPause)
{
    DIGIGRAM_CALL(TOOLStreamPause, uPipe, lReserved, lMask, lPause);
}

int32_t DigigramDriver::TOOLStreamStop(uint32_t uPipe, int32_t lReserved, int32_t lMask, int32_t lReserved2)
{
    DIGIGRAM_CALL(TOOLStreamStop, uPipe, lReserved, lMask, lReserved2);
}

int32_t DigigramDriver::TOOLStreamSetPanLevel(uint32_t uPipe, int32_t lMask, float sLL, float sLR, float sRL, float sRR)
{
    DIGIGRAM_CALL(TOOLStreamSetPanLevel, uPipe, lMask, sLL, sLR, sRL, sRR);
}

int32_t DigigramDriver::TOOLStreamGetVuMeter(uint32_t uPipe, int32_t lReserved, int32_t lMask, float& sLeft,
                                             float& sRight, float& sLeftPeak, float& sRightPeak, int32_t& lOverLeft,
                                             int32_t& lOverRight)
{
    // All six output values are written through pointers into the caller's variables.
    DIGIGRAM_CALL(TOOLStreamGetVuMeter, uPipe, lReserved, lMask, &sLeft, &sRight, &sLeftPeak, &sRightPeak, &lOverLeft,
                  &lOverRight);
}

int32_t DigigramDriver::TOOLDisplayError(int16_t iCode, const QString& strText, int32_t lA, int32_t lB)
{
    const QByteArray text = strText.toLocal8Bit();
    // Converted to local 8-bit as HostShowError converts back, so the text round-trips in the
    // local encoding.
    DIGIGRAM_CALL(TOOLDisplayError, iCode, text.constData(), lA, lB);
}

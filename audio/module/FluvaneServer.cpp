// The four entry points of the shared library. They live only in QDFluvane3
// (the static library the tests link has the work behind them).
#include "audio/module/FluvaneServer.h"

#include "audio/module/FluvaneClasses.h"
#include "audio/base/FluvaneModule.h"

extern "C" {
int32_t DllRegisterServer()
{
    // The identity is settled on first use, not at load time: the common
    // module's own globals may not be constructed yet while the library loads.
    try {
        return RegisterFluvaneClasses();
    } catch (...) {
        return frFail;
    }
}

int32_t DllUnregisterServer()
{
    try {
        return UnregisterFluvaneClasses();
    } catch (...) {
        return frFail;
    }
}

int32_t DllGetClassObject(const FluvaneGuid* rclsid, const FluvaneGuid* riid, void** ppv)
{
    try {
        return GetFluvaneClassObject(rclsid, riid, ppv);
    } catch (...) {
        return frFail;
    }
}

int32_t DllCanUnloadNow()
{
    return CanUnloadFluvane();
}
}

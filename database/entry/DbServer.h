// The four entry points through which hosts register, find and unload the
// library, as an in-process server does. Results are status codes: 0 success,
// 1 "not now" (DllCanUnloadNow), negative values failures (below).
#pragma once

#include "database/engine/qdDb1Export.h"

#include <cstdint>

namespace DbServerResult {
constexpr int32_t Ok = 0;
constexpr int32_t False = 1;
constexpr int32_t ClassNotAvailable = int32_t(0x80040111u);
constexpr int32_t InvalidPointer = int32_t(0x80004003u);
constexpr int32_t RegistrationFailed = int32_t(0x80040201u);
} // namespace DbServerResult

extern "C" {
// Records every creatable class in the registry store (machine hive):
// "SOFTWARE\Classes\CLSID\<class id>" with "ProgID", "InprocServer32" (the
// library's path) and "ThreadingModel", and "SOFTWARE\Classes\<ProgID>" with
// "CLSID".
QDDB1_EXPORT int32_t DllRegisterServer();
// Removes what DllRegisterServer recorded.
QDDB1_EXPORT int32_t DllUnregisterServer();
// *ppv receives a new cDbClassFactory for the class (szInterfaceId is not
// used: the factory is the one interface handed out), or null.
QDDB1_EXPORT int32_t DllGetClassObject(const char* szClassId, const char* szInterfaceId, void** ppv);
// Ok when no object of the library is alive, else False.
QDDB1_EXPORT int32_t DllCanUnloadNow();
}

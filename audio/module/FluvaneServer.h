// How hosts find and create the library's classes: the four standard entry
// points of an in-process server, exported with their usual names as C
// functions, and the class factory they hand out.
//
//   DllRegisterServer    records every creatable class in the registry store
//                        (machine hive, "SOFTWARE\Classes\CLSID\{id}" with
//                        "InprocServer32" naming this library, and the
//                        program identifier "QDFluvane3.<class>")
//   DllUnregisterServer  removes those records
//   DllGetClassObject    the class factory of a class identifier
//   DllCanUnloadNow      frOk while no object of the library is alive and no
//                        factory is locked, else frFalse
//
// Objects are created with new and belong to the caller, who deletes them
// through the class it asked for (for example cFluvSettings).
#pragma once

#include "audio/base/FluvaneExport.h"
#include "audio/module/FluvaneGuid.h"
#include <cstdint>

enum enFluvaneResult : int32_t
{
    frOk = 0,
    frFalse = 1,
    frNoInterface = int32_t(0x80004002u),
    frPointer = int32_t(0x80004003u),
    frFail = int32_t(0x80004005u),
    frClassNotAvailable = int32_t(0x80040111u),
    frRegistrationFailed = int32_t(0x80040201u),
};

// Identifier of IFluvaneClassFactory: {6E1F1E1B-3C1A-4B0E-9A51-0F1A7D2C9B30}.
QDFLUVANE_EXPORT FluvaneGuid FluvaneClassFactoryId();

class QDFLUVANE_EXPORT IFluvaneClassFactory
{
public:
    virtual ~IFluvaneClassFactory();
    // A new object of the factory's class through the interface riid (the
    // class's default interface or its own identifier): frOk and *ppv set,
    // or frNoInterface / frPointer with *ppv null.
    virtual int32_t CreateInstance(const FluvaneGuid& riid, void** ppv) = 0;
    // Holds (true) or lets go (false) the library while no object is alive.
    virtual int32_t LockServer(bool bLock) = 0;
    // Gives the factory back; the pointer is not used afterwards.
    virtual void Release() = 0;
};

extern "C" {
QDFLUVANE_EXPORT int32_t DllRegisterServer();
QDFLUVANE_EXPORT int32_t DllUnregisterServer();
// riid: FluvaneClassFactoryId(). *ppv receives an IFluvaneClassFactory*.
QDFLUVANE_EXPORT int32_t DllGetClassObject(const FluvaneGuid* rclsid, const FluvaneGuid* riid, void** ppv);
QDFLUVANE_EXPORT int32_t DllCanUnloadNow();
}

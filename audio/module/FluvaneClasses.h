// The library's classes as hosts know them (name, class and interface
// identifiers, program identifier) and the work behind the four entry points.
#pragma once

#include "audio/module/FluvaneGuid.h"
#include <QString>
#include <cstdint>
#include <vector>

struct FluvaneClassInfo
{
    const char* Name;        // "cFluvSettings"
    const char* ClassId;     // text form
    const char* InterfaceId; // its default interface
    void* (*Create)();       // null: not creatable by hosts from this library
};

// Every class the library declares; only those with Create are registered.
const std::vector<FluvaneClassInfo>& FluvaneClasses();

// strLibraryPath: the file recorded as the server; empty = this library's own.
int32_t RegisterFluvaneClasses(const QString& strLibraryPath = QString());
int32_t UnregisterFluvaneClasses();
int32_t GetFluvaneClassObject(const FluvaneGuid* rclsid, const FluvaneGuid* riid, void** ppv);
int32_t CanUnloadFluvane();

// What DllGetClassObject hands out: the factory of one creatable class.
#pragma once

#include "database/engine/qdDb1Export.h"

struct DbClassEntry;

class QDDB1_EXPORT cDbClassFactory
{
public:
    explicit cDbClassFactory(const DbClassEntry& entry);
    ~cDbClassFactory();
    cDbClassFactory(const cDbClassFactory&) = delete;
    cDbClassFactory& operator=(const cDbClassFactory&) = delete;

    // A new object of the class (for cDBInfo a cDBInfo*), owned by the caller,
    // who gives it back through DestroyInstance.
    void* CreateInstance() const;
    void DestroyInstance(void* pObject) const;
    const char* ClassId() const;
    // Ends the factory (the counterpart of DllGetClassObject).
    void Release();

private:
    const DbClassEntry& m_entry;
};

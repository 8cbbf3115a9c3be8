/*
 * Wraps one class-table entry and forwards instance creation and destruction to that entry's
 * functions. The factory also reports its own life to the module.
 */
#include "database/entry/cDbClassFactory.h"

#include "database/entry/DbClassTable.h"
#include "database/engine/DbModule.h"

cDbClassFactory::cDbClassFactory(const DbClassEntry& entry) : m_entry(entry)
{
    DbObjectCreated();
}

cDbClassFactory::~cDbClassFactory()
{
    DbObjectDestroyed();
}

void* cDbClassFactory::CreateInstance() const
{
    return m_entry.Create();
}

void cDbClassFactory::DestroyInstance(void* pObject) const
{
    // A null object is ignored.
    if (pObject)
        m_entry.Destroy(pObject);
}

const char* cDbClassFactory::ClassId() const
{
    return m_entry.ClassId;
}

void cDbClassFactory::Release()
{
    // The factory must have come from new, as DllGetClassObject makes it, and it must not be used
    // after this call.
    delete this;
}

// A mouse pointer shape over the whole program for as long as the object
// lives: the arrow while a report box is up, the busy pointer during a long
// write. Callers need no GUI library; in a program without a screen, or on a
// thread other than the GUI thread, it does nothing.
#pragma once

#include "common/helpers/qdHelpersExport.h"

class QDHELPERS_EXPORT OverridePointer
{
public:
    enum class Shape
    {
        Arrow,
        Busy,
    };

    explicit OverridePointer(Shape shape);
    ~OverridePointer();
    OverridePointer(const OverridePointer&) = delete;
    OverridePointer& operator=(const OverridePointer&) = delete;

    // True when this object set the pointer and will restore it.
    bool Active() const { return m_bActive; }

private:
    bool m_bActive = false;
};

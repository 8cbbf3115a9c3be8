#include "common/helpers/OverridePointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

OverridePointer::OverridePointer(Shape shape)
{
    // The pointer belongs to the GUI thread; other threads leave it alone.
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    m_bActive = pApp && QThread::currentThread() == pApp->thread();
    if (m_bActive)
        QGuiApplication::setOverrideCursor(QCursor(shape == Shape::Busy ? Qt::WaitCursor : Qt::ArrowCursor));
}

OverridePointer::~OverridePointer()
{
    if (m_bActive)
        QGuiApplication::restoreOverrideCursor();
}

/*
 * Keeps at most one test-command window through a QPointer, which becomes null if the window is
 * deleted elsewhere; a hidden window is deleted and replaced before the count goes up.
 */
#include "netmaster/windows/CommTestWindow.h"

#include "netmaster/windows/frmCommTest.h"

CommTestWindow::~CommTestWindow()
{
    delete m_Window.data();
}

void CommTestWindow::TestCommandReceived()
{
    if (m_Window && !m_Window->isVisible()) {
        delete m_Window.data();
        m_Window = nullptr;
    }
    if (!m_Window)
        m_Window = new frmCommTest(m_Owner);
    m_Window->show();
    m_Window->IncrementCount();
}

frmCommTest* CommTestWindow::Window() const
{
    return m_Window && m_Window->isVisible() ? m_Window.data() : nullptr;
}

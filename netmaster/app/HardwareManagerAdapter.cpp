/*
 * Owns the hardware manager and its window. Load builds the manager, with each port's serial line
 * on that COM port's device path, then builds the window over it; a second Load while loaded does
 * nothing. Unload unloads the window before the manager and then destroys both.
 */
#include "netmaster/app/HardwareManagerAdapter.h"

#include "netmaster/network/links/ComPortDevice.h"
#include "netmaster/hardware/HardwareManager.h"
#include "netmaster/hardware/QtSerialLine.h"
#include "netmaster/hardware/frmHardwareManager3.h"

HardwareManagerAdapter::HardwareManagerAdapter() = default;

HardwareManagerAdapter::~HardwareManagerAdapter()
{
    Unload();
}

void HardwareManagerAdapter::Load()
{
    if (m_pManager)
        return;
    m_pManager = std::make_unique<HardwareManager>(
        [](int32_t port) { return std::make_unique<QtSerialLine>(ComPortDevicePath(port)); });
    m_pWindow = std::make_unique<frmHardwareManager3>(*m_pManager);
    m_pWindow->Load();
}

void HardwareManagerAdapter::Unload()
{
    if (m_pWindow)
        m_pWindow->Unload();
    if (m_pManager)
        m_pManager->Unload();
    m_pWindow.reset();
    m_pManager.reset();
}

// With no manager loaded, the settings are still replaced, just without the manager's reload
// around them.
void HardwareManagerAdapter::Reload(const std::function<void()>& ReplaceSettings)
{
    if (m_pManager)
        m_pManager->Reload(ReplaceSettings);
    else if (ReplaceSettings)
        ReplaceSettings();
}

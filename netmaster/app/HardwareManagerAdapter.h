#pragma once
// The hardware manager as start-up and shut-down drive it: loading makes the
// manager (its RS232 line controllers on the COM ports' devices) and its
// window, which opens the cards and starts the poll; unloading closes them.

#include "netmaster/windows/IHardwareManager.h"

#include <memory>

class HardwareManager;
class frmHardwareManager3;

class HardwareManagerAdapter : public IHardwareManager
{
public:
    HardwareManagerAdapter();
    ~HardwareManagerAdapter() override;

    void Load() override;
    void Unload() override;
    void Reload(const std::function<void()>& ReplaceSettings) override;

    HardwareManager* Manager() const { return m_pManager.get(); }
    frmHardwareManager3* Window() const { return m_pWindow.get(); }

private:
    std::unique_ptr<HardwareManager> m_pManager;
    std::unique_ptr<frmHardwareManager3> m_pWindow;
};

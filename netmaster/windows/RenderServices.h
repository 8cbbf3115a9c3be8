#pragma once
// The graphics render services: the holder of the renderers the windows
// share. Renderer 1 is the colour renderer of the main window and of every
// window that follows its colours. Owned by the main window.

#include "netmaster/windows/Renderer.h"

#include <memory>

class RenderServices
{
public:
    RenderServices();
    ~RenderServices();

    // Renderer lIndex (1 is the only one); null for any other number. The
    // renderer lives as long as the services.
    Renderer* Item(int lIndex) const;

private:
    std::unique_ptr<Renderer> m_pColourRenderer;
};

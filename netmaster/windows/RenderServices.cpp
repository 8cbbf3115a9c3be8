/*
 * Creates the single colour renderer at construction and hands it out by number.
 */
#include "netmaster/windows/RenderServices.h"

RenderServices::RenderServices() : m_pColourRenderer(std::make_unique<Renderer>()) { }

RenderServices::~RenderServices() = default;

Renderer* RenderServices::Item(int lIndex) const
{
    return lIndex == 1 ? m_pColourRenderer.get() : nullptr;
}

/*
 * Holds the one installed layer factory in a function-local static. CreateFrameLayer returns null
 * while that factory is empty.
 */
#include "FrameLayer.h"

namespace {
FrameLayerFactory& InstalledLayerFactory()
{
    static FrameLayerFactory factory;
    return factory;
}
} // namespace

void SetFrameLayerFactory(FrameLayerFactory factory)
{
    InstalledLayerFactory() = std::move(factory);
}

std::unique_ptr<CFrameLayer> CreateFrameLayer(CMainFrame& frame)
{
    return InstalledLayerFactory() ? InstalledLayerFactory()(frame) : nullptr;
}

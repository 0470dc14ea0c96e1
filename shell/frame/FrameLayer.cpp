#include "FrameLayer.h"

namespace {
FrameLayerFactory& InstalledFactory()
{
    static FrameLayerFactory factory;
    return factory;
}
} // namespace

void SetFrameLayerFactory(FrameLayerFactory factory)
{
    InstalledFactory() = std::move(factory);
}

std::unique_ptr<CFrameLayer> CreateFrameLayer(CMainFrame& frame)
{
    return InstalledFactory() ? InstalledFactory()(frame) : nullptr;
}

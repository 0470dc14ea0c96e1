#pragma once
// Firmware states the tests put an engine in.
#include "FirmwareContainer.h"
#include "MainFirmUpd.h"

#include <gtest/gtest.h>

namespace kvtest {

// The image of a container's one part loaded as a container view loads it:
// without a firmware path, the engine busy with it.
inline void LoadContainerImage(CMainFirmUpd& engine)
{
    CFirmwareContainer container;
    container.partCount = container.closedPartCount = 1;
    container.partName[0] = "display";
    container.bankCount[0] = 1;
    container.bankSize[0][0] = 68;
    container.bankData[0][0].assign(68, 0x5A);
    engine.SetContainer(container);
    engine.SetPartIndex(0);
    engine.LoadImage(container.bankData[0][0].data(), 68);
    ASSERT_NE(engine.GetLoadedImage(), nullptr);
}

} // namespace kvtest

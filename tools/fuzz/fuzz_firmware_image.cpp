// Firmware image files as an update sends them: the first input byte picks
// the boot target, the rest is the image file. A simulated boot loader of
// that target answers as a sound device does; the update must end, written
// or refused, and leave nothing loaded.
#include "FirmwareFuzzEngine.h"

#include "BootLoaderDevice.h"
#include "BootTarget.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    const int row = data[0] % bootloader::kTargetCount;
    const std::string path = kvfuzz::WriteFile("image.bin", data + 1, size - 1);
    kvfuzz::Ui().Clear();
    {
        kvfuzz::FirmwareFuzzEngine engine;
        engine.Attach(kvsim::BootRow::FromTable(row));
        engine.Start(row, path);
        for (int i = 0; i < 20 && engine.GetBootState() < 4 && !engine.HasEnded(); ++i)
            engine.TickAfter(0, 10);
        if (engine.GetBootState() == 4)
            engine.PowerOn();
        // A sound device answers at once: the records go out tick by tick.
        for (int i = 0; i < 200000 && !engine.HasEnded(); ++i)
            engine.TickAfter(0, 5);
        engine.RunToTheEnd();
    }
    kvfuzz::Ui().Clear();
    return 0;
}

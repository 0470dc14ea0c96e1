// The boot-loader conversation from the program's side, with the fuzz input
// as everything the device answers. The first byte picks the boot target
// (a container target updates from a container with a part of every kind,
// the others from a small image file); then each tick takes a control byte
// (time that passes, a read error, a port that closes) and a piece of the
// answer. After the answers the clock runs on: the update must end, and
// nothing is read or written outside its buffers.
#include "FirmwareFuzzEngine.h"

#include "BootTarget.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    const int target = data[0] % (bootloader::kZelmarkDisplay + 1);
    static const std::string image = [] {
        std::string bytes(68 * 3, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 13 + i / 17) & 0xFF);
        return kvfuzz::WriteFile("image.bin", bytes);
    }();
    kvfuzz::Ui().Clear();
    {
        kvfuzz::FirmwareFuzzEngine engine;
        if (bootloader::IsContainerTarget(target) || target == bootloader::kZelmarkDisplay) {
            CFirmwareContainer c;
            kvtest::AddPart(c, "7.30-6", 4);
            kvtest::AddPart(c, "display", 1);
            kvtest::AddPart(c, "36.120", 1, 136);
            kvtest::AddPart(c, "II", 1);
            kvtest::AddPart(c, "3", 1);
            c.chargerPartCount = 1;
            c.displayPartCount = 1;
            c.vantorPartCount = 1;
            c.version = 1.5;
            c.displayVersion = 3;
            engine.SetContainer(c);
            engine.Start(target, kvfuzz::Scratch() + "/container.zmx");
        } else {
            engine.Start(target, image);
        }
        static const int pauses[] = {0, 0, 1, 1, 5, 10, 61, 300};
        std::size_t at = 1;
        while (at < size && !engine.HasEnded()) {
            const unsigned control = data[at++];
            const std::size_t length = std::min<std::size_t>(control >> 4, size - at);
            std::string answer(reinterpret_cast<const char*>(data + at), length);
            at += length;
            switch ((control >> 3) & 1 ? control & 3 : 3) {
            case 0: engine.incoming.push_back(0xFF00); break;   // a read error
            case 1: engine.portOpen = !engine.portOpen; break;  // the port goes (or comes back)
            case 2: engine.failSends = !engine.failSends; break;
            default: break;
            }
            engine.Deliver(answer);
            engine.TickAfter(pauses[control & 7], 1 + 37 * static_cast<int>(control & 7));
        }
        engine.portOpen = true;
        engine.failSends = false;
        engine.RunToTheEnd();
    }
    kvfuzz::Ui().Clear();
    return 0;
}

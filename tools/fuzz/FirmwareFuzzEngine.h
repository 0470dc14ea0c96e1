#pragma once
// The firmware engine of the tests (its port a script, its clock a fake),
// driven as the fuzz targets need it: answers are handed over as they come
// off the wire (comment lines to the line dispatch, the rest to the port),
// time moves on every tick, the firmware dialog's Next is pressed when the
// engine waits for it, and the conversation must come to its end.
#include "FuzzSupport.h"
#include "ScriptedFirmwareEngine.h"

#include <string>

namespace kvfuzz {

class FirmwareFuzzEngine : public kvtest::ScriptedFirmwareEngine
{
public:
    using ScriptedFirmwareEngine::Deliver;

    // The states where the update has ended (31 waits for the dialog's
    // Close) or never began.
    bool HasEnded() const { return GetBootState() == 31 || (GetBootState() == 0 && GetFirmwarePath().empty()); }

    // One tick after `seconds` and `ms` of time; Next pressed when asked.
    void TickAfter(int seconds, int ms)
    {
        clock.seconds += seconds;
        clock.tick += static_cast<uint32_t>(ms);
        if (GetBootState() == 2)
            Proceed();
        Tick();
    }

    // Without further answers every deadline passes: the update ends, and
    // Close brings the engine back to idle with nothing loaded.
    void RunToTheEnd()
    {
        for (int i = 0; i < 400 && !HasEnded(); ++i)
            TickAfter(11, 11000);
        if (!HasEnded())
            Fail("the update does not end when the device stops answering (state "
                 + std::to_string(GetBootState()) + ")");
        Close();
        if (!RunToState(0, 20))
            Fail("Close does not bring the engine back to idle (state " + std::to_string(GetBootState()) + ")");
        Check(GetLoadedImage() == nullptr, "an image stays loaded after the update");
        Check(GetFirmwarePath().empty(), "a firmware path stays set after the update");
    }
};

} // namespace kvfuzz

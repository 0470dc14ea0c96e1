#pragma once
// What the controller link needs of the controller's parameter image: the
// image itself (its memory, its transfer with the controller and its page)
// belongs to the device configuration, which sets one on the engine with
// CMainVantor::SetParameterImage. Without one every request does nothing.
#include <cstdint>

class CTimebase;

class CVantorImageLink
{
public:
    virtual ~CVantorImageLink() = default;

    // Every parameter unset, the image complete and its time base reset (a
    // device identified itself).
    virtual void ResetImage() = 0;
    // 1 arms a parameter read, 0 cancels an armed or running one.
    virtual void RequestRead(int flag) = 0;
    // Definition 1..23 takes the raw value and its complement while the image
    // is complete; other numbers are refused.
    virtual void SetRawValue(int definition, uint16_t raw) = 0;
    // The owner page collects its values and writes them / resets them.
    virtual void NotifyCollect() = 0;
    virtual void NotifyReset() = 0;
    // One step of the transfer. bytes: the tick's read buffer (its count is
    // the port's last read count), or null when the tick read nothing; the
    // time base receives the controller's time base after a good read.
    virtual void RunTransfer(const char* bytes, CTimebase* timebase) = 0;
    // The port closed: a transfer that talked over it ends now, as one
    // that ran out of time (its bytes went nowhere, and a connection made
    // next must not take its place in the middle of it).
    virtual void OnConnectionEnded() {}
    // The time base held in the image (seconds per sample; 0 when none).
    virtual double GetTimebaseSeconds() const = 0;
};

#pragma once
// What the engine needs of the firmware update: the boot-loader conversation
// runs inside the engine's tick and, while it holds an image, owns the port;
// an update or a parameter transfer holds the link against other senders; and
// every sender's byte goes out through one send with echo and error counting.
// The update itself (images, containers, the conversation, its dialog)
// belongs to the device configuration, which installs one on the engine with
// CMainVantor::SetFirmwareLink. Without one nothing is ever busy, no
// conversation runs and sends go straight to the port.

class CFirmwareLink
{
public:
    virtual ~CFirmwareLink() = default;

    // One step of the boot-loader conversation; the two numbers are unused.
    // The tick runs it before anything else reads the port.
    virtual void BootLoaderStep(int baud, int reserved) = 0;
    // The image being written (null when none) and whether the update has
    // ended: while an image is there and the update has not ended, the
    // conversation owns the port and the tick reads nothing else.
    virtual const void* GetLoadedImage() const = 0;
    virtual bool IsFinished() = 0;
    // An update (a path, an image) or a parameter transfer holds the link,
    // until the update has ended.
    virtual int IsBusy() = 0;
    // The controller's parameter transfer: active (an armed read turns active
    // here once its delay has passed), and a write waiting for its step.
    virtual bool IsParameterTransferActive() = 0;
    virtual bool IsParameterWritePending() = 0;
    // One byte and a block (delayMs: the pause around each byte, 0 at once),
    // echoed to the terminal while no update or transfer is busy; nonzero
    // when sent.
    virtual int SendChar(int character) = 0;
    virtual int SendBlock(const char* bytes, int length, int delayMs) = 0;
    // Reports that the update kept while a tick ran, shown once it is over.
    virtual void ShowFirmwareReports() = 0;
};

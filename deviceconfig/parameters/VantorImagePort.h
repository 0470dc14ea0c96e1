#pragma once
// The two sides of the controller parameter image: the engine that carries
// its bytes to and from the controller (the main window's engine in the
// program, a fake port in the tests), and the owner that receives its
// messages (the parameter page, or a test).
#include "WinTypes.h"

#include <cstdint>

class CDeviceIdent;
class CVantorPage;

class CVantorImagePort
{
public:
    virtual ~CVantorImagePort() = default;
    // The port is open: a transfer has someone to talk to.
    virtual bool IsPortOpen() = 0;
    // A firmware update is set up: the port belongs to the boot loader.
    virtual bool IsFirmwareSetUp() = 0;
    virtual int GetBytesAvailable() = 0;
    // One byte, or a value with bits in 0xFF00 on a read error.
    virtual int ReadChar() = 0;
    // Nonzero when sent.
    virtual int SendChar(int character) = 0;
    // The count sent, 0 on failure.
    virtual int SendBlock(const char* bytes, int length) = 0;
    // The number of bytes the engine tick's last read got.
    virtual int GetLastReadCount() = 0;
    // The identification of the attached device; null when there is none.
    virtual CDeviceIdent* GetDeviceIdent() = 0;
};

class CVantorImageOwner
{
public:
    virtual ~CVantorImageOwner() = default;
    // A WM_VANTOR_* message (wParam 0).
    virtual LRESULT OnVantorMessage(UINT message, LPARAM lParam) = 0;
    // The page whose controls the image configures; null for an owner
    // without controls.
    virtual CVantorPage* GetParameterPage() { return nullptr; }
    // True while the owner shows values of the user's own (a parameter
    // document, or changes not yet written to the controller nor read from
    // it): the image holds them, a device that identifies itself does not
    // clear them and a read of the controller replaces them only once the
    // owner has taken what it read.
    virtual bool KeepsDocument() { return false; }
};

// Messages between the image, the parameter document and the page.
constexpr UINT WM_VANTOR_BIND = WM_USER + 1;
constexpr UINT WM_VANTOR_UNITS = WM_USER + 2;
constexpr UINT WM_VANTOR_COLLECT = WM_USER + 3;
constexpr UINT WM_VANTOR_RESET = WM_USER + 4;
constexpr UINT WM_VANTOR_READSTART = WM_USER + 5;
constexpr UINT WM_VANTOR_READDONE = WM_USER + 6;
constexpr UINT WM_VANTOR_WRITTEN = WM_USER + 7;   // lParam 1: the controller's sum matched
constexpr UINT WM_VANTOR_PROGRESS = WM_USER + 8;  // lParam: bytes so far
constexpr UINT WM_VANTOR_COMMERROR = WM_USER + 9;
constexpr UINT WM_VANTOR_MESSAGE = WM_USER + 10;  // lParam: a string id

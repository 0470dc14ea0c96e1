#pragma once
// Everything the enable and check rules of the main frame's commands look at,
// taken in one snapshot. The rules are pure functions of it, so each rule can
// be tried on a hand-made state without a frame, a port or a device.
#include "WinTypes.h"

namespace kv::shell {

struct FrameCommandState {
    // --- connection and transfers
    bool hasPortObject = false;
    bool portOpen = false;
    bool firmwareBusy = false;         // an update or a parameter transfer runs
    bool parameterTransfer = false;    // a parameter read is requested or running, or a write pending
    bool firmwarePathSet = false;      // the firmware engine holds an image path
    bool vantorPageLocked = false;
    bool vantorEditLocked = false;
    bool identVantorSeries = false;    // the identified device is a vantor m, l, xl or xxl
    bool identVantorValue = false;     // ... a vantor value

    // --- device kinds: charger, balancer, speed controller, transmitter and
    // receiver, receiver battery (all set while all kinds are selected)
    bool kinds[5] = {true, true, true, true, true};
    // Tessarin always has all kinds selected: there the receiver-battery
    // kind only counts where it is the one kind selected.
    bool tessarin = false;

    // --- windows
    bool deviceSelectionShown = false;
    bool vantorSheetOpen = false;
    bool parameterDocumentOpen = false;
    bool paneVisible[6] = {};          // 701 .. 706
    bool hasActiveChild = false;
    bool activeIsPackDocument = false;
    bool activeDocument = false;
    bool tabbedMdi = false;
    bool statusBarVisible = true;
    UINT look = 215;                   // the current application look (215 .. 219)

    // --- packs: a pack slot holds a document; that document has no records yet
    bool slotUsed[3] = {};
    bool slotDocumentEmpty[3] = {};
    bool autoWindow[3] = {true, true, true};
    int rangeIndices[3][10] = {};
    int grid[11] = {};

    // --- online-data files
    bool recording = false;
    bool replaying = false;

    // --- settings
    bool packInfoTimeSec = false;
    bool cursorInfoTimeSec = false;
    bool trickle = false;
    bool doNotSavePacks = false;
    bool doNotSavePacksEnabled = false; // the setting may be changed (admin mode)
    bool mailToolAvailable = false;     // the desktop's mail tool can take an attachment

    // Derived guards of the controller commands.
    bool CanCommand() const { return portOpen && !firmwareBusy && !parameterTransfer; }
    bool CanReadoutValue() const { return CanCommand() && identVantorValue; }
    bool CanCommandSeries() const { return CanCommand() && identVantorSeries; }
    bool IsKindWithPack1() const { return kinds[0] || kinds[1] || kinds[2] || kinds[4]; }
    // The device kinds offer output k (0..2).
    bool OffersOutput(int k) const { return k == 0 ? IsKindWithPack1() : kinds[0]; }
    // The receiver-battery kind keeps the firmware update off.
    bool ReceiverBatteryExcludes() const
    {
        return tessarin ? kinds[4] && !kinds[0] && !kinds[1] && !kinds[2] && !kinds[3] : kinds[4];
    }
};

} // namespace kv::shell

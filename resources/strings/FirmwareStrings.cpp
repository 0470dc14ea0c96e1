#include "FirmwareStrings.h"

#include "Strings.h"

namespace kv::resources {

namespace {

// The boot-loader conversation's messages exist in English only.
const StringEntry FirmwareStrings[] = {
    {450, "%s Firmware is up to date!", nullptr},
    {451, "%s not found in firmware file!", nullptr},
    {452, "Firmwareupdate ERROR!", nullptr},
    {453, "Number of pages > maximum pages!", nullptr},
    {454, "waiting", nullptr},
    {455, "No DisplayData!", nullptr},
    {456, "Wrong file length = wrong file type !", nullptr},
    {457, "Time Out", nullptr},
    {458, "Update successful", nullptr},
    {459, "Wrong Byte", nullptr},
    {460, "Program aborted\nPlease click on \"Close\".", nullptr},
    {461, "Erase old firmware", nullptr},
    {462, "Not Connected", nullptr},
    {463, "Probable Write Timeout", nullptr},
    {464, "Unknown device, please use the latest software version of the Corvane.", nullptr},
    {465, "Unknown device", nullptr},
    {466, "Connecting attempt failed", nullptr},
    // The port closed under an update (the device went away), before the
    // device began to take the firmware, or with the firmware half written.
    {467,
     "The connection to the device was lost (port %s) before it took the firmware: its firmware was not "
     "changed.\nConnect the device again and repeat the update.",
     nullptr},
    {468,
     "The connection to the device was lost (port %s) after %s of %s bytes: the firmware in the device is "
     "incomplete, and the device may not start until the update has been repeated.\nConnect the device again "
     "and repeat the update.",
     nullptr},
    // "Next" with the port closed, when connecting failed too.
    {469, "The port %s could not be opened (%s).\nConnect the device to the PC, then click \"Next\" again.",
     nullptr},
    {470, "No serial port could be opened.\nConnect the device to the PC, then click \"Next\" again.", nullptr},
    // The window library's report of a file that breaks its format.
    {61728, "Unexpected file format.", "Unerwartetes Dateiformat."},
};

} // namespace

void RegisterFirmwareStrings()
{
    RegisterStringTable(FirmwareStrings);
}

} // namespace kv::resources

/*
 * Maps menu command ids to the prompts the status bar shows while that command is highlighted, and
 * RegisterLegacyStrings hands the whole table to the shared string table. Every entry gives
 * nullptr as its third text, so each prompt has an English form only. Commands that exist once per
 * pack use consecutive ids for packs 1, 2 and 3, for example 11861 to 11863 to save and 11864 to
 * 11866 to export. The default-range commands are the exception and sit at 11907, 11918 and 11927.
 * The same text can stand under two ids, as 11933 and 11963 or 11952 and 12516 show, because each
 * command id needs its own entry.
 */
#include "LegacyStrings.h"
#include "Strings.h"

namespace kv::resources {

namespace {

// The status bar shows these while a menu item is highlighted (English only).
const StringEntry LegacyStrings[] = {
    {2001, "List Help topics", nullptr},
    {2002, "Display help for clicked on buttons, menus and windows", nullptr},
    {2009, "Display program information, version number and copyright", nullptr},
    {11851, "Open an existing pack file", nullptr},
    {11852, "Save the active graph under a new name", nullptr},
    {11853, "Read original data from a file and show it as if the charger sent it", nullptr},
    {11854, "Save all original data received to a file", nullptr},
    {11855, "Close the original data file", nullptr},
    {11861, "Save the online data of pack 1 as a pack file", nullptr},
    {11862, "Save the online data of pack 2 as a pack file", nullptr},
    {11863, "Save the online data of pack 3 as a pack file", nullptr},
    {11864, "Export the online data of pack 1 as text", nullptr},
    {11865, "Export the online data of pack 2 as text", nullptr},
    {11866, "Export the online data of pack 3 as text", nullptr},
    {11867, "Export a pack file as text", nullptr},
    {11868, "Export the active window as text", nullptr},
    {11871, "Start a new online graph of pack 1", nullptr},
    {11872, "Start a new online graph of pack 2", nullptr},
    {11873, "Start a new online graph of pack 3", nullptr},
    {11881, "Show the info window of pack 1", nullptr},
    {11882, "Show the info window of pack 2", nullptr},
    {11883, "Show the info window of pack 3", nullptr},
    {11884, "Show the cell voltages", nullptr},
    {11885, "Show the values under the mouse cursor", nullptr},
    {11886, "Show the received data", nullptr},
    {11891, "Open a graph window of pack 1 automatically", nullptr},
    {11892, "Open a graph window of pack 2 automatically", nullptr},
    {11893, "Open a graph window of pack 3 automatically", nullptr},
    {11894, "Choose the default curves of pack 1", nullptr},
    {11895, "Choose the default curves of pack 2", nullptr},
    {11896, "Choose the default curves of pack 3", nullptr},
    {11907, "Choose the default ranges of pack 1", nullptr},
    {11918, "Choose the default ranges of pack 2", nullptr},
    {11927, "Choose the default ranges of pack 3", nullptr},
    {11931, "Choose the default curves of the diagram", nullptr},
    {11932, "Set the voltage limit of single cells", nullptr},
    {11933, "Choose the interface and its settings", nullptr},
    {11934, "Choose the default colors of the graph", nullptr},
    {11935, "Choose the default colors of the cell voltages", nullptr},
    {11936, "Choose the default pen sizes of the cell voltages", nullptr},
    {11938, "Grid lines of the time axis", nullptr},
    {11939, "Grid lines of the voltage axis", nullptr},
    {11940, "Grid lines of the 12-bit voltage axis", nullptr},
    {11941, "Grid lines of the cell voltage axis", nullptr},
    {11942, "Grid lines of the current axis", nullptr},
    {11943, "Record trickle charging too", nullptr},
    {11944, "Switch the FastDrawMode on or off", nullptr},
    {11946, "Save pack files automatically", nullptr},
    {11947, "Never save pack files", nullptr},
    {11949, "Language German", nullptr},
    {11950, "Language English", nullptr},
    {11952, "Show the received data as terminal or as line list", nullptr},
    {11961, "Connect to remote system", nullptr},
    {11962, "Disconnect from remote system", nullptr},
    {11963, "Choose the interface and its settings", nullptr},
    {11990, "Draw the active window again", nullptr},
    {12001, "Show the diagram normally", nullptr},
    {12201, "Show the cursor time in seconds", nullptr},
    {12202, "Show the pack time in seconds", nullptr},
    {12512, "Clear the received data", nullptr},
    {12513, "Save the received data to a file", nullptr},
    {12515, "Choose the font of the received data", nullptr},
    {12516, "Show the received data as terminal or as line list", nullptr},
    {12611, "Fit all axes to their values", nullptr},
    {12618, "Choose the ranges of the graph", nullptr},
    {24310, "Quit the application", nullptr},
    {24333, "Save the active graph", nullptr},
    {24337, "Print the active window", nullptr},
    {24338, "Change the printer and its options", nullptr},
    {24340, "Show the pages as they are printed", nullptr},
    {24341, "Open a further view of the active document", nullptr},
    {24361, "Arrange the windows overlapping", nullptr},
    {24362, "Arrange the windows side by side", nullptr},
    {24363, "Arrange the windows one below the other", nullptr},
    {24364, "Arrange the icons of the windows", nullptr},
    {24365, "Close all windows", nullptr},
    {32040, "Show or hide the status bar", nullptr},
};

} // namespace

// No count or end marker is passed, so entries can be added to or removed from the table above
// without a change here. The table has internal linkage in an unnamed namespace, so calling this
// function is how other files get it registered.
void RegisterLegacyStrings()
{
    // Each id is a command id, so renumbering a menu command means renumbering its entry too, or
    // its prompt is no longer found under the new id.
    RegisterStringTable(LegacyStrings);
}

} // namespace kv::resources

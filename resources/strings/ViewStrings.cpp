#include "ViewStrings.h"
#include "Strings.h"

namespace kv::resources {

namespace {

const StringEntry ViewStrings[] = {
    // The output pane's save filter and tab labels.
    {154, "Online Data (*.lad)|*.lad|Online Data (*.txt)|*.txt|Online Data (*.lad;*.txt)|*.lad;*.txt|",
     "Online-Daten (*.lad)|*.lad|Online-Daten (*.txt)|*.txt|Online-Daten (*.lad;*.txt)|*.lad;*.txt|"},
    {300, "ListView", "ListView"},
    {301, "Terminal", "Terminal"},
    {302, "Datafile", "Datafile"},
    // Addresses behind the links of the about box and the device selection.
    {1073, "http://www.korvath.example/", nullptr},
    {1074, "http://www.korvath.example/", nullptr},
    {1147, "http://www.korvath.example/", nullptr},
    // Display names of the diagram quantities (the curve selection's boxes).
    {1001, "Time", "Zeit"},
    {1002, "Voltage", "Spannung"},
    {1003, "Current", "Strom"},
    {1004, "Power", "Leistung"},
    {1005, "Capacity", "Kapazität"},
    {1006, "Energy", "Energie"},
    {1009, "Temperature", "Temperatur"},
    {1010, "Slope", "Steigung"},
    {1011, "Average Voltage", "Mittlere Spannung"},
    {1012, "Cells Voltage", "Zellenspannung"},
    {1013, "Voltage 12bit", "Spannung 12bit"},
    {1014, "Average Voltage 12bit", "Mittlere Spannung 12bit"},
    {1016, "Movrak Uc12", "Movrak Uc12"},
    {1017, "Movrak Umin", "Movrak Umin"},
    {1018, "Movrak Imax", "Movrak Imax"},
    {1019, "Gas", "Gas"},
    {1020, "Controller temperature", "Reglertemperatur"},
    {1021, "Motor RPM", "Motordrehzahl"},
    {1022, "Hall RPM", "Hall-Drehzahl"},
    {1023, "Motor temperature", "Motortemperatur"},
    {1024, "Battery temperature", "Akkutemperatur"},
    // The value list's print-out.
    {IDS_LIST_PAGE_NUMBER, "Page %1 of %2", "Seite %1 von %2"},
    {IDS_LIST_PRINT_FAILED, "The list could not be printed.", "Die Liste konnte nicht gedruckt werden."},
};

} // namespace

void RegisterViewStrings()
{
    RegisterStringTable(ViewStrings);
}

} // namespace kv::resources
